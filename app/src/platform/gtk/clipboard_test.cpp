// The clipboard commands on the desktop's real selections, checked against
// xclip, another client of the same X server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "gtk_test_support.h"
#include "shell_internal.h"

// Handed to posix_spawnp so that xclip inherits the test's environment, including the DISPLAY that
// names the X server.
extern char** environ;

namespace velmo {
namespace {

// xclip as a child process: stdin from a file, stdout and stderr to another.
class Xclip {
 public:
  Xclip(std::vector<std::string> args, const std::string& input = "") {
    static int counter = 0;
    // The process id separates test programs running side by side, and the counter separates
    // objects within one: in process 41 the second object uses xclip-41-2.in and xclip-41-2.out.
    std::string base = testing::test_root() + "/xclip-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    in_ = base + ".in";
    out_ = base + ".out";
    // The temporary stream closes at the end of this statement, so the input is on disk before the
    // child opens it.
    std::ofstream(in_, std::ios::binary) << input;
    args.insert(args.begin(), "xclip");
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here until the spawn.
    // That is why the program name is inserted first.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in_.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Has to follow the opening of descriptor 1. With both streams in one file, output() finds the
    // "Waiting" notice that wait_until_serving looks for.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    int rc = posix_spawnp(&pid_, "xclip", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so strerror gets rc and not errno.
    EXPECT_EQ(rc, 0) << "xclip: " << std::strerror(rc);
  }
  ~Xclip() {
    // exited() collects a child that has already ended, so no signal goes to a process id that is
    // no longer ours.
    if (pid_ > 0 && !exited()) kill(pid_, SIGTERM);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }

  bool exited() {
    if (done_) return true;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs and its id once it has ended. That
    // success also reaps the child and cannot be repeated, so done_ remembers it.
    done_ = waitpid(pid_, &status, WNOHANG) == pid_;
    return done_;
  }
  std::string output() const {
    std::ifstream in(out_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Runs our main loop (which may have to serve the selection) until it ends.
  std::string wait() {
    EXPECT_TRUE(testing::run_main_loop_until([this] { return exited(); })) << "xclip did not end";
    return output();
  }
  // Waits until xclip, serving a selection in the foreground, owns it.
  void wait_until_serving() {
    EXPECT_TRUE(testing::run_main_loop_until([this] { return output().find("Waiting") != std::string::npos; }));
  }

 private:
  pid_t pid_ = -1;
  bool done_ = false;
  std::string in_;
  std::string out_;
};

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override { shell_ = std::make_unique<testing::TestShell>(); }
  std::string call(const std::string& name, const std::string& body = "{}") {
    testing::CapturedAnswer answer = shell_->call(name, body);
    EXPECT_NE(answer.kind, testing::CapturedAnswer::Kind::None) << name << " was not answered";
    EXPECT_NE(answer.kind, testing::CapturedAnswer::Kind::Error) << name << ": " << answer.text;
    return answer.text;
  }
  std::unique_ptr<testing::TestShell> shell_;
};

TEST_F(ClipboardTest, SetTextIsWhatOtherProgramsPaste) {
  EXPECT_EQ(call("clipboard_set", R"({"text":"abc"})"), "null");
  EXPECT_EQ(Xclip({"-o", "-selection", "clipboard"}).wait(), "abc");
  EXPECT_EQ(call("primary_set", R"({"text":"p"})"), "null");
  EXPECT_EQ(Xclip({"-o", "-selection", "primary"}).wait(), "p");
  // Each selection kept its own text.
  EXPECT_EQ(Xclip({"-o", "-selection", "clipboard"}).wait(), "abc");
  EXPECT_EQ(call("clipboard_get"), R"("abc")");
  EXPECT_EQ(call("primary_get"), R"("p")");
}

TEST_F(ClipboardTest, GetTextReadsWhatOtherProgramsCopied) {
  {
    // -quiet keeps xclip in the foreground, so pid_ remains the process that owns the selection,
    // and -loops 1 makes it end after serving one paste.
    Xclip owner({"-selection", "clipboard", "-quiet", "-loops", "1"}, "from xclip ✓");
    owner.wait_until_serving();
    EXPECT_EQ(call("clipboard_get"), R"("from xclip ✓")");
  }
  {
    Xclip owner({"-selection", "primary", "-quiet", "-loops", "1"}, "selected");
    owner.wait_until_serving();
    EXPECT_EQ(call("primary_get"), R"("selected")");
  }
}

TEST_F(ClipboardTest, AnImageOnlyClipboardReadsAsEmptyText) {
  std::string png = testing::test_root() + "/pixel.png";
  {
    GdkPixbuf* pixel = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 1, 1);
    gdk_pixbuf_fill(pixel, 0xff0000ff);
    ASSERT_TRUE(gdk_pixbuf_save(pixel, png.c_str(), "png", nullptr, nullptr));
    g_object_unref(pixel);
  }
  // Only image/png is offered, so the text request yields null, which request_text turns into an
  // empty string. Without -loops xclip keeps serving until the destructor stops it.
  Xclip owner({"-selection", "clipboard", "-t", "image/png", "-i", png, "-quiet"});
  owner.wait_until_serving();
  EXPECT_EQ(call("clipboard_get"), R"("")");
}

}  // namespace
}  // namespace velmo
