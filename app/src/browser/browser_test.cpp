/*
 * Runs the browser commands on a headless platform whose fake views log each call as a line of
 * text, then compares answers, logs and emitted events with exact strings. The later tests take
 * downloads from start to finish with real files under a temporary cache folder. There the save
 * dialog's answers are scripted in advance, and the result arrives from another thread, so a test
 * settles the pane before it checks.
 */
#include "browser/browser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "browser/downloads.h"
#include "lib/test_support.h"
#include "platform/headless/headless_platform.h"

namespace velmo::browser_test {

using Kind = CommandOutcome::Kind;
using testing::TempDir;

// A platform whose events are kept, and which can wait for one.
struct Pane {
  HeadlessPlatform platform;
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::string> events;  // "name payload"

  // The sink is called from the test's thread and from a download's own thread, so the list is
  // only touched under the mutex. Each event wakes `settle`.
  Pane() {
    platform.set_event_sink([this](std::string_view event, const std::string& payload) {
      std::lock_guard lock(mutex);
      events.push_back(std::string(event) + " " + payload);
      arrived.notify_all();
    });
  }
  // A JSON answer is returned as it stands, so a null answer reads "null" and a string keeps its
  // quotes. Any other outcome gets the "error: " prefix.
  std::string run(const char* name, const char* body) {
    auto out = platform.run(name, body);
    return (out.kind == Kind::Json ? "" : "error: ") + out.text;
  }
  // Emptying the list on each read means that a check sees only what happened since the one
  // before.
  std::vector<std::string> take_events() {
    std::lock_guard lock(mutex);
    return std::exchange(events, {});
  }
  FakeChildViews& views() { return platform.fake_views(); }
  // Runs the dialog's posted answer, then waits for the download's thread.
  std::vector<std::string> settle(std::size_t expected_events) {
    // Must come before the wait: the download's thread is blocked until the dialog's answer has
    // been delivered.
    platform.run_posted();
    std::unique_lock lock(mutex);
    // The condition is tested before sleeping, so events that came earlier count too. After five
    // seconds the wait gives up and the caller's comparison fails on what is there.
    arrived.wait_for(lock, std::chrono::seconds(5), [&] { return events.size() >= expected_events; });
    // A thread that reports nothing still finishes its clean-up: give it a moment.
    if (expected_events == 0) arrived.wait_for(lock, std::chrono::milliseconds(200));
    return std::exchange(events, {});
  }
};

std::string normalized(std::string_view text) {
  auto result = normalize_browser_address(text);
  if (auto* error = std::get_if<std::string>(&result)) return "error: " + *error;
  return std::get<BrowserAddress>(result).href;
}

TEST(BrowserAddress, Normalisation) {
  struct Case {
    const char* input;
    const char* expected;
  } cases[] = {
      {"  example.org  ", "https://example.org/"},
      {"\u3000example.org/a b\u00a0", "https://example.org/a%20b"},
      {"example.org:8080", "https://example.org:8080/"},
      {"HTTP://Example.ORG", "http://example.org/"},
      {"   ", "error: empty address"},
      {" ftp://x ", "error: ftp://x: only http and https addresses are allowed"},
      {"file:///etc", "error: file:///etc: only http and https addresses are allowed"},
      {"about:blank", "error: about:blank: invalid port number"},
      {"http://", "error: http://: empty host"},
      {"mailto:a@b.c", "https://mailto:a@b.c/"},
      {"mailto:x", "error: mailto:x: invalid port number"},
  };
  for (const Case& c : cases) EXPECT_EQ(normalized(c.input), c.expected) << c.input;
}

// Pins the order of the checks as well as the answers: `browser_go` complains about an empty
// address before it notices that no pane is open, and `browser_show` refuses ftp before creating
// anything.
TEST(BrowserCommands, WithoutAPane) {
  Pane pane;
  struct Case {
    const char* name;
    const char* body;
    const char* expected;
  } cases[] = {
      {"browser_go", R"({"url":""})", "error: empty address"},
      {"browser_go", R"({"url":"example.org"})", "error: browser not open"},
      {"browser_hide", "{}", "null"},
      {"browser_close", "{}", "null"},
      {"browser_bounds", R"({"x":0,"y":0,"width":10,"height":10})", "null"},
      {"browser_nav", R"({"action":"back"})", "null"},
      {"browser_nav", R"({"action":"Back"})", "error: Back: unknown action"},
      {"browser_show", R"({"url":"ftp://x","x":0,"y":0,"width":10,"height":10})",
       "error: ftp://x: only http and https addresses are allowed"},
  };
  for (const Case& c : cases) EXPECT_EQ(pane.run(c.name, c.body), c.expected) << c.name << " " << c.body;
  // None of the commands above may have reached a view, not even those that answered null.
  EXPECT_TRUE(pane.views().calls().empty());
}

TEST(BrowserCommands, ShowCreatesThenOnlyMovesAndShows) {
  Pane pane;
  // The size 0 by -5 is raised to 1 by 1, while the fraction in x and the negative y go through as
  // given.
  EXPECT_EQ(pane.run("browser_show", R"({"url":" example.org ","x":10.5,"y":-3,"width":0,"height":-5})"), "null");
  EXPECT_EQ(pane.views().calls(), (std::vector<std::string>{
                                      "create main browser https://example.org/ 10.5 -3 1 1",
                                      "bounds browser 10.5 -3 1 1",
                                  }));
  // The first load passes through the navigation handler too, so creating the pane already emits
  // its address.
  EXPECT_EQ(pane.take_events(), std::vector<std::string>{R"(browser-url {"url":"https://example.org/"})"});
  pane.views().clear_calls();
  EXPECT_EQ(pane.run("browser_hide", "{}"), "null");
  EXPECT_EQ(pane.run("browser_show", R"({"url":"other.org","x":1,"y":2,"width":300,"height":200})"), "null");
  // The second show named other.org, yet the page is still the first one: an existing pane is only
  // moved and shown.
  EXPECT_EQ(pane.views().view("browser")->url, "https://example.org/");
  EXPECT_TRUE(pane.take_events().empty());

  EXPECT_EQ(pane.run("browser_go", R"({"url":"  example.net/x "})"), R"("https://example.net/x")");
  EXPECT_EQ(pane.run("browser_nav", R"({"action":"forward"})"), "null");
  EXPECT_EQ(pane.run("browser_close", "{}"), "null");
  EXPECT_EQ(pane.run("browser_show", R"({"x":0,"y":0,"width":5,"height":5})"), "null");
  // Closing forgets the page, so a show without an address starts again from the blank one.
  EXPECT_EQ(pane.views().view("browser")->url, "about:blank");
  // Only `browser_go` and the second creation load something here; hiding, showing and the history
  // script add no event.
  EXPECT_EQ(pane.take_events(), (std::vector<std::string>{R"(browser-url {"url":"https://example.net/x"})",
                                                          R"(browser-url {"url":"about:blank"})"}));
  // The log runs from the `clear_calls` above, so it starts with the hide and holds both the reuse
  // of the old pane and the creation of the new one.
  EXPECT_EQ(pane.views().calls(),
            (std::vector<std::string>{"hide browser", "bounds browser 1 2 300 200", "show browser",
                                      "navigate browser https://example.net/x", "evaluate browser history.forward()",
                                      "close browser", "create main browser about:blank 0 0 5 5",
                                      "bounds browser 0 0 5 5"}));
}

TEST(BrowserCommands, NavScripts) {
  Pane pane;
  ASSERT_EQ(pane.run("browser_show", R"({"x":0,"y":0,"width":5,"height":5})"), "null");
  pane.views().clear_calls();
  for (const char* action : {"back", "forward", "reload"})
    EXPECT_EQ(pane.run("browser_nav", (std::string(R"({"action":")") + action + "\"}").c_str()), "null");
  // Unlike an address, an action is not trimmed. The error quotes it with its leading space, hence
  // the two spaces, and no script is logged for it.
  EXPECT_EQ(pane.run("browser_nav", R"({"action":" back"})"), "error:  back: unknown action");
  EXPECT_EQ(pane.views().calls(), (std::vector<std::string>{"evaluate browser history.back()",
                                                            "evaluate browser history.forward()",
                                                            "evaluate browser location.reload()"}));
}

// Each address is loaded through the handler the pane got at creation, and both results are
// checked: whether it may load, and whether an event came out.
TEST(BrowserPane, NavigationRule) {
  Pane pane;
  ASSERT_EQ(pane.run("browser_show", R"({"x":0,"y":0,"width":5,"height":5})"), "null");
  // Drops the event for the blank page loaded at creation, so that the first case starts from an
  // empty list.
  pane.take_events();
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"http://127.0.0.1:8000/a", true},  {"https://example.org/", true},
      {"about:blank", true},              {"about:blank#x", false},
      {"mailto:a@b.c", false},            {"data:text/html,hi", false},
      {"file:///etc/passwd", false},      {"velmo://localhost/index.html", false},
      {"ipc://localhost/list_dir", false}, {"javascript:alert(1)", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pane.views().load_for_testing("browser", c.url), c.allowed) << c.url;
    auto events = pane.take_events();
    if (c.allowed) {
      EXPECT_EQ(events, std::vector<std::string>{std::string(R"(browser-url {"url":")") + c.url + "\"}"}) << c.url;
    } else {
      EXPECT_TRUE(events.empty()) << c.url;
    }
  }
}

TEST(BrowserPane, NewWindowsLoadInThePane) {
  Pane pane;
  ASSERT_EQ(pane.run("browser_show", R"({"x":0,"y":0,"width":5,"height":5})"), "null");
  pane.views().clear_calls();
  pane.views().open_window_for_testing("browser", "example.org/x");
  pane.views().open_window_for_testing("browser", "http://");
  pane.views().open_window_for_testing("browser", "mailto:x");
  EXPECT_EQ(pane.views().calls(), std::vector<std::string>{"navigate browser https://example.org/x"});
  EXPECT_EQ(pane.views().view("browser")->url, "https://example.org/x");
  pane.take_events();
  pane.views().set_title_for_testing("browser", "Page \"A\"");
  // The quotes in the title must come out escaped, or the payload would not be valid JSON.
  EXPECT_EQ(pane.take_events(), std::vector<std::string>{R"(browser-title {"title":"Page \"A\""})"});
}

// Only the last path component counts, control characters are removed, and a name with nothing
// usable left becomes "download". The literal "a\x7f" "b" is split in two because a hex escape
// would otherwise take the b as another digit.
TEST(BrowserDownloads, SanitizedNames) {
  struct Case {
    const char* proposed;
    const char* expected;
  } cases[] = {
      {"a/b/c.txt", "c.txt"}, {"/tmp/x/report.csv", "report.csv"}, {"\x01\x02\x03", "download"},
      {".", "download"},      {"..", "download"},                   {"a/..", "download"},
      {"", "download"},       {"/", "download"},                    {"a\x7f" "b", "ab"},
      {"a\u0085b\tc", "abc"}, {"rép ort.pdf", "rép ort.pdf"},        {"dir/./", "dir"},
      {"x\xff.txt", "x\uFFFD.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(sanitize_download_name(c.proposed), c.expected) << c.proposed;
}

// Repeated slashes, "." and a trailing slash make no difference. A ".." is compared as it is
// written and not resolved, so the second pair differs.
TEST(BrowserDownloads, SamePathComparesComponents) {
  EXPECT_TRUE(same_path("/a/b/c", "/a//b/./c/"));
  EXPECT_FALSE(same_path("/a/b/c", "/a/b/../b/c"));
  EXPECT_FALSE(same_path("/a/b", "a/b"));
}

// The whole life cycle on the fake view, with the cache under a temporary folder.
struct Downloads : ::testing::Test {
  TempDir dir;
  Pane pane;
  std::string cache;

  void SetUp() override {
    // Set before any download starts, so that the held files land in the temporary folder whose
    // path `cache` spells out.
    setenv("XDG_CACHE_HOME", dir.path().c_str(), 1);
    cache = dir.path() + "/org.velmo.Velmo";
    ASSERT_EQ(pane.run("browser_show", R"({"x":0,"y":0,"width":5,"height":5})"), "null");
    pane.take_events();
  }
  // The rename hook belongs to the whole process, so a replacement left in place would carry over
  // into later tests.
  void TearDown() override { set_rename_for_testing(nullptr); }

  // Starts a download and writes its bytes where the handler put it.
  std::string start(const std::string& url, const std::string& proposed, std::string_view bytes = "data") {
    // The third field works both ways: it goes in as the proposed name and comes back as the path
    // the handler chose.
    DownloadEvent event{DownloadEvent::Kind::Started, url, proposed, std::nullopt, false};
    EXPECT_TRUE(pane.views().download_for_testing("browser", event));
    testing::write_file(event.destination, bytes);
    return event.destination;
  }
  // `path` may be empty, since a download that is held is found by its address and not by the path
  // reported at the end.
  void finish(const std::string& url, std::optional<std::string> path, bool succeeded = true) {
    DownloadEvent event{DownloadEvent::Kind::Finished, url, {}, std::move(path), succeeded};
    pane.views().download_for_testing("browser", event);
  }
  // The message is pasted in without escaping, so it only suits texts free of quotes and
  // backslashes.
  static std::string event(const std::string& message, bool error) {
    return std::string(R"(browser-download {"message":")") + message + "\",\"error\":" + (error ? "true" : "false") +
           "}";
  }
};

// The tests of one process share its counter, so the first two folders are
// checked in the first test that downloads.
TEST_F(Downloads, FoldersAndMoves) {
  std::string pid = std::to_string(::getpid());
  // The proposed folder is dropped, leaving two files with the same name. A numbered folder for
  // each download keeps them apart.
  std::string first = start("https://h/1", "/proposed/a/report.csv", "one");
  std::string second = start("https://h/2", "report.csv", "two");
  EXPECT_EQ(first, cache + "/downloads/" + pid + "-0/report.csv");
  EXPECT_EQ(second, cache + "/downloads/" + pid + "-1/report.csv");
  struct stat st {};
  ASSERT_EQ(::stat((cache + "/downloads").c_str(), &st), 0);

  // Renamed, then copied across "volumes".
  testing::make_dirs(dir / "out");
  // The answers are used in order, one for each dialog: one.csv for the first finish and two.csv
  // for the second.
  pane.platform.script_save_dialog_for_testing({dir / "out/one.csv", dir / "out/two.csv"});
  finish("https://h/1", first);
  EXPECT_EQ(pane.settle(1), std::vector<std::string>{event("Saved " + dir / "out/one.csv", false)});
  // From here each rename reports a different file system, which forces the copying path of the
  // move.
  set_rename_for_testing([](const char*, const char*) { return EXDEV; });
  ::chmod(second.c_str(), 0640);
  finish("https://h/2", std::nullopt);
  EXPECT_EQ(pane.settle(1), std::vector<std::string>{event("Saved " + dir / "out/two.csv", false)});
  EXPECT_EQ(testing::read_file(dir / "out/one.csv"), "one");
  EXPECT_EQ(testing::read_file(dir / "out/two.csv"), "two");
  ASSERT_EQ(::stat((dir / "out/two.csv").c_str(), &st), 0);
  // The copy must carry the 0640 set on the source, not the private mode its temporary file was
  // created with.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // No waiting is needed: the folder is removed before the event that `settle` waited for is sent.
  EXPECT_FALSE(testing::exists(cache + "/downloads/" + pid + "-0"));
  EXPECT_FALSE(testing::exists(cache + "/downloads/" + pid + "-1"));
  auto requests = pane.platform.save_requests_for_testing();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].suggested_name, "report.csv");
  EXPECT_FALSE(requests[0].folder);
}

TEST_F(Downloads, CancelOwnPathAndFailure) {
  std::string cancelled = start("https://h/c", "c.txt");
  std::string own = start("https://h/o", "o.txt");
  std::string failed = start("https://h/f", "f.txt");
  // Three downloads but only two answers, because a failed download never opens a dialog. The
  // first answer is a cancel, the second the held file's own path.
  pane.platform.script_save_dialog_for_testing({std::nullopt, own});
  finish("https://h/c", cancelled);
  EXPECT_TRUE(pane.settle(0).empty());
  // Nothing is reported: the folder's removal is the only sign to wait for.
  std::string folder = cancelled.substr(0, cancelled.rfind('/'));
  for (int i = 0; i < 500 && testing::exists(folder); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(testing::exists(folder));
  finish("https://h/o", own);
  EXPECT_EQ(pane.settle(1), std::vector<std::string>{event("Saved " + own, false)});
  // Choosing the path where the file already lies must keep it: the folder is not cleaned up in
  // that case.
  EXPECT_EQ(testing::read_file(own), "data");
  finish("https://h/f", failed, false);
  // A failure is reported on the calling thread, so the event can be read at once without
  // settling.
  EXPECT_EQ(pane.take_events(), std::vector<std::string>{event("Download failed", true)});
  EXPECT_FALSE(testing::exists(failed.substr(0, failed.rfind('/'))));
  // An address that was never started and comes without a path has no file to offer, so it counts
  // as failed. The dialog count below stays at two.
  finish("https://h/never-started", std::nullopt);
  EXPECT_EQ(pane.take_events(), std::vector<std::string>{event("Download failed", true)});
  EXPECT_EQ(pane.platform.save_requests_for_testing().size(), 2u);
}

TEST_F(Downloads, UnheldFilesStayWhereTheyLie) {
  // Started under one address, finished under another: not held.
  std::string file = start("https://h/start", "x.bin");
  std::string folder = file.substr(0, file.rfind('/'));
  pane.platform.script_save_dialog_for_testing({std::nullopt});
  finish("https://h/files/my%20file.txt?x=1", file);
  // The dialog is cancelled, but a file that is not held is left in place and reported as saved
  // where it lies.
  EXPECT_EQ(pane.settle(1), std::vector<std::string>{event("Saved " + file, false)});
  EXPECT_TRUE(testing::exists(file));
  auto requests = pane.platform.save_requests_for_testing();
  ASSERT_EQ(requests.size(), 1u);
  // "%20" is decoded to a space and the query is left out of the name.
  EXPECT_EQ(requests[0].suggested_name, "my file.txt");
  // For a file that is not held, the dialog is asked to open in the folder where the file already
  // is.
  EXPECT_EQ(requests[0].folder, folder);
  // An address without a usable last segment suggests the file's own name.
  finish("https://h/", file);
  pane.settle(1);
  EXPECT_EQ(pane.platform.save_requests_for_testing().back().suggested_name, "x.bin");
}

// A move that fails must not remove the only copy of the download.
TEST_F(Downloads, AFailedMoveKeepsTheFile) {
  std::string file = start("https://h/m", "m.txt", "keep me");
  // The folder "missing" does not exist, so the rename fails, and the copy fails as well because
  // its temporary file would have to be made there.
  std::string destination = dir / "missing/m.txt";
  pane.platform.script_save_dialog_for_testing({destination});
  finish("https://h/m", file);
  EXPECT_EQ(pane.settle(1), std::vector<std::string>{event(
                                destination + ": No such file or directory (the download was kept at " + file + ")",
                                true)});
  EXPECT_EQ(testing::read_file(file), "keep me");
}

// A plain file in place of the cache folder makes creating the subfolder fail. The handler then
// refuses the download and leaves the proposed name as it was.
TEST_F(Downloads, NoCacheFolderCancels) {
  testing::write_file(cache, "a file where the cache folder should be");
  DownloadEvent event{DownloadEvent::Kind::Started, "https://h/z", "z.txt", std::nullopt, false};
  EXPECT_FALSE(pane.views().download_for_testing("browser", event));
  EXPECT_EQ(event.destination, "z.txt");
}

}  // namespace velmo::browser_test
