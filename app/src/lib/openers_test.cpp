/*
 * Exercises the folder and editor openers against small shell scripts inside a temporary folder.
 * Each script leaves a record of its arguments beside itself, so a test learns both whether a
 * program started and what it was given. The launcher search is steered through PATH and the
 * working folder, which belong to the whole process, so the fixture saves them before each test
 * and restores them after it. The last test goes through the command dispatcher instead and
 * therefore meets the real launcher folders.
 */
#include "openers.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "lib/test_support.h"
#include "platform/headless/headless_platform.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A fresh folder with fake launchers; PATH and the working folder are put
// back afterwards.
class OpenersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = tmp_.path();
    const char* path = std::getenv("PATH");
    // An unset PATH is kept apart from an empty one, so that TearDown can unset it again.
    saved_path_ = path ? std::optional<std::string>(path) : std::nullopt;
    saved_cwd_ = fs::current_path();
    fs::create_directories(root_ / "folder");
  }
  void TearDown() override {
    if (saved_path_) {
      setenv("PATH", saved_path_->c_str(), 1);
    } else {
      unsetenv("PATH");
    }
    fs::current_path(saved_cwd_);
  }

  // A shell script that records its arguments in `{name}.ran`, then runs `tail`.
  std::string script(const fs::path& at, const std::string& tail = "exit 0", fs::perms perms = fs::perms::owner_all) {
    // The script calls mv by its full path because some tests point PATH at folders that don't
    // hold it. The record is written before `tail` runs, so it exists even when `tail` fails,
    // kills the shell or sleeps.
    fs::create_directories(at.parent_path());
    // The record appears whole (written aside, then renamed), so a reader never sees it half-written.
    std::ofstream(at) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << at.string() << ".ran.part' && /bin/mv '" << at.string()
                      << ".ran.part' '" << at.string() << ".ran'\n"
                      << tail << "\n";
    // The stream above is a temporary, closed at the end of its statement. That matters because
    // Linux refuses to execute a file that is still open for writing.
    fs::permissions(at, perms);
    return at.string();
  }
  bool ran(const std::string& program) const { return fs::exists(program + ".ran"); }
  // One argument per line, from the latest run only, as each run replaces the record; empty when
  // there is no record.
  std::string arguments_of(const std::string& program) const {
    std::ifstream in(program + ".ran");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The code editor is not awaited: give it a moment to write its record.
  bool eventually_ran(const std::string& program) const {
    // Up to 1000 waits of 10 ms, about ten seconds, ending as soon as the record appears.
    for (int i = 0; i < 1000 && !ran(program); ++i) std::this_thread::sleep_for(10ms);
    return ran(program);
  }
  std::string folder() const { return (root_ / "folder").string(); }

  testing::TempDir tmp_;
  fs::path root_;
  std::optional<std::string> saved_path_;
  fs::path saved_cwd_;
};

TEST_F(OpenersTest, RefusesAnythingButAnExistingAbsoluteFolderAndStartsNothing) {
  std::string opener = script(root_ / "opener");
  std::string editor = script(root_ / "editors" / "code");
  std::ofstream(root_ / "file.md") << "x";
  ExternalOpeners openers(opener, {(root_ / "editors").string()});
  // From here the relative "folder" does exist, so its refusal shows that the path must be
  // absolute.
  fs::current_path(root_);
  for (std::string path : {std::string(), std::string("folder"), (root_ / "missing").string(), (root_ / "file.md").string()}) {
    std::string expected = path + ": not an existing absolute folder";
    EXPECT_EQ(openers.open_in_file_manager(path), expected);
    EXPECT_EQ(openers.open_in_code_editor(path), expected);
  }
  // The editor is not awaited, so one started by mistake needs a moment before its missing record
  // means anything.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(ran(opener));
  EXPECT_FALSE(ran(editor));
}

TEST_F(OpenersTest, OpensAFolderOrALinkToOneWithThePathAsTheOnlyArgument) {
  std::string opener = script(root_ / "opener");
  fs::create_directory_symlink(folder(), root_ / "link");
  ExternalOpeners openers(opener, {});
  EXPECT_EQ(openers.open_in_file_manager(folder()), std::nullopt);
  EXPECT_EQ(arguments_of(opener), folder() + "\n");
  std::string link = (root_ / "link").string();
  EXPECT_EQ(openers.open_in_file_manager(link), std::nullopt);
  // The link is handed over as written, not resolved to its target.
  EXPECT_EQ(arguments_of(opener), link + "\n");
}

TEST_F(OpenersTest, ReportsAFailingOpenerWithItsCommandLineAndStatus) {
  struct Case {
    const char* tail;
    const char* status;
  };
  // `$$` is the script's own process id, so the second case ends by a signal and has no exit
  // status.
  const Case cases[] = {{"exit 3", "exit status: 3"}, {"kill -9 $$", "signal: 9"}};
  for (const Case& c : cases) {
    std::string opener = script(root_ / "opener", c.tail);
    ExternalOpeners openers(opener, {});
    EXPECT_EQ(openers.open_in_file_manager(folder()),
              folder() + ": Launcher \"" + opener + "\" \"" + folder() + "\" failed with " + c.status);
  }
}

