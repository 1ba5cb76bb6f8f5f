// The session file: a copy of the unsaved documents, for recovery after a
// crash. The page decides what goes in and reads it back; the native side
// stores, returns and removes the text without ever parsing it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "command.h"

namespace velmo {

void cmd_save_session(CommandCall& call);
void cmd_load_session(CommandCall& call);
void cmd_clear_session(CommandCall& call);

// "{data folder}/session.json"
std::string session_file_path(std::string_view data_folder);

// Stores `json` byte for byte as the session file in `data_folder`, which is
// made when missing. The error text on failure; the old file is then intact.
std::optional<std::string> save_session(const std::string& data_folder, std::string_view json);

}  // namespace velmo
