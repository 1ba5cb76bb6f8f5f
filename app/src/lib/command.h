// One command being run: what a command body receives from the dispatcher.
#pragma once

#include <string>
#include <string_view>
#include <utility>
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

}  // namespace velmo