TEST_F(OpenersTest, StartsTheOpenerWithDefaultSignalHandling) {
  // The application ignores SIGPIPE; its children must not inherit that.
  std::string opener = script(root_ / "opener", "grep SigIgn /proc/$$/status > '" + (root_ / "sigign").string() + "'");
  auto previous = signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(ExternalOpeners(opener, {}).open_in_file_manager(folder()), std::nullopt);
  signal(SIGPIPE, previous);
  std::ifstream in(root_ / "sigign");
  std::string label, mask;
  in >> label >> mask;
  ASSERT_EQ(label, "SigIgn:");
  // Signal n is bit n-1 of the hexadecimal mask: SIGPIPE is 13 on Linux, so an ignored one would
  // show as 0x1000.
  EXPECT_EQ((std::stoull(mask, nullptr, 16) >> (SIGPIPE - 1)) & 1, 0u) << mask;
}

TEST_F(OpenersTest, ReportsAnOpenerThatCannotStart) {
  ExternalOpeners openers((root_ / "no-opener").string(), {});
  EXPECT_EQ(openers.open_in_file_manager(folder()), folder() + ": No such file or directory");
}

TEST_F(OpenersTest, LeavesAnOpenerThatRunsOnAfterItsWait) {
  std::string opener = script(root_ / "opener", "sleep 2");
  ExternalOpeners openers(opener, {}, 100ms);
  // The script sleeps twenty times longer than the 100 ms wait; still running counts as success.
  EXPECT_EQ(openers.open_in_file_manager(folder()), std::nullopt);
  EXPECT_TRUE(eventually_ran(opener));
}

TEST_F(OpenersTest, PrefersCodiumInOneFolderAndTheFixedFoldersToPath) {
  script(root_ / "both" / "codium");
  script(root_ / "both" / "code");
  script(root_ / "fixed" / "code");
  script(root_ / "on-path" / "codium");
  setenv("PATH", (root_ / "on-path").c_str(), 1);

  EXPECT_EQ(ExternalOpeners("", {(root_ / "both").string()}).code_editor_name(), "codium");
  ExternalOpeners fixed("", {(root_ / "missing").string(), (root_ / "fixed").string()});
  // Folder order outranks name order: "code" in a fixed folder wins over "codium" on PATH, and the
  // missing folder is passed over.
  EXPECT_EQ(fixed.find_code_editor(), (root_ / "fixed" / "code").string());
  EXPECT_EQ(fixed.code_editor_name(), "code");
}

TEST_F(OpenersTest, FindsCodeOnPathAndStartsIt) {
  std::string code = script(root_ / "bin" / "code");
  setenv("PATH", ("/nonexistent:" + (root_ / "bin").string()).c_str(), 1);
  ExternalOpeners openers("", {(root_ / "missing").string()});
  EXPECT_EQ(openers.code_editor_name(), "code");
  EXPECT_EQ(openers.open_in_code_editor(folder()), std::nullopt);
  ASSERT_TRUE(eventually_ran(code));
  EXPECT_EQ(arguments_of(code), folder() + "\n");
}

TEST_F(OpenersTest, PassesOverWhatIsNotAnExecutableFileInAnAbsoluteFolder) {
  // A non-executable "codium", a folder named "codium", and a "code" in the
  // working folder reached only through an empty PATH entry.
  script(root_ / "plain" / "codium", "exit 0", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_directories(root_ / "dir" / "codium");
  std::string in_cwd = script(root_ / "cwd" / "code");
  script(root_ / "cwd" / "bin" / "codium");
  fs::current_path(root_ / "cwd");
  // Entries in order: empty, the non-executable file, the folder, a relative "bin" that does hold
  // an executable "codium" under the working folder, and /bin, where neither name is expected.
  setenv("PATH", (":" + (root_ / "plain").string() + ":" + (root_ / "dir").string() + ":bin:/bin").c_str(), 1);

  ExternalOpeners openers("", {});
  EXPECT_EQ(openers.find_code_editor(), std::nullopt);
  EXPECT_EQ(openers.code_editor_name(), std::nullopt);
  EXPECT_EQ(openers.open_in_code_editor(folder()), "codium/code not found");
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(ran(in_cwd));
}

TEST_F(OpenersTest, SearchesOnlyTheFixedFoldersWithoutPath) {
  script(root_ / "fixed" / "codium");
  unsetenv("PATH");
  EXPECT_EQ(ExternalOpeners("", {(root_ / "fixed").string()}).code_editor_name(), "codium");
  EXPECT_EQ(ExternalOpeners("", {}).code_editor_name(), std::nullopt);
}

TEST_F(OpenersTest, CommandRowsAnswerThroughTheDispatcher) {
  for (const char* fixed : CODE_EDITOR_FOLDERS) {
    for (const char* name : {"/codium", "/code"}) {
      // Fixed folders are searched before PATH, so an installed editor would change the answers
      // expected below.
      if (fs::exists(std::string(fixed) + name)) GTEST_SKIP() << "a code editor is installed in " << fixed;
    }
  }
  HeadlessPlatform platform;
  auto out = platform.run("open_in_file_manager", R"({"path":"notes"})");
  EXPECT_EQ(out.kind, CommandOutcome::Kind::Error);
  EXPECT_EQ(out.text, "notes: not an existing absolute folder");
  EXPECT_EQ(platform.run("open_in_code_editor", R"({"path":""})").text, ": not an existing absolute folder");

  setenv("PATH", (root_ / "empty").c_str(), 1);
  EXPECT_EQ(platform.run("code_editor_name", "{}").text, "null");
  EXPECT_EQ(platform.run("open_in_code_editor", "{\"path\":\"" + folder() + "\"}").text, "codium/code not found");
  script(root_ / "bin" / "code");
  // The same platform object now finds the launcher, which shows that no earlier result is kept.
  setenv("PATH", (root_ / "bin").c_str(), 1);
  EXPECT_EQ(platform.run("code_editor_name", "{}").text, R"("code")");
}

}  // namespace
}  // namespace velmo
