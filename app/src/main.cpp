// The editor's process: entry and start-up.
//
// `run` assembles the window shell in a fixed order (plugins, the managed
// terminal state, the menu slots, the command handler), builds the generated
// context on a thread of its own with an 8 MiB stack, builds the application
// and runs the GTK main loop. A failure on the way is fatal: one line on the
// standard error stream and no window.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <variant>

#include "context.h"
#include "glyve-utils/src/heap.hpp"
#include "lib/app_menu.h"
#include "lib/dispatch.h"
#include "menu_bar.h"
#include "pdf/pdf_commands.h"
#include "shell.h"
#include "terminal/terminal.h"

#ifdef VELMO_SANITIZED
// GTK, WebKit and fontconfig keep allocations for the process's life, which
// LeakSanitizer would report at exit; the other sanitizers stay on.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

namespace velmo {
namespace {

constexpr std::size_t CONTEXT_STACK = 8 * 1024 * 1024;

using ContextSlot = std::variant<std::monostate, AppContext, std::string>;

struct ContextJob {
  ContextSlot result;
};

void* build_context(void* data) {
  // Linux keeps at most 15 bytes of a thread's name.
  pthread_setname_np(pthread_self(), "gen-context");
  generate_context_thunk(&static_cast<ContextJob*>(data)->result, &embedded_assets());
  return nullptr;
}

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(1);
}

AppContext context_on_big_stack() {
  pthread_attr_t attr;
  pthread_t thread;
  ContextJob job;
  if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, CONTEXT_STACK) != 0 ||
      pthread_create(&thread, &attr, build_context, &job) != 0) {
    fatal("unable to create thread with 8MiB stack");
  }
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
  if (auto* error = std::get_if<std::string>(&job.result)) fatal(*error);
  if (!std::holds_alternative<AppContext>(job.result)) fatal("the generated context failed during its creation");
  return std::get<AppContext>(std::move(job.result));
}

[[noreturn]] void run(int argc, char** argv) {
  ShellBuilder builder;
  builder.plugin(dialog_plugin()).plugin(http_fetch_plugin()).plugin(opener_plugin());
  auto terminal = std::make_unique<Terminal>();
  Terminal& shells = *terminal;
  builder.manage(std::move(terminal));
  builder.menu_builder(install_app_menu).menu_event_handler(forward_menu_event);
  builder.command_handler(invoke_dispatch);

  ShellOptions options = shell_options_from(argc, argv);
  // Under automation a test may name the program that opens printed files.
  const char* test_opener = std::getenv("VELMO_TEST_OPENER");
  install_pdf_commands(options.automation && test_opener ? test_opener : "");

  AppContext context = context_on_big_stack();
  auto built = builder.build(std::move(context), std::move(options));
  if (auto* error = std::get_if<std::string>(&built)) fatal("building the application failed: " + *error);
  std::unique_ptr<ShellApp> app = std::move(std::get<std::unique_ptr<ShellApp>>(built));
  int status = app->run();
  // Closing the window never leaves shells behind.
  shells.hang_up_all();
  // Threads of the runtime may still be at work: leave without running
  // destructors behind their backs.
  std::fflush(stdout);
  std::_Exit(status);
}

// A closed standard stream would hand its number to the next file opened,
// and a later write meant for the terminal would land in that file.
void ensure_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

}  // namespace
}  // namespace velmo

int main(int argc, char** argv) {
  glyve::retain_freed_heap();
  velmo::ensure_standard_streams();
  signal(SIGPIPE, SIG_IGN);
  velmo::run(argc, argv);
}
