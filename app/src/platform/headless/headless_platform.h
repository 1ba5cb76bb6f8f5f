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

// Child web views without a display. Every call is recorded as one line
// ("create main browser about:blank 0 0 1 1", "show browser", …); loading
// an address goes through the view's navigation handler as WebKit's policy
// decision would, and the `_for_testing` calls play what a page does.
// Window "main" exists. Main thread only.
class FakeChildViews final : public ChildViews {
 public:
  struct View {
    std::string url;
    ViewBounds bounds;
    bool visible = true;
    ChildViewHandlers handlers;
  };

  bool has_window(std::string_view window) const override { return window == "main"; }
  bool exists(std::string_view label) const override { return views_.find(label) != views_.end(); }
  std::optional<std::string> create(std::string_view window, std::string_view label, const std::string& url,
                                    ViewBounds bounds, ChildViewHandlers handlers) override;
  std::optional<std::string> set_bounds(std::string_view label, ViewBounds bounds) override;
  std::optional<std::string> show(std::string_view label) override;
  std::optional<std::string> hide(std::string_view label) override;
  std::optional<std::string> close(std::string_view label) override;
  std::optional<std::string> navigate(std::string_view label, const std::string& url) override;
  std::optional<std::string> evaluate(std::string_view label, const std::string& script) override;

  const std::vector<std::string>& calls() const { return calls_; }
  void clear_calls() { calls_.clear(); }
  const View* view(std::string_view label) const;
  // A page of the view follows a link, changes its title, asks for a window.
  bool load_for_testing(std::string_view label, const std::string& url);
  void set_title_for_testing(std::string_view label, const std::string& title);
  void open_window_for_testing(std::string_view label, const std::string& url);
  bool download_for_testing(std::string_view label, DownloadEvent& event);

 private:
  std::map<std::string, View, std::less<>> views_;
  std::vector<std::string> calls_;
};

class HeadlessPlatform final : public Platform {
 public:
  using EventSink = std::function<void(std::string_view event, const std::string& payload)>;

  // `runtime` defaults to the process's runtime, started only when a
  // command first asks for it: a command that runs on the caller's thread
  // then starts no worker threads.
  explicit HeadlessPlatform(std::vector<std::string> startup_args = {}, TaskRuntime* runtime = nullptr);
  ~HeadlessPlatform() override;

  std::variant<AppFolders, std::string> app_folders() const override;
  const std::vector<std::string>& startup_args() const override { return startup_args_; }
  void emit(std::string_view event, std::string json_payload) override;
  void emit_paced(std::string_view event, std::string json_payload, std::function<void()> delivered) override;
  std::optional<std::string> move_to_trash(const std::string& path) override;
  Clipboard& clipboard() override;
  void post_to_main(std::function<void()> fn) override;
  TaskRuntime& runtime() override;
  Terminal& terminal() override { return terminal_; }
  const Clock& clock() const override;
  ChildViews& child_views() override { return views_; }
  FakeChildViews& fake_views() { return views_; }
  // Answers with the next scripted path (none: cancelled), posted to the main thread.
  void save_dialog(SaveDialogRequest request, SaveDialogDone done) override;
  void script_save_dialog_for_testing(std::vector<std::optional<std::string>> answers);
  std::vector<SaveDialogRequest> save_requests_for_testing() const;
  std::variant<ResourceFolder, std::string> resource_folder() const override;

  void set_event_sink(EventSink sink);
  // Paced events are handed to the sink and their deliveries to `hold`, so
  // a test plays a page that is slow to take them; none: delivered at once.
  void hold_paced_for_testing(std::function<void(std::function<void()> delivered)> hold);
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
  // Runs the work posted so far, without waiting for more.
  void run_posted();

  struct Loop;

 private:
  std::vector<std::string> startup_args_;
  TaskRuntime* runtime_;  // null: the process's
  Terminal terminal_;
  std::shared_ptr<Loop> loop_;
  std::unique_ptr<Clipboard> clipboard_;
  std::unique_ptr<Clock> clock_;  // null: the system's clock
  FakeChildViews views_;
  mutable std::mutex dialog_mutex_;
  std::vector<std::optional<std::string>> dialog_answers_;
  std::vector<SaveDialogRequest> dialog_requests_;
  std::optional<std::string> resource_folder_;
  std::mutex sink_mutex_;
  EventSink sink_;
  std::function<void(std::function<void()>)> hold_paced_;
};

}  // namespace velmo
