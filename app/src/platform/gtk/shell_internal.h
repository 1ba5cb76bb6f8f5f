// The shell's inside, shared by the .cpp files of this folder only.
//
// Threads: everything here lives on the GTK main thread. The platform's
// `emit`, `post_to_main` and every `Answer` may be called from any thread;
// they carry their work to the main loop (g_idle_add) before a GTK or WebKit
// object is touched, and a posted job that finds the shell gone does nothing.
//
// Trust: the page's commands arrive on the "ipc" scheme. A bare scheme
// handler answers every web view of the context, so a request counts only
// when it comes from the main web view while that view shows one of the
// application's own pages (velmo://localhost, and the development server in
// a development build); anything else gets 403 and runs nothing.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "context.h"
#include "shell.h"
#include "terminal/terminal.h"

namespace velmo {

class GtkPlatform;

struct ShellBuilder::Parts {
  std::vector<std::unique_ptr<ShellPlugin>> plugins;
  std::unique_ptr<Terminal> terminal;
  MenuBuilder menu_builder;
  MenuEventHandler menu_event_handler;
  CommandHandler command_handler;
};

inline constexpr std::string_view APP_ORIGIN = "velmo://localhost";
inline constexpr std::string_view EVENT_CLOSE_REQUESTED = "window-close-requested";
inline constexpr std::string_view EVENT_FOCUS = "window-focus";
inline constexpr std::string_view EVENT_DRAG_DROP = "window-drag-drop";
inline constexpr std::string_view EVENT_OPEN_FILE = "open-file";

class Shell {
 public:
  Shell(GtkApplication* app, AppContext context, ShellOptions options, ShellBuilder::Parts parts);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Creates the web context, the window and its view, and loads the page.
  std::optional<std::string> build();

  const AppContext& context() const { return context_; }
  const ShellOptions& options() const { return options_; }
  Platform& platform();
  GtkWindow* window() const { return window_; }
  WebKitWebView* view() const { return view_; }
  // Holds the main view; the browser's views are laid over it.
  GtkOverlay* overlay() const { return overlay_; }
  // The number of the next dialog that VELMO_TEST_DIALOGS answers.
  std::size_t next_scripted_dialog() { return scripted_dialogs_++; }
  WebKitWebContext* web_context() const { return web_context_; }
  // A handle that posted work checks: empty once the shell is gone.
  std::weak_ptr<Shell*> handle() const { return alive_; }

  void assert_main_thread() const;

  // Events to the page, on the main thread; dropped without a listener.
  // `delivered`, when given, runs once the page has run the event's script
  // (or at once when the event is dropped): it paces streamed events.
  void emit_now(std::string_view event, const std::string& json_payload, std::function<void()> delivered = {});
  bool has_listener(std::string_view event) const;
  void add_listener(const std::string& event) { ++listeners_[event]; }
  void remove_listener(const std::string& event);

  // Whether `view` may run commands: the main view showing our own page.
  bool is_own_page(WebKitWebView* view) const;
  // Whether a request's Origin header names one of our pages' origins.
  bool is_own_origin(std::string_view origin) const;

  void handle_ipc(WebKitURISchemeRequest* request);
  void handle_asset(WebKitURISchemeRequest* request);
  void run_command(CommandRequest request);

  void present();
  void open_files(const std::vector<std::string>& paths);
  // Window operations of the page.
  void close_window();
  void destroy_window();
  std::optional<std::string> set_theme(std::string_view theme);

 private:
  friend void* main_window_for_testing(Shell&);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_active(GObject*, GParamSpec*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  static void on_window_destroyed(GtkWidget*, gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession*, gpointer self);
  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer self);
  void trace_first_frame();
  bool run_shell_call(const std::string& name, CommandRequest& request);

  GtkApplication* app_;
  AppContext context_;
  ShellOptions options_;
  ShellBuilder::Parts parts_;
  std::unique_ptr<GtkPlatform> platform_;
  std::shared_ptr<Shell*> alive_;
  std::thread::id main_thread_;
  WebKitWebContext* web_context_ = nullptr;
  GtkWindow* window_ = nullptr;
  GtkWidget* menu_slot_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkOverlay* overlay_ = nullptr;
  std::size_t scripted_dialogs_ = 0;
  std::map<std::string, int, std::less<>> listeners_;
  gboolean prefer_dark_at_start_ = FALSE;
  bool traced_ = false;
  struct SchemeData;
  SchemeData* scheme_data_ = nullptr;  // owned by the web context
};

// The operations of the shell itself: app, event and window groups.
bool handle_core_call(Shell& shell, ShellCall& call);

// Drag and drop of files onto the web view, reported to the page.
void connect_drag_drop(Shell& shell);
// Local paths of the file: URIs of a text/uri-list; other lines are skipped.
std::vector<std::string> paths_from_uri_list(std::string_view uri_list);

// The plain-text clipboard on GTK's selections.
std::unique_ptr<Clipboard> make_gtk_clipboard();

// Answers a scheme request (main thread) with a status, a type and a body.
void finish_request(WebKitURISchemeRequest* request, guint status, const char* content_type, GBytes* body,
                    const std::vector<std::pair<std::string, std::string>>& headers = {});

// The browser pane's child web views (browser_view.cpp).
std::unique_ptr<ChildViews> make_gtk_child_views(Shell& shell);

// The save-file chooser, or its scripted answer under VELMO_TEST_DIALOGS;
// shared by the page's "plugin:dialog|save" and the browser's downloads.
void show_save_dialog(Shell& shell, const SaveDialogRequest& request, SaveDialogDone done);

// Runs `fn` on the main loop. Any thread.
void post_to_main_loop(std::function<void()> fn);

}  // namespace velmo
