// The image types the commands know, by the extension of a path.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace velmo {

// The extensions of the image types, for the path guard's list.
inline constexpr std::array<std::string_view, 6> IMAGE_EXTENSIONS = {"png", "jpg", "jpeg", "gif", "webp", "svg"};

// The MIME type for the extension of the path's last component, in any
// ASCII case; none for other extensions, for names without one (".png",
// "x"), for paths without a last name (ending in "..") and for an extension
// that is not UTF-8.
std::optional<std::string_view> image_mime_for_path(std::string_view path);

}  // namespace velmo
