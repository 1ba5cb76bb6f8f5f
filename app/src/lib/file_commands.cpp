#include "file_commands.h"

namespace velmo {

namespace {
void later(CommandCall& call) {
  call.answer_error(std::string(call.name) + ": not available yet");
}
}  // namespace

void cmd_list_dir(CommandCall& call) { later(call); }
void cmd_read_text_file(CommandCall& call) { later(call); }
void cmd_write_text_file(CommandCall& call) { later(call); }
void cmd_delete_file(CommandCall& call) { later(call); }
void cmd_file_mtime(CommandCall& call) { later(call); }
void cmd_read_image_file(CommandCall& call) { later(call); }
void cmd_initial_file(CommandCall& call) { later(call); }

std::optional<std::string> save_text_file(const std::string& path, std::string_view) {
  return path + ": not available yet";
}

std::string lexical_absolute(std::string_view arg, std::string_view) {
  return std::string(arg);
}

}  // namespace velmo
