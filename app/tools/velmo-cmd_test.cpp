// The driver as a reviewer runs it: a child process, its stdout and exit code.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <thread>

#include "lib/test_support.h"

extern char** environ;

namespace velmo {
namespace {

using testing::exists;
using testing::make_dirs;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

struct Result {
  std::string out;
  int exit_code = -1;  // -1: killed by a signal
};

class Child {
 public:
  Child(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      if (!env.count(entry.substr(0, entry.find('=')))) env_text.push_back(entry);
    }
    for (const auto& [k, v] : env) env_text.push_back(k + "=" + v);
    std::vector<char*> argv{const_cast<char*>(VELMO_CMD_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      execve(VELMO_CMD_PATH, argv.data(), envp.data());
      _exit(127);
    }
    close(fds[1]);
    out_ = fds[0];
  }

  void kill_now() { ::kill(pid_, SIGKILL); }

  Result wait() {
    Result r;
    char buf[65536];
    ssize_t n;
    while ((n = read(out_, buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
    close(out_);
    int status = 0;
    waitpid(pid_, &status, 0);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
  }

 private:
  pid_t pid_;
  int out_;
};

Result velmo_cmd(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {}) {
  return Child(args, env).wait();
}

TEST(VelmoCmd, AnswersAsTheDriverTableShows) {
  TempDir t;
  std::string d = t / "D";
  for (const char* folder : {"B", "a", ".git"}) make_dirs(d + "/" + folder);
  std::string c_text = "\xEF\xBB\xBFtext x\r\n";
  write_file(d + "/c.md", c_text);
  write_file(d + "/A.md", "A\n");
  write_file(d + "/image.png", "");
  write_file(d + "/md", "");
  write_file(t / "F", "raw body");

  struct Case {
    std::vector<std::string> args;
    std::string out;
    int exit_code;
  } cases[] = {
      {{"list_dir", R"({"path":")" + d + R"("})"},
       R"([{"name":"a","path":")" + d + R"(/a","is_dir":true},{"name":"B","path":")" + d +
           R"(/B","is_dir":true},{"name":"A.md","path":")" + d + R"(/A.md","is_dir":false},{"name":"c.md","path":")" +
           d + R"(/c.md","is_dir":false}])",
       0},
      {{"read_text_file", R"({"path":")" + d + R"(/c.md"})"}, "\"" "\xEF\xBB\xBF" "text x\\r\\n\"", 0},
      {{"read_text_file", R"({"path":"notes.md"})"}, R"("notes.md: path not allowed")", 1},
      {{"read_text_file", "{}"},
       R"("invalid args `path` for command `read_text_file`: command read_text_file missing required key path")", 1},
      {{"read_text_file", R"({"path":5})"},
       R"("invalid args `path` for command `read_text_file`: type must be string, but is number")", 1},
      {{"--body-file", t / "F", "list_dir"},
       R"("invalid args `path` for command `list_dir`: command list_dir expected a value for key path but the IPC call used a bytes payload")",
       1},
      {{"Read_text_file"}, R"("Command Read_text_file not found")", 1},
      {{"search_folder", R"({"root":")" + d + R"(","query":"x","caseSensitive":false})"},
       R"({"hits":[{"path":")" + d + R"(/c.md","name":"c.md","line":1,"text":")" "\xEF\xBB\xBF" R"(text x"}],"truncated":false})",
       0},
      {{"search_folder", R"({"root":")" + d + R"(","query":"","caseSensitive":true})"}, R"("Invalid search text")", 1},
      {{"export_pdf", R"({"path":")" + d + R"(/a.pdf","markdown":"","options":{}})"},
       R"("export_pdf: not available yet")", 1},
      {{"--arg", "--verbose", "--arg", d + "/A.md", "initial_file"}, "\"" + d + "/A.md\"", 0},
      {{"initial_file"}, "null", 0},
  };
  for (const Case& c : cases) {
    Result r = velmo_cmd(c.args);
    EXPECT_EQ(r.out, c.out + "\n") << c.args[0];
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args[0];
  }
}

TEST(VelmoCmd, RawBytesGoToOutOrStdout) {
  TempDir t;
  std::string png("\x89PNG\r\n\0\n", 8);
  write_file(t / "p.png", png);
  std::string arg = R"({"path":")" + t / "p.png" + R"("})";
  Result r = velmo_cmd({"read_image_file", arg});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, png);
  r = velmo_cmd({"--out", t / "copy", "read_image_file", arg});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(read_file(t / "copy"), png);
}

