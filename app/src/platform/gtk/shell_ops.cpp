// The shell's own operations for the page: application facts, event
// subscriptions and the main window. Each answers on the main thread.
#include <nlohmann/json.hpp>

#include "lib/json_out.h"
#include "shell_internal.h"

namespace velmo {
namespace {

using Json = nlohmann::json;

// Routes a page's call by its group and then by its command name. A group function returns false
// only for a command it does not know, and does so before touching the answer. Once it knows the
// command it answers exactly once and returns true, even when that answer is an error.
// `parse_args` and `string_arg` send their own error, so a caller that gets nullopt from them must
// return true without answering again.
std::optional<Json> parse_args(ShellCall& call) {
  // Exceptions are turned off here, so malformed text comes back as a discarded value. Valid JSON
  // such as `[1]` is refused too, since callers look members up by name.
  Json args = Json::parse(call.args, nullptr, false);
  if (args.is_discarded() || !args.is_object()) {
    call.answer->error("invalid args for " + call.group + "|" + call.command + ": expected a JSON object");
    return std::nullopt;
  }
  return args;
}

// A required string member, or an answered error.
std::optional<std::string> string_arg(ShellCall& call, const Json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || !it->is_string()) {
    call.answer->error("invalid args `" + std::string(key) + "` for " + call.group + "|" + call.command +
                       ": expected a string");
    return std::nullopt;
  }
  return it->get<std::string>();
}

bool app_call(Shell& shell, ShellCall& call) {
  const AppSettings& settings = shell.context().settings;
  if (call.command == "version") {
    call.answer->json(json_string(settings.version));
  } else if (call.command == "name") {
    call.answer->json(json_string(settings.product_name));
  } else {
    return false;
  }
  return true;
}

bool event_call(Shell& shell, ShellCall& call) {
  // The name is tested before the arguments are parsed, so an unknown command with bad arguments
  // still returns false.
  if (call.command != "listen" && call.command != "unlisten") return false;
  auto args = parse_args(call);
  if (!args) return true;
  auto event = string_arg(call, *args, "event");
  if (!event) return true;
  if (call.command == "listen") {
    shell.add_listener(*event);
  } else {
    shell.remove_listener(*event);
  }
  call.answer->json("null");
  return true;
}

bool window_call(Shell& shell, ShellCall& call) {
  const std::string& command = call.command;
  if (command == "set_title") {
    auto args = parse_args(call);
    if (!args) return true;
    auto title = string_arg(call, *args, "title");
    if (!title) return true;
    // The window pointer is null once the window has been destroyed; the title is then dropped and
    // the page still gets its null.
    if (shell.window()) gtk_window_set_title(shell.window(), title->c_str());
    call.answer->json("null");
  } else if (command == "set_theme") {
    auto args = parse_args(call);
    if (!args) return true;
    // A missing or null theme both mean "none"; `{"theme":5}` is an error.
    std::string theme = "none";
    if (auto it = args->find("theme"); it != args->end() && !it->is_null()) {
      if (!it->is_string()) {
        call.answer->error("invalid args `theme` for window|set_theme: expected a string or null");
        return true;
      }
      theme = it->get<std::string>();
    }
    if (auto error = shell.set_theme(theme)) {
      call.answer->error(*error);
    } else {
      call.answer->json("null");
    }
  } else if (command == "close") {
    // Like the title bar's button: the close request runs first.
    call.answer->json("null");
    // Posted so that the answer goes out before the window starts to close. The job holds the weak
    // handle, not `shell`, because the shell may be gone when the loop runs it.
    post_to_main_loop([handle = shell.handle()] {
      if (auto alive = handle.lock(); alive && *alive) (*alive)->close_window();
    });
  } else if (command == "destroy") {
    call.answer->json("null");
    post_to_main_loop([handle = shell.handle()] {
      if (auto alive = handle.lock(); alive && *alive) (*alive)->destroy_window();
    });
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool handle_core_call(Shell& shell, ShellCall& call) {
  if (call.group == "app") return app_call(shell, call);
  if (call.group == "event") return event_call(shell, call);
  if (call.group == "window") return window_call(shell, call);
  return false;
}

}  // namespace velmo
