#include "clipboard_commands.h"

#include <optional>
#include <string>

#include "json_out.h"

namespace velmo {
namespace {

void set_selection(CommandCall& call, Selection which) {
  if (auto error = call.platform.clipboard().set_text(which, call.args.text("text"))) {
    call.answer_error(std::move(*error));
    return;
  }
  call.answer_null();
}

// Runs on a worker, which it leaves at once: the read happens on the main
// thread, and the clipboard's callback answers the request from there.
void get_selection(CommandCall& call, Selection which) {
  Platform& platform = call.platform;
  platform.post_to_main([&platform, which, answer = call.request.answer] {
    platform.clipboard().request_text(which, [answer](std::string text, std::optional<std::string> error) {
      if (error)
        answer->error(std::move(*error));
      else
        answer->json(json_string(text));
    });
  });
}

}  // namespace

void cmd_clipboard_set(CommandCall& call) { set_selection(call, Selection::Clipboard); }
void cmd_primary_set(CommandCall& call) { set_selection(call, Selection::Primary); }
void cmd_clipboard_get(CommandCall& call) { get_selection(call, Selection::Clipboard); }
void cmd_primary_get(CommandCall& call) { get_selection(call, Selection::Primary); }

}  // namespace velmo