TEST(VelmoCmd, UsageErrorsExitTwo) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {}, {"--nope", "list_dir"}, {"list_dir", "{}", "extra"}, {"--arg"}, {"--header", "novalue", "x"}}) {
    Result r = velmo_cmd(args);
    EXPECT_EQ(r.exit_code, 2) << (args.empty() ? "(none)" : args[0]);
    EXPECT_EQ(r.out, "");
  }
}

// delete_file hands the file to the freedesktop Trash: it must land in
// $XDG_DATA_HOME/Trash with a .trashinfo naming where it came from.
TEST(VelmoCmd, DeleteFileMovesToTheTrash) {
  TempDir t;
  make_dirs(t / "home");
  make_dirs(t / "data");
  make_dirs(t / "docs");
  write_file(t / "docs/note.md", "keep me");
  std::map<std::string, std::string> env{
      {"HOME", t / "home"}, {"XDG_DATA_HOME", t / "data"}, {"GIO_USE_VFS", "local"}};
  Result r = velmo_cmd({"delete_file", R"({"path":")" + t / "docs/note.md" + R"("})"}, env);
  ASSERT_EQ(r.out, "null\n");
  EXPECT_FALSE(exists(t / "docs/note.md"));
  EXPECT_EQ(read_file(t / "data/Trash/files/note.md"), "keep me");
  std::string info = read_file(t / "data/Trash/info/note.md.trashinfo");
  EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + t / "docs/note.md" + "\n", 0), 0u) << info;
  EXPECT_NE(info.find("\nDeletionDate="), std::string::npos);

  r = velmo_cmd({"delete_file", R"({"path":")" + t / "docs/note.md" + R"("})"}, env);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out.rfind("\"" + t / "docs/note.md: ", 0), 0u) << r.out;
  r = velmo_cmd({"delete_file", R"({"path":")" + t / "docs/a.pdf" + R"("})"}, env);
  EXPECT_EQ(r.out, "\"" + t / "docs/a.pdf: path not allowed\"\n");
}

// A save killed at any moment leaves the old text or the new one, whole.
TEST(VelmoCmd, KilledSavesLeaveOldOrNewText) {
  TempDir t;
  std::string path = t / "doc.md";
  auto text_for = [](int i) {
    std::string s = "version " + std::to_string(i) + "\n";
    s.append(100'000, static_cast<char>('a' + i % 26));
    return s;
  };
  auto save_args = [&](const std::string& text) {
    return std::vector<std::string>{"write_text_file", R"({"path":")" + path + R"(","content":")" +
                                                           text.substr(0, text.size() - 100'001) + "\\n" +
                                                           text.substr(text.size() - 100'000) + R"("})"};
  };
  std::string current = text_for(0);
  write_file(path, current);

  // How long one whole save takes here sets the range of the kill moments.
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(velmo_cmd(save_args(current)).out, "null\n");
  auto full = (std::chrono::steady_clock::now() - start) / 3;
  std::mt19937 rng(7);
  std::uniform_int_distribution<long> moment(0, std::chrono::duration_cast<std::chrono::microseconds>(full).count() * 6 / 5);

  int old_kept = 0, new_written = 0;
  for (int i = 1; i <= 200; ++i) {
    std::string next = text_for(i);
    Child child(save_args(next), {});
    std::this_thread::sleep_for(std::chrono::microseconds(moment(rng)));
    child.kill_now();
    child.wait();
    std::string now = read_file(path);
    if (now == next) {
      ++new_written;
      current = next;
    } else {
      ASSERT_EQ(now, current) << "save " << i << " left neither the old nor the new text";
      ++old_kept;
    }
  }
  RecordProperty("old_kept", old_kept);
  RecordProperty("new_written", new_written);
  std::printf("killed saves: %d kept the old text, %d had written the new one\n", old_kept, new_written);
}

}  // namespace
}  // namespace velmo
