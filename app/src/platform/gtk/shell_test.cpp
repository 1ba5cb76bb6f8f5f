// The shell on a real display: its own Xvfb, a small page with the real
// bridge, and a command handler that counts what reaches it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "../../../context/test_table.h"
#include "shell_internal.h"

#ifdef VELMO_SANITIZED
// GTK, WebKit and fontconfig keep allocations for the process's life, which
// LeakSanitizer would report at exit; the other sanitizers stay on.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

namespace velmo {
namespace {

namespace fs = std::filesystem;

// Runs real shells inside the test process, on a private X server with a temporary home, and turns
// the GTK main loop by hand from the test thread. The environment prepares the display and
// directories before the first test; `start` then builds a shell over a small asset table and
// waits for the page's title to become "ready". `page_eval` runs script in the page and spins the
// loop until the result is back, so asynchronous steps read as plain calls. `calls_` counts the
// commands the handler accepted, which is how the refusal tests show that nothing ran.
class Display : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string display;
    // An empty string means a failed start, so up to three servers are tried before the run is
    // given up.
    for (int attempt = 0; attempt < 3 && display.empty(); ++attempt) display = start_xvfb();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    root_ = fs::temp_directory_path() / ("velmo-shell-test-" + std::to_string(getpid()));
    fs::create_directories(root_ / "home");
    // These must be in place before the first shell is built, because GTK reads the display and
    // backend settings when it opens its display.
    setenv("DISPLAY", display.c_str(), 1);
    setenv("HOME", (root_ / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GDK_BACKEND", "x11", 1);
    // Names a socket inside the test's own directory that nothing here creates, so the tests do
    // not reach the session bus of the user running them.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (root_ / "no-bus").string()).c_str(), 1);
  }
  void TearDown() override {
    // `pid_` stays -1 until a server has started, and `kill` with -1 would signal every process
    // the user may signal. The wait reaps the child.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(root_);
  }
  static fs::path root() { return root_; }

 private:
  // Xvfb picks a free display and writes its number to fd 3 (-displayfd).
  std::string start_xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      // If the pipe's write end already is descriptor 3, `dup2` would do nothing and the `close`
      // would then shut the one descriptor Xvfb needs.
      if (fds[1] != 3) {
        dup2(fds[1], 3);
        close(fds[1]);
      }
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr);
      // Reached only when Xvfb could not be executed. `_exit` skips the exit handlers and buffered
      // output that the fork copied from the test process.
      _exit(127);
    }
    // The parent must drop its copy of the write end, or the read below would never see end of
    // file when Xvfb dies early.
    close(fds[1]);
    std::string number;
    char c;
    // Reads byte by byte up to the newline, since the server keeps running and end of file may not
    // come: "99\n" gives "99" and the display ":99". End of file before any digit leaves the
    // number empty, which counts as a failed start.
    for (;;) {
      ssize_t n = read(fds[0], &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty()) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
      return {};
    }
    pid_ = pid;
    return ":" + number;
  }

 private:
  pid_t pid_ = -1;
  static inline fs::path root_;
};

// The initialiser registers the environment before `main` runs, and googletest takes ownership of
// the object, so it is not deleted here.
const auto* const display_environment = ::testing::AddGlobalTestEnvironment(new Display);

