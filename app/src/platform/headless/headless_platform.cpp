/*
 * Runs commands on the calling thread and stands in for the windowed services with recorded or
 * scripted ones. run() hands a request to invoke_dispatch with a HeadlessAnswer attached, then
 * run_until() executes the posted functions until that answer, possibly from another thread, has
 * set its flag. Both sides meet in Loop: its mutex guards the queue, the outcome and the flag, and
 * its condition variable wakes the waiting thread. FakeChildViews needs no lock because it stays
 * on the main thread, while the event sink and the save dialog script have a mutex each.
 */
#include "platform/headless/headless_platform.h"

#include <condition_variable>
#include <cstdio>
#include <deque>

#include "lib/clipboard_commands.h"
#include "lib/dispatch.h"
#include "lib/json_out.h"
#include "lib/runtime.h"
#include "lib/trash.h"

namespace velmo {

// Held by shared_ptr by the platform and by each answer, so an answer that arrives late still has
// a mutex to lock and a condition to signal.
struct HeadlessPlatform::Loop {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> posted;

  void post(std::function<void()> fn) {
    std::lock_guard lock(mutex);
    posted.push_back(std::move(fn));
    wake.notify_all();
  }
};

namespace {

// Carries the answer to the waiting main thread.
class HeadlessAnswer final : public Answer {
 public:
  HeadlessAnswer(std::shared_ptr<HeadlessPlatform::Loop> loop, std::shared_ptr<CommandOutcome> outcome,
                 std::shared_ptr<bool> done)
      : loop_(std::move(loop)), outcome_(std::move(outcome)), done_(std::move(done)) {}

 protected:
  void deliver_json(std::string text) override {
    finish([&](CommandOutcome& o) {
      o.kind = CommandOutcome::Kind::Json;
      o.text = std::move(text);
    });
  }
  void deliver_bytes(std::vector<std::uint8_t> data) override {
    finish([&](CommandOutcome& o) {
      o.kind = CommandOutcome::Kind::Bytes;
      o.bytes = std::move(data);
    });
  }
  void deliver_error(std::string message) override {
    finish([&](CommandOutcome& o) {
      o.kind = CommandOutcome::Kind::Error;
      o.text = std::move(message);
    });
  }

 private:
  // The outcome is filled and the flag set in one locked step, so a waiter that sees the flag true
  // also sees the whole outcome. `fill` runs under the loop's mutex and must not post work.
  template <class F>
  void finish(F fill) {
    std::lock_guard lock(loop_->mutex);
    fill(*outcome_);
    *done_ = true;
    loop_->wake.notify_all();
  }

