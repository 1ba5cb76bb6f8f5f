// One command being run: what a command body receives from the dispatcher.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "args.h"
#include "platform.h"

namespace velmo {

struct CommandCall {
  Platform& platform;
  CommandRequest request;
  Args args;
  std::string_view name;  // the command's name as its row spells it

  void answer_json(std::string text) { request.answer->json(std::move(text)); }
  void answer_null() { request.answer->json("null"); }
  void answer_bytes(std::vector<std::uint8_t> data) { request.answer->bytes(std::move(data)); }
  void answer_error(std::string message) { request.answer->error(std::move(message)); }
};

// A command's body: it has its decoded arguments and answers the request,
// before it returns (sync and async rows) or from the blocking pool.
using CommandBody = void (*)(CommandCall& call);

// One of the application's folders. When the platform cannot name it, the
// request is answered with the resolver's error and nothing is returned.
inline std::optional<std::string> app_folder_or_answer(CommandCall& call, std::string AppFolders::*folder) {
  auto folders = call.platform.app_folders();
  if (auto* error = std::get_if<std::string>(&folders)) {
    call.answer_error(std::move(*error));
    return std::nullopt;
  }
  return std::move(std::get<AppFolders>(folders).*folder);
}
inline std::optional<std::string> data_folder_or_answer(CommandCall& call) {
  return app_folder_or_answer(call, &AppFolders::data);
}
inline std::optional<std::string> config_folder_or_answer(CommandCall& call) {
  return app_folder_or_answer(call, &AppFolders::config);
}

}  // namespace velmo
