// The window shell as the command code sees it.
//
// Command code (the dispatcher and every command body) talks to the
// operating system's desktop only through this interface, so it never
// includes GTK and its tests run without a display. Two implementations
// exist: the GTK + WebKitGTK shell that the editor runs on, and the
// headless one behind the `velmo-cmd` driver and the tests.
//
// Threads: `emit`, `post_to_main`, `runtime` and every `Answer` call may be
// made from any thread; the implementation carries the call to the thread
// that owns the web view. Everything else is called where noted.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmo {

class Clock;
class TaskRuntime;
class Terminal;

// The channel back to the caller of one command. The first answer wins;
// a second one is a bug (asserted in debug builds, ignored otherwise).
class Answer {
 public:
  virtual ~Answer() = default;

  void json(std::string text);
  void bytes(std::vector<std::uint8_t> data);
  void error(std::string message);
  bool answered() const { return done_.load(std::memory_order_acquire); }

 protected:
  virtual void deliver_json(std::string text) = 0;
  virtual void deliver_bytes(std::vector<std::uint8_t> data) = 0;
  virtual void deliver_error(std::string message) = 0;

 private:
  bool claim();
  std::atomic<bool> done_{false};
};

struct JsonBody {
  std::string text;
};
using RawBody = std::vector<std::uint8_t>;
using RequestBody = std::variant<JsonBody, RawBody>;

struct CommandRequest {
  std::string name;
  RequestBody body;
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string window;                           // the caller's window label, or empty
  std::shared_ptr<Answer> answer;
};

struct AppFolders {
  std::string config;
  std::string data;
  std::string cache;
};

// The folder of the application's shipped data ("share/velmo").
struct ResourceFolder {
  std::string path;
};

enum class Selection { Clipboard, Primary };

// Plain-text clipboard. Called on the main thread only.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Error text, or nothing when the text was placed.
  virtual std::optional<std::string> set_text(Selection which, const std::string& text) = 0;
  // Calls `done` on the main thread with the text ("" when there is none),
  // or with an error text as the second argument.
  virtual void request_text(Selection which,
                            std::function<void(std::string text, std::optional<std::string> error)> done) = 0;
};

// Bounds of a child web view in logical pixels, from the top left of the
// main web view (the page's own coordinates).
struct ViewBounds {
  double x = 0;
  double y = 0;
  double width = 1;
  double height = 1;
};

// One download callback of a child web view. Started: `url` and the
// destination the view proposes, which the handler may replace; its answer
// false cancels the download. Finished: `url`, the written file when the
// view names one, and whether it completed; the answer is not used.
struct DownloadEvent {
  enum class Kind { Started, Finished };
  Kind kind = Kind::Started;
  std::string url;
  std::string destination;          // Started: in and out
  std::optional<std::string> path;  // Finished
  bool succeeded = false;           // Finished
};

// What a child web view reports, each on the main thread.
struct ChildViewHandlers {
  // An address about to load (serialised); true lets it load.
  std::function<bool(const std::string& url)> navigation;
  std::function<void(const std::string& title)> title_changed;
  // A page asked for a new window; none is ever opened.
  std::function<void(const std::string& url)> new_window;
  std::function<bool(DownloadEvent& event)> download;
};

// Second web views laid over the main window, found by label. Every call
// on the main thread; an error text when the shell could not do it.
class ChildViews {
 public:
  virtual ~ChildViews() = default;
  virtual bool has_window(std::string_view window) const = 0;
  virtual bool exists(std::string_view label) const = 0;
  // Width and height arrive at least 1.
  virtual std::optional<std::string> create(std::string_view window, std::string_view label, const std::string& url,
                                            ViewBounds bounds, ChildViewHandlers handlers) = 0;
  virtual std::optional<std::string> set_bounds(std::string_view label, ViewBounds bounds) = 0;
  virtual std::optional<std::string> show(std::string_view label) = 0;
  virtual std::optional<std::string> hide(std::string_view label) = 0;
  virtual std::optional<std::string> close(std::string_view label) = 0;
  virtual std::optional<std::string> navigate(std::string_view label, const std::string& url) = 0;
  // Runs a script in the view's page without waiting for its result.
  virtual std::optional<std::string> evaluate(std::string_view label, const std::string& script) = 0;
};

// The native save-file chooser: a suggested file name and, optionally, the
// folder it starts in. `done` gets the chosen path, or nothing when the user
// cancelled; it runs on the main thread, after the call has returned.
struct SaveDialogRequest {
  std::string suggested_name;
  std::optional<std::string> folder;
};
using SaveDialogDone = std::function<void(std::optional<std::string> path)>;

class Platform {
 public:
  virtual ~Platform() = default;

  // Configuration, data and cache folders of the application, or an error text.
  virtual std::variant<AppFolders, std::string> app_folders() const = 0;
  // The process's arguments after the program name.
  virtual const std::vector<std::string>& startup_args() const = 0;
  // Sends an event to the page; the payload is JSON text. Any thread.
  virtual void emit(std::string_view event, std::string json_payload) = 0;
  // The same for a stream of events whose sender paces itself: `delivered`
  // runs once the page has taken the event, or once it has been dropped,
  // on any thread and exactly once. By default, right after emit().
  virtual void emit_paced(std::string_view event, std::string json_payload, std::function<void()> delivered);
  // Moves a file to the user's Trash; an error text when that failed.
  virtual std::optional<std::string> move_to_trash(const std::string& path) = 0;
  virtual Clipboard& clipboard() = 0;
  // Runs `fn` on the main thread, later. Any thread.
  virtual void post_to_main(std::function<void()> fn) = 0;
  virtual TaskRuntime& runtime() = 0;
  // The terminal sessions, owned by the shell for the process's life.
  virtual Terminal& terminal() = 0;
  // The wall clock that stamps what commands store (version snapshots).
  // The system's clock unless a test sets another. Any thread.
  virtual const Clock& clock() const;
  // The browser pane's web views; by default a shell without any window.
  virtual ChildViews& child_views();
  // Main thread. By default, answered at once as cancelled.
  virtual void save_dialog(SaveDialogRequest request, SaveDialogDone done);
  // The application's resources: by default "../share/velmo" beside the
  // executable's folder when that exists, else an error text. Any thread.
  virtual std::variant<ResourceFolder, std::string> resource_folder() const;
  // The languages the window's web view underlines misspellings in; none
  // turns its checker off. Main thread. By default nothing happens.
  virtual void set_spell_languages(const std::string& window, const std::vector<std::string>& languages);
};

// The user's home folder: $HOME when it is absolute, else the user
// database's entry; nothing when neither names one.
std::optional<std::string> home_folder();

// Application folders under the XDG base directories (see platform.cpp).
inline constexpr std::string_view APP_IDENTIFIER = "org.velmo.Velmo";

// $XDG_CONFIG_HOME, $XDG_DATA_HOME and $XDG_CACHE_HOME (by default ~/.config,
// ~/.local/share and ~/.cache), each joined with APP_IDENTIFIER; an error text
// when there is no home folder to default to. Creates nothing.
std::variant<AppFolders, std::string> xdg_app_folders();

}  // namespace velmo