// A file that cannot be opened gives an empty string, not an error; a wrong bridge path therefore
// shows up later as a page that never gets ready.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Turns the main loop without blocking, so the deadline is checked even when no event arrives, and
// sleeps briefly when there was nothing to dispatch. The condition may itself call `page_eval`,
// which spins the same loop inside this one; the outer deadline is then looked at only between
// those calls.
bool spin_until(const std::function<bool()>& done, int timeout_ms = 15000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Runs an async function body in the page; its result as JSON text, or
// "error: ..." when it threw.
std::string page_eval(WebKitWebView* view, const std::string& body) {
  // The result passes through `JSON.stringify`, so a string comes back with its quotes: 'ran' is
  // compared as "\"ran\"", while the number 1 is plain "1". A caught exception is returned as bare
  // text, which keeps it distinct from a string result.
  std::string wrapped = "try { return JSON.stringify(await (async () => {" + body +
                        "})()); } catch (e) { return 'error: ' + String(e); }";
  struct Out {
    bool done = false;
    std::string text;
  } out;
  // The null world name selects the page's own script world, where the glue put `window.b` and
  // `window.got`. WebKit waits for the promise before it calls back.
  webkit_web_view_call_async_javascript_function(
      view, wrapped.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* v, GAsyncResult* result, gpointer data) {
        auto* o = static_cast<Out*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(v), result, &error);
        if (value) {
          char* s = jsc_value_to_string(value);
          o->text = s ? s : "";
          g_free(s);
          g_object_unref(value);
        } else {
          o->text = std::string("script failed: ") + (error ? error->message : "?");
          if (error) g_error_free(error);
        }
        o->done = true;
      },
      &out);
  EXPECT_TRUE(spin_until([&] { return out.done; })) << body;
  return out.text;
}

// The title is null until the view has one, hence the test before the comparison.
bool title_is(WebKitWebView* view, const char* title) {
  const char* t = webkit_web_view_get_title(view);
  return t && std::string_view(t) == title;
}

// The script is a file of its own because the default policy, `script-src 'self'`, blocks inline
// script.
const char* const PAGE = "<!doctype html><title>loading</title><script type=\"module\" src=\"/t.js\"></script>";
// The title changes only after the `listen` call has been answered, so "ready" shows that the
// module loaded, that a command made the round trip and that "menu" has a listener.
const char* const GLUE =
    "import * as b from '/bridge.js';\n"
    "window.b = b; window.got = [];\n"
    "b.listen('menu', (p) => window.got.push(p)).then(() => { document.title = 'ready'; });\n";

// Holds one shell per test. The asset table is declared before the application and so outlives it,
// also when `TearDown` has not reset the application first.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls_ = 0;
    table_ = std::make_unique<testing::TestTable>(std::initializer_list<std::pair<std::string, std::string>>{
        {"/index.html", PAGE},
        {"/t.js", GLUE},
        {"/bridge.js", read_file(VELMO_BRIDGE_JS)},
    });
  }

  // Overrides the program name and the single-instance option whatever the caller passed; the
  // remaining options and the policy are the caller's to vary.
  Shell& start(ShellOptions options = {},
               std::string policy = "default-src 'self'; script-src 'self'; connect-src 'self' ipc:") {
    options.program = "shell_test";
    options.single_instance = false;
    AppContext context = generate_context(table_->table().description);
    context.settings.security.policy = std::move(policy);
    ShellBuilder builder;
    builder.plugin(dialog_plugin());
    builder.command_handler([this](Platform&, CommandRequest request) {
      // Returning false reports an unknown command. It comes before the count, so "nope" leaves
      // `calls_` unchanged.
      if (request.name == "nope") return false;
      ++calls_;
      request.answer->json("\"ran\"");
      return true;
    });
    auto built = builder.build(std::move(context), std::move(options));
    // Records the build's error text; the `std::get` below then throws, which ends the test.
    if (auto* error = std::get_if<std::string>(&built)) ADD_FAILURE() << *error;
    app_ = std::move(std::get<std::unique_ptr<ShellApp>>(built));
    Shell& shell = *app_->shell();
    // Without this wait a test's script could run before `window.b` exists.
    EXPECT_TRUE(spin_until([&] { return title_is(shell.view(), "ready"); })) << "the page did not start";
    return shell;
  }

  void TearDown() override {
    app_.reset();
    // Runs what the destroyed shell left queued in the main loop, so that it does not spill into
    // the next test; it gives up after two seconds.
    spin_until([] { return !g_main_context_pending(nullptr); }, 2000);
  }

  std::unique_ptr<testing::TestTable> table_;
  std::unique_ptr<ShellApp> app_;
  std::atomic<int> calls_{0};
};