  std::shared_ptr<HeadlessPlatform::Loop> loop_;
  std::shared_ptr<CommandOutcome> outcome_;
  std::shared_ptr<bool> done_;  // guarded by the loop's mutex
};

// Without a display there is no selection to hold text.
class NoClipboard final : public Clipboard {
 public:
  std::optional<std::string> set_text(Selection, const std::string&) override { return CLIPBOARD_UNSUPPORTED; }
  void request_text(Selection, std::function<void(std::string, std::optional<std::string>)> done) override {
    done({}, CLIPBOARD_UNSUPPORTED);
  }
};

}  // namespace

HeadlessPlatform::HeadlessPlatform(std::vector<std::string> startup_args, TaskRuntime* runtime)
    : startup_args_(std::move(startup_args)),
      runtime_(runtime),
      loop_(std::make_shared<Loop>()),
      clipboard_(std::make_unique<NoClipboard>()) {}

HeadlessPlatform::~HeadlessPlatform() {
  // The sink goes before the terminal state: its readers must not reach it.
  terminal_.close_events();
}

TaskRuntime& HeadlessPlatform::runtime() { return runtime_ ? *runtime_ : TaskRuntime::process(); }

std::variant<AppFolders, std::string> HeadlessPlatform::app_folders() const {
  return xdg_app_folders();
}

// The sink runs with `sink_mutex_` held, which keeps events from several threads from overlapping.
// For the same reason a sink must not call emit() or set_event_sink() itself: the mutex is not
// recursive.
void HeadlessPlatform::emit(std::string_view event, std::string json_payload) {
  std::lock_guard lock(sink_mutex_);
  if (sink_) {
    sink_(event, json_payload);
    return;
  }
  std::fprintf(stderr, "event %.*s %s\n", static_cast<int>(event.size()), event.data(), json_payload.c_str());
  std::fflush(stderr);
}

std::optional<std::string> HeadlessPlatform::move_to_trash(const std::string& path) {
  return move_to_trash_with_gio(path);
}

Clipboard& HeadlessPlatform::clipboard() {
  return *clipboard_;
}

void HeadlessPlatform::set_clipboard_for_testing(std::unique_ptr<Clipboard> clipboard) {
  clipboard_ = std::move(clipboard);
}

void HeadlessPlatform::post_to_main(std::function<void()> fn) {
  loop_->post(std::move(fn));
}

const Clock& HeadlessPlatform::clock() const {
  return clock_ ? *clock_ : system_clock();
}

std::variant<ResourceFolder, std::string> HeadlessPlatform::resource_folder() const {
  if (resource_folder_) return ResourceFolder{*resource_folder_};
  return Platform::resource_folder();
}

void HeadlessPlatform::set_resource_folder(std::string folder) { resource_folder_ = std::move(folder); }

void HeadlessPlatform::set_clock_for_testing(std::unique_ptr<Clock> clock) {
  clock_ = std::move(clock);
}

void HeadlessPlatform::emit_paced(std::string_view event, std::string json_payload, std::function<void()> delivered) {
  emit(event, std::move(json_payload));
  // Copied under the lock and called after it, so that `hold` or `delivered` may emit the next
  // event without blocking on the mutex.
  std::function<void(std::function<void()>)> hold;
  {
    std::lock_guard lock(sink_mutex_);
    hold = hold_paced_;
  }
  if (hold)
    hold(std::move(delivered));
  else
    delivered();
}

void HeadlessPlatform::hold_paced_for_testing(std::function<void(std::function<void()>)> hold) {
  std::lock_guard lock(sink_mutex_);
  hold_paced_ = std::move(hold);
}

// An empty sink brings back the lines on stderr. The lock waits out an emit() in progress, so the
// previous sink is not running once this returns.
void HeadlessPlatform::set_event_sink(EventSink sink) {
  std::lock_guard lock(sink_mutex_);
  sink_ = std::move(sink);
}

// The condition is already true, so run_until() drains the queue and returns instead of sleeping.
// Functions posted by the ones being run are drained too.
void HeadlessPlatform::run_posted() {
  run_until([] { return true; });
}

void HeadlessPlatform::save_dialog(SaveDialogRequest request, SaveDialogDone done) {
  // Stays empty both for a scripted cancel and when the script has run out. With the answers
  // {"/tmp/a", none}, the first request gets /tmp/a, and the second and third are both cancelled.
  std::optional<std::string> answer;
  {
    std::lock_guard lock(dialog_mutex_);
    dialog_requests_.push_back(std::move(request));
    if (!dialog_answers_.empty()) {
      answer = std::move(dialog_answers_.front());
      dialog_answers_.erase(dialog_answers_.begin());
    }
  }
  // Posted rather than called here, so `done` runs from the main thread's loop without
  // `dialog_mutex_` held and may open another dialog.
  post_to_main([done = std::move(done), answer = std::move(answer)]() mutable { done(std::move(answer)); });
}

void HeadlessPlatform::script_save_dialog_for_testing(std::vector<std::optional<std::string>> answers) {
  std::lock_guard lock(dialog_mutex_);
  dialog_answers_ = std::move(answers);
}

std::vector<SaveDialogRequest> HeadlessPlatform::save_requests_for_testing() const {
  std::lock_guard lock(dialog_mutex_);
  return dialog_requests_;
}

// ------------------------------------------------------------ child views

namespace {

std::string bounds_text(ViewBounds b) {
  auto n = [](double v) {
    std::string out;
    JsonWriter(out).number(v);
    return out;
  };
  return n(b.x) + " " + n(b.y) + " " + n(b.width) + " " + n(b.height);
}

std::optional<std::string> no_view(std::string_view label) {
  return std::string(label) + ": no such web view";
}

}  // namespace

std::optional<std::string> FakeChildViews::create(std::string_view window, std::string_view label,
                                                  const std::string& url, ViewBounds bounds,
                                                  ChildViewHandlers handlers) {
  // Recorded before the label is checked, as in the other calls, so refused calls show up in the
  // list too.
  calls_.push_back("create " + std::string(window) + " " + std::string(label) + " " + url + " " +
                   bounds_text(bounds));
  if (exists(label)) return std::string(label) + ": a web view with this label exists";
  // The view must be in the map before the load, which looks up its navigation handler there. The
  // url starts empty and stays so if the handler refuses; create() still succeeds and the view
  // exists.
  views_[std::string(label)] = View{{}, bounds, true, std::move(handlers)};
  load_for_testing(label, url);
  return std::nullopt;
}

std::optional<std::string> FakeChildViews::set_bounds(std::string_view label, ViewBounds bounds) {
  calls_.push_back("bounds " + std::string(label) + " " + bounds_text(bounds));
  auto it = views_.find(label);
  if (it == views_.end()) return no_view(label);
  it->second.bounds = bounds;
  return std::nullopt;
}

std::optional<std::string> FakeChildViews::show(std::string_view label) {
  calls_.push_back("show " + std::string(label));
  auto it = views_.find(label);
  if (it == views_.end()) return no_view(label);
  it->second.visible = true;
  return std::nullopt;
}

std::optional<std::string> FakeChildViews::hide(std::string_view label) {
  calls_.push_back("hide " + std::string(label));
  auto it = views_.find(label);
  if (it == views_.end()) return no_view(label);
  it->second.visible = false;
  return std::nullopt;
}

std::optional<std::string> FakeChildViews::close(std::string_view label) {
  calls_.push_back("close " + std::string(label));
  auto it = views_.find(label);
  if (it == views_.end()) return no_view(label);
  views_.erase(it);
  return std::nullopt;
}

std::optional<std::string> FakeChildViews::navigate(std::string_view label, const std::string& url) {
  calls_.push_back("navigate " + std::string(label) + " " + url);
  if (!exists(label)) return no_view(label);
  // The result is dropped: a refused navigation leaves the old url and still counts as success, as
  // the label was found.
  load_for_testing(label, url);
  return std::nullopt;
}

std::optional<std::string> FakeChildViews::evaluate(std::string_view label, const std::string& script) {
  calls_.push_back("evaluate " + std::string(label) + " " + script);
  if (!exists(label)) return no_view(label);
  return std::nullopt;
}

const FakeChildViews::View* FakeChildViews::view(std::string_view label) const {
  auto it = views_.find(label);
  return it == views_.end() ? nullptr : &it->second;
}

// True only if the handler accepted the address. A view without a navigation handler refuses every
// load, and its url stays as it was.
bool FakeChildViews::load_for_testing(std::string_view label, const std::string& url) {
  auto it = views_.find(label);
  if (it == views_.end() || !it->second.handlers.navigation) return false;
  if (!it->second.handlers.navigation(url)) return false;
  it->second.url = url;
  return true;
}

void FakeChildViews::set_title_for_testing(std::string_view label, const std::string& title) {
  auto it = views_.find(label);
  if (it != views_.end() && it->second.handlers.title_changed) it->second.handlers.title_changed(title);
}

void FakeChildViews::open_window_for_testing(std::string_view label, const std::string& url) {
  auto it = views_.find(label);
  if (it != views_.end() && it->second.handlers.new_window) it->second.handlers.new_window(url);
}

bool FakeChildViews::download_for_testing(std::string_view label, DownloadEvent& event) {
  auto it = views_.find(label);
  return it != views_.end() && it->second.handlers.download && it->second.handlers.download(event);
}

void HeadlessPlatform::run_until(const std::function<bool()>& done) {
  std::unique_lock lock(loop_->mutex);
  for (;;) {
    // The whole queue is drained before `done` is looked at, so work posted ahead of an answer
    // runs even if the answer is already there.
    while (!loop_->posted.empty()) {
      auto fn = std::move(loop_->posted.front());
      loop_->posted.pop_front();
      // Unlocked while it runs, because the function may post more work or deliver an answer, and
      // both take this mutex.
      lock.unlock();
      fn();
      lock.lock();
    }
    // `done` reads state that answers write under this same lock.
    if (done()) return;
    // Releases the mutex while asleep. Whoever posts or answers changes state under it, so no
    // wake-up falls between the check above and this wait; a spurious one only repeats the loop.
    loop_->wake.wait(lock);
  }
}

CommandOutcome HeadlessPlatform::run(std::string name, RequestBody body, std::map<std::string, std::string> headers,
                                     std::string window) {
  auto outcome = std::make_shared<CommandOutcome>();
  auto done = std::make_shared<bool>(false);
  CommandRequest request;
  request.name = name;
  request.body = std::move(body);
  request.headers = std::move(headers);
  request.window = std::move(window);
  request.answer = std::make_shared<HeadlessAnswer>(loop_, outcome, done);
  if (!invoke_dispatch(*this, std::move(request))) {
    CommandOutcome not_found;
    not_found.kind = CommandOutcome::Kind::NotFound;
    not_found.text = "Command " + name + " not found";
    return not_found;
  }
  run_until([&] { return *done; });
  std::lock_guard lock(loop_->mutex);
  return std::move(*outcome);
}

}  // namespace velmo
