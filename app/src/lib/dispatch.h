// The one handler for every command the page sends to the native side.
#pragma once

#include <string_view>
#include <vector>

#include "command.h"
#include "platform.h"

namespace velmo {

// Runs or starts the named command and returns true; the request is then
// answered (now, or later by its task). Returns false, without answering,
// when no command has that name: the shell answers "Command {} not found".
bool invoke_dispatch(Platform& platform, CommandRequest request);

// The bodies of `export_pdf` and `print_pdf`, which link the typesetting
// engine: the programs that carry it fill them at start-up, before any
// command runs. An empty slot answers "{name}: not available yet".
void set_pdf_command_bodies(CommandBody export_pdf, CommandBody print_pdf);

// The 48 command names in table order.
std::vector<std::string_view> command_names_for_testing();

}  // namespace velmo