TEST_F(ShellTest, WindowStartsTitledVelmoAndKeepsItsMinimumSize) {
  Shell& shell = start();
  GtkWindow* window = shell.window();
  EXPECT_STREQ(gtk_window_get_title(window), "velmo");
  int w = 0, h = 0;
  gtk_window_get_default_size(window, &w, &h);
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(h, 760);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window)));
  EXPECT_NE(gtk_window_get_icon(window), nullptr);
  // Asks for less than the minimum and expects 640 x 480 back. The resize takes effect through the
  // main loop, so the size is polled.
  gtk_window_resize(window, 300, 200);
  EXPECT_TRUE(spin_until([&] {
    gtk_window_get_size(window, &w, &h);
    return w == 640 && h == 480;
  })) << w << " x " << h;
}

TEST_F(ShellTest, ViewDrawsWithoutCompositingOnlyWhereNoGpuIsReachable) {
  bool render_node = false;
  // A missing directory gives null and leaves `render_node` false, the same result as a directory
  // without a render node.
  if (GDir* dir = g_dir_open("/dev/dri", 0, nullptr)) {
    while (const char* name = g_dir_read_name(dir)) render_node = render_node || g_str_has_prefix(name, "renderD");
    g_dir_close(dir);
  }
  // The default is read from a fresh settings object because it depends on the WebKitGTK in use.
  WebKitSettings* defaults = webkit_settings_new();
  const WebKitHardwareAccelerationPolicy default_policy = webkit_settings_get_hardware_acceleration_policy(defaults);
  g_object_unref(defaults);
  Shell& shell = start();
  EXPECT_EQ(webkit_settings_get_hardware_acceleration_policy(webkit_web_view_get_settings(shell.view())),
            render_node ? default_policy : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

TEST_F(ShellTest, PageCommandsReachTheHandler) {
  Shell& shell = start();
  EXPECT_EQ(page_eval(shell.view(), "return await b.invoke('list_dir', {path: '/'});"), "\"ran\"");
  EXPECT_EQ(page_eval(shell.view(), "return await b.invoke('nope');"), "error: Command nope not found");
  EXPECT_EQ(page_eval(shell.view(), "return await b.app_version();"), "\"0.6.0\"");
  // Shell operations pass the permission gate first: an unknown key is refused.
  EXPECT_EQ(page_eval(shell.view(), "return await b.invoke('plugin:window|fly');"),
            "error: plugin:window|fly not allowed");
  // Only `list_dir` counts. The handler would have counted any name but "nope", so 1 also shows
  // that the version call and the refused window call never got to it.
  EXPECT_EQ(calls_, 1);
}

TEST_F(ShellTest, PagesCarryThePolicyAndScriptsDoNot) {
  Shell& shell = start();
  // Fetching "/" gives the index page, whose response carries the policy exactly as `start` passed
  // it.
  EXPECT_EQ(page_eval(shell.view(),
                      "const r = await fetch('/'); return [r.headers.get('content-type'), "
                      "r.headers.get('content-security-policy')];"),
            "[\"text/html\",\"default-src 'self'; script-src 'self'; connect-src 'self' ipc:\"]");
  EXPECT_EQ(page_eval(shell.view(),
                      "const r = await fetch('/t.js'); return [r.headers.get('content-type'), "
                      "r.headers.get('content-security-policy')];"),
            "[\"text/javascript\",null]");
}

TEST_F(ShellTest, SecondWebViewOfTheContextIsRefused) {
  Shell& shell = start();
  // An offscreen window gives the second view a parent without putting another window on the
  // display.
  GtkWidget* offscreen = gtk_offscreen_window_new();
  auto* other = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.web_context(), nullptr));
  gtk_container_add(GTK_CONTAINER(offscreen), GTK_WIDGET(other));
  gtk_widget_show_all(offscreen);
  // Loads the very page the main view shows, in the same context, so the address cannot tell the
  // two apart: the refusal has to rest on which view is asking.
  webkit_web_view_load_uri(other, "velmo://localhost/index.html");
  // Its listen call is refused, so the glue never reaches "ready".
  ASSERT_TRUE(spin_until([&] { return title_is(other, "loading"); }));
  std::string answer = page_eval(other, "return await window.b.invoke('list_dir', {path: '/'});");
  EXPECT_TRUE(answer.starts_with("error: ")) << answer;
  // The error's wording is left open above; the count is what proves that the command did not run.
  EXPECT_EQ(calls_, 0);
  gtk_widget_destroy(offscreen);
}

