// The platform without a window: behind the `velmo-cmd` driver and the tests.
//
// Its main thread is the thread that calls run() or run_until(): work posted
// with post_to_main() runs there while it waits for an answer. There is no
// clipboard (its commands answer that it is not supported), events go to a
// sink (by default "event NAME PAYLOAD" lines on stderr), and the Trash is
// the freedesktop Trash as in the window shell.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/clock.h"
#include "lib/platform.h"
#include "terminal/terminal.h"

namespace velmo {

// One command's answer as the page would receive it.
struct CommandOutcome {
  // NotFound: no command has the name; `text` holds the shell's error message.
  enum class Kind { Json, Bytes, Error, NotFound };
  Kind kind = Kind::Error;
  std::string text;  // the JSON text, or the error message
  std::vector<std::uint8_t> bytes;
};

class HeadlessPlatform final : public Platform {
 public:
  using EventSink = std::function<void(std::string_view event, const std::string& payload)>;

  // `runtime` defaults to the process's runtime.
  explicit HeadlessPlatform(std::vector<std::string> startup_args = {}, TaskRuntime* runtime = nullptr);
  ~HeadlessPlatform() override;

  std::variant<AppFolders, std::string> app_folders() const override;
  const std::vector<std::string>& startup_args() const override { return startup_args_; }
  void emit(std::string_view event, std::string json_payload) override;
  std::optional<std::string> move_to_trash(const std::string& path) override;
  Clipboard& clipboard() override;
  void post_to_main(std::function<void()> fn) override;
  TaskRuntime& runtime() override { return *runtime_; }
  Terminal& terminal() override { return terminal_; }
  const Clock& clock() const override;
  std::variant<ResourceFolder, std::string> resource_folder() const override;

  void set_event_sink(EventSink sink);
  // Replaces the folder found beside the executable; set before any command runs.
  void set_resource_folder(std::string folder);
  void set_clipboard_for_testing(std::unique_ptr<Clipboard> clipboard);
  // Replaces the system's clock; set before any command runs.
  void set_clock_for_testing(std::unique_ptr<Clock> clock);

  // Sends one request as the window shell would (answering "Command {} not
  // found" itself) and waits for its answer, running posted work meanwhile.
  CommandOutcome run(std::string name, RequestBody body, std::map<std::string, std::string> headers = {},
                     std::string window = {});
  // A JSON body given as text.
  CommandOutcome run(std::string name, std::string json_body) {
    return run(std::move(name), RequestBody{JsonBody{std::move(json_body)}});
  }

  // Runs posted work until `done` is true. `done` is checked after each piece
  // of work and after each wake-up, under the lock that answers take.
  void run_until(const std::function<bool()>& done);

  struct Loop;

 private:
  std::vector<std::string> startup_args_;
  TaskRuntime* runtime_;
  Terminal terminal_;
  std::shared_ptr<Loop> loop_;
  std::unique_ptr<Clipboard> clipboard_;
  std::unique_ptr<Clock> clock_;  // null: the system's clock
  std::optional<std::string> resource_folder_;
  std::mutex sink_mutex_;
  EventSink sink_;
};

}  // namespace velmo
