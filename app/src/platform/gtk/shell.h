// The window shell on GTK 3 and WebKitGTK, as the start-up code sees it.
//
// A `ShellBuilder` is given, in this order, the shell's plugins (native
// dialogs, HTTP fetch, external opener), the managed terminal state, the
// menu builder and its event handler, and the command handler; `build`
// then makes the application from the generated context: one GtkApplication
// per user (a second start hands its document to the first and leaves), the
// main window with its web view, and the page loaded from the asset table.
// `run` is the GTK main loop. No GTK type appears here: the folder's .cpp
// files hold them all.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/platform.h"

namespace velmo {

struct AppContext;
class Shell;

// One shell operation called by the page as "plugin:{group}|{command}".
struct ShellCall {
  std::string group;
  std::string command;
  std::string args;  // JSON text of the request body ("{}" when empty)
  std::shared_ptr<Answer> answer;
};

class ShellPlugin {
 public:
  virtual ~ShellPlugin() = default;
  virtual std::string_view group() const = 0;
  // Called on the main thread once the main window exists; an error text
  // makes the build fail.
  virtual std::optional<std::string> init(Shell&) { return std::nullopt; }
  // Main thread. False when the group has no such command.
  virtual bool handle(Shell& shell, ShellCall& call) = 0;
};

std::unique_ptr<ShellPlugin> dialog_plugin();
std::unique_ptr<ShellPlugin> http_fetch_plugin();
std::unique_ptr<ShellPlugin> opener_plugin();

// The place above the web view where the application menu goes. GTK
// objects are passed untyped to keep GTK out of this header.
class MenuSlot {
 public:
  virtual ~MenuSlot() = default;
  // A GtkWidget*.
  virtual void set_menu_bar(void* gtk_widget) = 0;
  // The main window's GtkAccelGroup*, where the menu binds its accelerators.
  virtual void* accel_group() = 0;
  // The main WebKitWebView*, on which Edit's system items act.
  virtual void* web_view() = 0;
  // Hands a chosen item's id to the menu-event handler; it may be kept and
  // called on the main thread for as long as the window lives.
  virtual std::function<void(std::string_view item_id)> menu_event_forwarder() = 0;
};

using CommandHandler = std::function<bool(Platform&, CommandRequest)>;
// Builds and places the menu; an error text makes the build fail.
using MenuBuilder = std::function<std::optional<std::string>(Platform&, MenuSlot&)>;
using MenuEventHandler = std::function<void(Platform&, std::string_view item_id)>;

struct ShellOptions {
  std::string program;             // argv[0]
  std::vector<std::string> args;   // the arguments after it, as given
  bool automation = false;         // "--automation" among the arguments
  std::string test_dialogs;        // VELMO_TEST_DIALOGS, honoured under automation only
  bool trace_startup = false;      // VELMO_TRACE_STARTUP=1
  bool single_instance = true;     // tests build several shells in one process
};

ShellOptions shell_options_from(int argc, char** argv);

class ShellApp {
 public:
  virtual ~ShellApp() = default;
  // The GTK main loop; returns the process's exit status once the main
  // window has gone (or at once in a second instance, after handing over).
  virtual int run() = 0;
  // Null in a second instance, which has no window.
  virtual Shell* shell() = 0;
};

class ShellBuilder {
 public:
  ShellBuilder();
  ~ShellBuilder();
  ShellBuilder(const ShellBuilder&) = delete;
  ShellBuilder& operator=(const ShellBuilder&) = delete;

  ShellBuilder& plugin(std::unique_ptr<ShellPlugin> plugin);
  ShellBuilder& manage(std::unique_ptr<Terminal> terminal);
  ShellBuilder& menu_builder(MenuBuilder builder);
  ShellBuilder& menu_event_handler(MenuEventHandler handler);
  ShellBuilder& command_handler(CommandHandler handler);

  // The application, or the description of what failed.
  std::variant<std::unique_ptr<ShellApp>, std::string> build(AppContext context, ShellOptions options);

  struct Parts;

 private:
  std::unique_ptr<Parts> parts_;
};

// Hooks for the shell's own tests: the GTK objects behind the window, as
// GtkWindow*, WebKitWebView* and WebKitWebContext*.
void* main_window_for_testing(Shell& shell);
void* web_view_for_testing(Shell& shell);
void* web_context_for_testing(Shell& shell);
Platform& platform_for_testing(Shell& shell);

}  // namespace velmo
