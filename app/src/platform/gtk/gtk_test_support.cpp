/*
 * Gives the GTK tests a throwaway environment and drives a real shell inside it. Constructing a
 * TestShell calls test_display, which calls test_root first, so the environment variables are set
 * before Xvfb starts and GTK is initialised. Both results sit in function-local statics, so later
 * callers in the process share one folder and one server. Page loads and command answers are
 * awaited through run_main_loop_until.
 */
#include "gtk_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "context.h"
#include "lib/dispatch.h"
#include "menu_bar.h"
#include "shell_internal.h"

extern char** environ;

#ifdef VELMO_SANITIZED
// GTK, WebKit and fontconfig keep allocations for the process's life, which
// LeakSanitizer would report at exit; the other sanitizers stay on.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

namespace velmo::testing {
namespace {

// Stays 0 until a server has reported its display; stop_xvfb tests for that because kill with pid
// 0 would signal the whole process group.
pid_t xvfb_pid = 0;
// At namespace scope because remove_root reads it at exit: the static inside test_root finishes
// construction after that handler is registered, so it is destroyed before the handler runs.
std::string root_to_remove;

void remove_root() {
  std::error_code ignored;
  std::filesystem::remove_all(root_to_remove, ignored);
}

void stop_xvfb() {
  if (xvfb_pid > 0) {
    kill(xvfb_pid, SIGTERM);
    // Waits until the server has really gone, so it is no longer running when remove_root deletes
    // the folders.
    waitpid(xvfb_pid, nullptr, 0);
  }
}

std::string make_root() {
  char pattern[] = "/tmp/velmo-gtk-test-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
  std::string root = pattern;
  for (const char* sub : {"/home", "/config", "/data", "/cache", "/runtime"}) {
    std::string path = root + sub;
    mkdir(path.c_str(), 0700);
  }
  setenv("HOME", (root + "/home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
  // No desktop of ours: no handlers for addresses, no session bus to start.
  setenv("XDG_DATA_DIRS", (root + "/data").c_str(), 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + root + "/no-bus").c_str(), 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("GDK_BACKEND", "x11", 1);
  unsetenv("WAYLAND_DISPLAY");
  return root;
}

// One try: the display Xvfb took, or "" when it ended first (it can lose the
// race for a display number to another server starting at the same moment).
std::string try_xvfb() {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("no pipe for Xvfb");
  // The child inherits the pipe's write end under this same number, because pipe sets no
  // close-on-exec flag.
  std::string fd = std::to_string(fds[1]);
  const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy must be closed before reading: with it open, a server that ended early would
  // never cause an end of file and the read loop would hang.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    throw std::runtime_error(std::string("Xvfb: ") + std::strerror(rc));
  }
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // For display 99 the pipe carries "99" and a newline, and the result is ":99". No digits means
  // the server ended, so it is reaped here and start_xvfb may try again.
  if (number.empty()) {
    waitpid(pid, nullptr, 0);
    return {};
  }
  xvfb_pid = pid;
  return ":" + number;
}

std::string start_xvfb() {
  std::string display;
  for (int attempt = 0; attempt < 3 && display.empty(); ++attempt) display = try_xvfb();
  if (display.empty()) throw std::runtime_error("Xvfb did not report its display");
  std::atexit(stop_xvfb);
  setenv("DISPLAY", display.c_str(), 1);
  if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open " + display);
  return display;
}

}  // namespace

const std::string& test_root() {
  // Removed at exit, after Xvfb has stopped (handlers run last-registered
  // first), so that runs leave no folders behind.
  static const std::string root = [] {
    root_to_remove = make_root();
    std::atexit(remove_root);
    return root_to_remove;
  }();
  return root;
}

const std::string& test_display() {
  test_root();
  static const std::string display = start_xvfb();
  return display;
}

bool run_main_loop_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // A blocking iteration could sleep past the time-out if no event came, so this polls and rests
    // 2 ms when nothing was dispatched.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return true;
}

TestShell::TestShell(std::function<void(Platform&, std::string_view)> menu_event) {
  test_display();
  ShellBuilder builder;
  builder.plugin(dialog_plugin()).plugin(http_fetch_plugin()).plugin(opener_plugin());
  builder.manage(std::make_unique<Terminal>());
  builder.menu_builder(install_app_menu);
  if (menu_event) builder.menu_event_handler(std::move(menu_event));
  builder.command_handler(invoke_dispatch);
  ShellOptions options;
  options.program = "velmo";
  options.single_instance = false;
  auto built = builder.build(generate_context(embedded_assets()), std::move(options));
  if (auto* error = std::get_if<std::string>(&built)) throw std::runtime_error(*error);
  app_ = std::move(std::get<std::unique_ptr<ShellApp>>(built));
  WebKitWebView* view = shell().view();
  // The address is compared too, because a view that has not begun to load also reports that it is
  // not loading.
  bool loaded = run_main_loop_until([view] {
    const char* uri = webkit_web_view_get_uri(view);
    return !webkit_web_view_is_loading(view) && uri && std::string_view(uri) == "velmo://localhost/index.html";
  });
  if (!loaded) throw std::runtime_error("the page did not load");
}

TestShell::~TestShell() = default;

CapturedAnswer TestShell::call(const std::string& name, const std::string& json_body, const std::string& window) {
  auto out = std::make_shared<CapturedAnswer>();
  CommandRequest request;
  request.name = name;
  request.body = JsonBody{json_body};
  request.window = window;
  request.answer = std::make_shared<CapturingAnswer>(out);
  shell().run_command(std::move(request));
  // The result of the wait is not used: after a time-out the caller sees Kind::None. An answer
  // that comes later still writes to a live object, since CapturingAnswer shares ownership of it.
  run_main_loop_until([&] { return out->kind != CapturedAnswer::Kind::None; });
  return *out;
}

}  // namespace velmo::testing
