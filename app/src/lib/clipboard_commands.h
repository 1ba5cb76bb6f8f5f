// The four clipboard commands: plain text on the desktop's CLIPBOARD
// selection and on its PRIMARY selection (select to copy, middle button to
// paste).
//
// The platform's clipboard is used on the main thread only. The set commands
// are synchronous rows, which run there already; the get commands are tasks
// that hand the read to the main thread and wait for its answer, so a slow
// selection owner never holds the main thread. A selection without text
// (empty, or only an image) reads as "", which is not a failure.
#pragma once

#include "command.h"

namespace velmo {

// The error of a platform without a clipboard.
inline constexpr const char* CLIPBOARD_UNSUPPORTED =
    "The selected clipboard is not supported with the current system configuration.";

void cmd_clipboard_set(CommandCall& call);
void cmd_primary_set(CommandCall& call);
void cmd_clipboard_get(CommandCall& call);
void cmd_primary_get(CommandCall& call);

}  // namespace velmo