TEST_F(ShellTest, MainViewOnAnotherPageIsRefused) {
  Shell& shell = start();
  // The main view itself now shows a foreign document, so here the view is right and the page is
  // wrong.
  webkit_web_view_load_html(shell.view(), "<title>elsewhere</title>", "data:text/html,x");
  ASSERT_TRUE(spin_until([&] { return title_is(shell.view(), "elsewhere"); }));
  // A POST with `text/plain` needs no CORS preflight, so the request itself can go out. The status
  // is a number and reads as 403 without quotes; a fetch that WebKit blocks throws and gives the
  // "error: " form instead.
  std::string answer = page_eval(shell.view(),
                                 "const r = await fetch('ipc://localhost/list_dir', {method: 'POST', body: '{}', "
                                 "headers: {'Content-Type': 'text/plain'}}); return r.status;");
  EXPECT_TRUE(answer == "403" || answer.starts_with("error: ")) << answer;
  EXPECT_EQ(calls_, 0);
}

// The view shows our page, but the request comes from a document of another
// origin inside it: the Origin header tells them apart.
TEST_F(ShellTest, FrameOfAnotherOriginIsRefused) {
  // Replaces the default policy, which the `srcdoc` frame would inherit and which would block its
  // inline script before it could send anything.
  Shell& shell = start({}, "");
  // A sandbox with `allow-scripts` but not `allow-same-origin` gives the frame an opaque origin.
  // The frame posts its status as a string, so the expected values carry quotes, unlike the bare
  // number in the test above.
  std::string answer = page_eval(shell.view(), R"js(
    const frame = document.createElement('iframe');
    frame.sandbox = 'allow-scripts';
    frame.srcdoc = "<script>fetch('ipc://localhost/list_dir', {method: 'POST', body: '{}', " +
      "headers: {'Content-Type': 'text/plain'}}).then((r) => String(r.status), () => 'failed')" +
      ".then((s) => parent.postMessage(s, '*'));<\/script>";
    return await new Promise((resolve) => {
      addEventListener('message', (e) => resolve(e.data));
      document.body.appendChild(frame);
    });)js");
  EXPECT_TRUE(answer == "\"403\"" || answer == "\"failed\"") << answer;
  EXPECT_EQ(calls_, 0);
}

TEST_F(ShellTest, EventFromAWorkerReachesTheListener) {
  Shell& shell = start();
  Platform& platform = shell.platform();
  // The thread is joined before the loop turns again, so `emit` has to queue its work and return;
  // if it waited for the main thread, this line would hang.
  std::thread([&platform] { platform.emit("menu", "\"new\""); }).join();
  std::string got;
  EXPECT_TRUE(spin_until([&] {
    got = page_eval(shell.view(), "return window.got;");
    return got != "[]";
  }));
  EXPECT_EQ(got, "[\"new\"]");
  // Without a listener the event goes nowhere.
  platform.emit("term-data", "{}");
  EXPECT_EQ(page_eval(shell.view(), "return window.got;"), "[\"new\"]");
}

TEST_F(ShellTest, PacedEventCarriesItsPayloadWholeAndIsDeliveredOnceThePageSettles) {
  Shell& shell = start();
  // The listener returns a promise that stays open until `window.release` is called, which lets
  // the test decide when the page has finished with the event.
  page_eval(shell.view(),
            "b.listen('term-data', (p) => { window.paced = p; return new Promise((r) => (window.release = r)); })"
            ".then(() => (window.listening = true)); return 1;");
  // The subscription must be in place first: an event without a listener is dropped and reported
  // as delivered at once, which would break the zero check below.
  ASSERT_TRUE(spin_until([&] { return page_eval(shell.view(), "return window.listening === true;") == "true"; }));
  std::atomic<int> delivered{0};
  Platform& platform = shell.platform();
  // Quotes, a backslash, a line separator and non-ASCII text: the payload
  // must reach the page as the same JSON value.
  const std::string payload = R"({"id":2,"data":"w6k=","text":"a\"b\\c\u2028é"})";
  std::thread([&] { platform.emit_paced("term-data", payload, [&] { ++delivered; }); }).join();
  ASSERT_TRUE(spin_until([&] { return page_eval(shell.view(), "return window.paced != null;") == "true"; }));
  EXPECT_EQ(page_eval(shell.view(), "return window.paced;"),
            R"({"id":2,"data":"w6k=","text":"a\"b\\c)" "\u2028" R"(é"})");
  // The condition is never true on purpose: the loop runs for 200 ms to give an early delivery the
  // chance to show itself.
  spin_until([] { return false; }, 200);
  EXPECT_EQ(delivered, 0) << "delivered before the page's promise settled";
  page_eval(shell.view(), "window.release(); return 1;");
  EXPECT_TRUE(spin_until([&] { return delivered == 1; }));
}

