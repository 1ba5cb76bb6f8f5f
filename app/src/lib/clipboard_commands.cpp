#include "clipboard_commands.h"

#include <future>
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

struct ReadResult {
  std::string text;
  std::optional<std::string> error;
};

// Runs on a worker: the read itself happens on the main thread.
void get_selection(CommandCall& call, Selection which) {
  auto result = std::make_shared<std::promise<ReadResult>>();
  std::future<ReadResult> answer = result->get_future();
  Platform& platform = call.platform;
  platform.post_to_main([&platform, which, result] {
    platform.clipboard().request_text(which, [result](std::string text, std::optional<std::string> error) {
      result->set_value(ReadResult{std::move(text), std::move(error)});
    });
  });
  ReadResult read = answer.get();
  if (read.error) {
    call.answer_error(std::move(*read.error));
    return;
  }
  call.answer_json(json_string(read.text));
}

}  // namespace

void cmd_clipboard_set(CommandCall& call) { set_selection(call, Selection::Clipboard); }
void cmd_primary_set(CommandCall& call) { set_selection(call, Selection::Primary); }
void cmd_clipboard_get(CommandCall& call) { get_selection(call, Selection::Clipboard); }
void cmd_primary_get(CommandCall& call) { get_selection(call, Selection::Primary); }

}  // namespace velmo
