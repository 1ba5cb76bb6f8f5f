/*
 * Gives tests temporary folders, small file helpers, a way to run a program and collect its
 * output, and an HTTP server run by node as a child process. The folder and file helpers serve the
 * rest: run_program feeds its input from a file in a TempDir, and HttpPeer writes its routes to
 * one. Both kinds of child talk over pipes, so which ends are closed, and when, decides whether
 * either side sees the end of its input.
 */
#include "lib/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace velmo::testing {

TempDir::TempDir() {
  std::string base = std::filesystem::temp_directory_path().string() + "/velmo-test-XXXXXX";
  // mkdtemp replaces the X's in place, so `base` holds the folder's real name afterwards.
  if (!mkdtemp(base.data())) throw std::runtime_error("mkdtemp failed");
  // Resolves symbolic links, so that `path_` also holds when the system's temporary folder is
  // itself a link. The buffer comes from malloc, hence the free.
  char* real = realpath(base.c_str(), nullptr);
  path_ = real;
  std::free(real);
}

TempDir::~TempDir() {
  remove_tree(path_);
}

std::string TempDir::operator/(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void write_file(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + path);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void make_dirs(const std::string& path) {
  std::filesystem::create_directories(path);
}

void make_link(const std::string& target, const std::string& link) {
  if (symlink(target.c_str(), link.c_str()) != 0) throw std::runtime_error("cannot link " + link);
}

ProgramRun run_program(const std::vector<std::string>& argv, std::string_view input) {
  // The input goes through a file, so that writing it never waits on the
  // program reading it.
  TempDir dir;
  std::string input_path = dir / "input";
  write_file(input_path, input);
  int out[2];
  // Close-on-exec keeps the child from inheriting either end; the copy that dup2 makes as its
  // standard output stays open.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // As long as this process held the write end, the read loop below would never see the end of the
  // output.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    throw std::runtime_error("cannot start " + argv[0]);
  }
  ProgramRun run;
  char buf[65536];
  // The output is drained before waitpid: a program blocked on a full pipe would not exit.
  for (;;) {
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.out.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A program ended by a signal has no exit code and is reported as -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

bool exists(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself, so a dangling link counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

void remove_tree(const std::string& path) {
  std::error_code ec;
  // Folders a test made unreadable must be opened again to be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Links are left out because chmod follows them and could change a folder outside the tree.
    // The mode is set before increment() steps into the folder.
    if (it->is_directory(ec) && !it->is_symlink(ec)) chmod(it->path().c_str(), 0700);
  }
  chmod(path.c_str(), 0700);
  std::filesystem::remove_all(path, ec);
}

HttpPeer::HttpPeer(const std::string& script, const std::string& routes_json, const std::string& dir, bool tls)
    : dir_(dir), tls_(tls) {
  std::string routes = dir + "/routes.json";
  write_file(routes, routes_json);
  int to_child[2], from_child[2];
  if (pipe(to_child) != 0 || pipe(from_child) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  // These pipes are inherited. A child that kept the write end of its own input would never see
  // that input end.
  posix_spawn_file_actions_addclose(&actions, to_child[1]);
  posix_spawn_file_actions_addclose(&actions, from_child[0]);
  std::vector<std::string> args = {"node", script, routes};
  if (tls) {
    args.push_back("--tls");
    args.push_back(dir);
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int err = posix_spawnp(&pid, "node", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(to_child[0]);
  close(from_child[1]);
  in_ = to_child[1];
  out_ = from_child[0];
  if (err != 0) throw std::runtime_error("cannot start node");
  pid_ = pid;
  // The first line the peer prints is its port number. It is dropped from `lines_` afterwards, so
  // reports() returns later lines only.
  if (!read_line(30000)) throw std::runtime_error("the peer did not start");
  port_ = std::stoi(lines_.back());
  lines_.clear();
}

HttpPeer::~HttpPeer() {
  // No signal is sent: closing the peer's input comes first, and waitpid then blocks until the
  // peer ends by itself.
  if (in_ >= 0) close(in_);
  if (pid_ > 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (out_ >= 0) close(out_);
}

std::string HttpPeer::url(std::string_view path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

// Text after a newline stays in `pending_` for the next call: "a\nb" yields "a" and keeps "b". The
// wait applies to each poll, so a line that arrives in pieces can take longer in total.
bool HttpPeer::read_line(int wait_ms) {
  for (;;) {
    if (auto nl = pending_.find('\n'); nl != std::string::npos) {
      lines_.push_back(pending_.substr(0, nl));
      pending_.erase(0, nl + 1);
      return true;
    }
    pollfd p{out_, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0) return false;
    char buf[4096];
    ssize_t n = read(out_, buf, sizeof buf);
    if (n <= 0) return false;
    pending_.append(buf, static_cast<std::size_t>(n));
  }
}

std::vector<std::string> HttpPeer::reports(std::size_t at_least, int wait_ms) {
  while (lines_.size() < at_least && read_line(wait_ms)) {
  }
  // Takes what has already arrived, without waiting. The result holds all lines since the start,
  // including those an earlier call returned.
  while (read_line(0)) {
  }
  return lines_;
}

}  // namespace velmo::testing