TEST_F(ShellTest, ScriptedDialogAnswersAndLogs) {
  fs::path answers = Display::root() / "dialogs.txt";
  fs::remove(answers.string() + ".log");
  // One JSON answer per line, used in order: the open dialog takes the path and the question takes
  // `true`.
  std::ofstream(answers) << "\"/chosen/notes.md\"\ntrue\n";
  ShellOptions options;
  options.automation = true;
  options.test_dialogs = answers.string();
  Shell& shell = start(options);
  EXPECT_EQ(page_eval(shell.view(),
                      "return await b.dialog_open({title: 'Velmo', filters: [{name: 'Markdown', extensions: ['md']}]});"),
            "\"/chosen/notes.md\"");
  EXPECT_EQ(page_eval(shell.view(), "return await b.dialog_ask('Discard?', {title: 'Velmo', kind: 'warning'});"),
            "true");
  // The third dialog finds no line left in the script, and the page gets null.
  EXPECT_EQ(page_eval(shell.view(), "return await b.dialog_save({});"), "null");
  std::ifstream log(answers.string() + ".log");
  std::string first, second;
  std::getline(log, first);
  std::getline(log, second);
  EXPECT_NE(first.find("\"dialog\":\"open\""), std::string::npos) << first;
  EXPECT_NE(first.find("\"title\":\"Velmo\""), std::string::npos) << first;
  EXPECT_NE(second.find("\"kind\":\"warning\""), std::string::npos) << second;
  EXPECT_NE(second.find("\"text\":\"Discard?\""), std::string::npos) << second;
}

TEST_F(ShellTest, CloseRequestWaitsForThePage) {
  Shell& shell = start();
  // The page refuses the first close request and lets later ones pass, so one subscription covers
  // both outcomes.
  page_eval(shell.view(),
            "window.asked = 0; await b.on_close_requested((e) => { window.asked++; if (window.asked === 1) "
            "e.preventDefault(); }); return 1;");
  gtk_window_close(shell.window());
  // Waits until the page has been asked; looking at the window earlier would prove nothing, as the
  // request is still on its way.
  ASSERT_TRUE(spin_until([&] { return page_eval(shell.view(), "return window.asked;") == "1"; }));
  EXPECT_NE(shell.window(), nullptr);
  gtk_window_close(shell.window());
  // `window()` turns null when the window is destroyed, which is the sign that the second request
  // went through.
  EXPECT_TRUE(spin_until([&] { return shell.window() == nullptr; }));
}

// The glue subscribes to "menu" but not to the close request, so there is no page decision to wait
// for.
TEST_F(ShellTest, CloseWithoutASubscriberClosesAtOnce) {
  Shell& shell = start();
  gtk_window_close(shell.window());
  EXPECT_TRUE(spin_until([&] { return shell.window() == nullptr; }));
}

TEST(UriList, LocalPathsOnly) {
  // Of the four lines the comment and the https address are dropped, the CRLF endings are removed
  // and `%20` is decoded to a space.
  EXPECT_EQ(paths_from_uri_list("file:///tmp/a.md\r\n# comment\r\nhttps://example.org/x\r\nfile:///tmp/b%20c.md\r\n"),
            (std::vector<std::string>{"/tmp/a.md", "/tmp/b c.md"}));
  EXPECT_TRUE(paths_from_uri_list("").empty());
}

}  // namespace
}  // namespace velmo
