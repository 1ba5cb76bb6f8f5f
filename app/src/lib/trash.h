// Moving a file to the user's Trash through the freedesktop Trash (GIO),
// which needs no display. Both platforms use it.
#pragma once

#include <optional>
#include <string>

namespace velmo {

// Nothing when the file went to the Trash; else "{path}: {reason}".
std::optional<std::string> move_to_trash_with_gio(const std::string& path);

}  // namespace velmo
