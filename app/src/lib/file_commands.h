// The seven file commands: the page's access to the user's files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "command.h"

namespace velmo {

// Text and image files are read only up to this size (50 MiB).
inline constexpr std::uint64_t FILE_SIZE_LIMIT = 52'428'800;

void cmd_list_dir(CommandCall& call);
void cmd_read_text_file(CommandCall& call);
void cmd_write_text_file(CommandCall& call);
void cmd_delete_file(CommandCall& call);
void cmd_file_mtime(CommandCall& call);
void cmd_read_image_file(CommandCall& call);
void cmd_initial_file(CommandCall& call);

// Saves `content` as the file at `path` (already checked by the guard) so
// that a failure or a crash at any moment leaves the old file or the new
// one, never a mix: see file_commands.cpp. Returns "{path}: {reason}" on
// failure.
std::optional<std::string> save_text_file(const std::string& path, std::string_view content);

// `arg` made absolute without touching the file system: a leading "/" keeps
// its root (exactly two stay two), anything else is put under `cwd`; empty
// and "." components are dropped, ".." kept.
std::string lexical_absolute(std::string_view arg, std::string_view cwd);

}  // namespace velmo
