// The pseudo-terminal layer under the terminal sessions: opening a PTY,
// starting a shell on its slave side, the child's signals and reaping.
//
// Every descriptor opened here is close-on-exec, so no other child of the
// application ever holds a side of a PTY: a leaked slave would keep a
// finished shell's reader from seeing its end. Error texts are
// "{operation}: {system error}" unless noted.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace velmo {

// An owned file descriptor, closed on destruction.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept;
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset();

 private:
  int fd_ = -1;
};

struct PtyPair {
  Fd master;
  Fd slave;  // held until the shell has started
  std::string slave_path;
};

// A PTY of rows × cols cells (each raised to at least 1), pixel size 0 × 0.
std::variant<PtyPair, std::string> open_pty(std::uint16_t rows, std::uint16_t cols);
// Error text, or nothing.
std::optional<std::string> resize_pty(int master, std::uint16_t rows, std::uint16_t cols);
// A close-on-exec duplicate of `fd` (the reader's and the writer's sides of
// the master), or an error text naming `what`.
std::variant<Fd, std::string> duplicate_fd(int fd, const char* what);

struct ShellCommand {
  std::string program;
  std::vector<std::string> environment;  // "NAME=value" entries, complete
  std::optional<std::string> cwd;        // none: the user's home folder
};

// The shell's program: $SHELL when set, valid UTF-8 and not empty, else "/bin/sh".
std::string chosen_shell();
// The application's environment with TERM=xterm-256color.
std::vector<std::string> shell_environment();
// $HOME, the user database's home folder, or "/".
std::string shell_home_folder();

// A started child process. Signals go to the shell's pid only; its own
// children are reached through the hang-up of the terminal.
class ChildProcess {
 public:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  pid_t pid() const { return pid_; }
  // True once the process has ended; never reaps it.
  bool has_ended() const;
  // SIGHUP, then up to five checks 50 ms apart, then SIGKILL.
  void kill();
  // Blocks until the process has ended and reaps it.
  void wait();

 private:
  pid_t pid_;
};

// Starts `command` as the session leader on the PTY whose slave is at
// `slave_path`: the slave is its standard input, output and error and its
// controlling terminal. A shell given as a path that cannot run is answered
// "Unable to spawn {} because it does not exist", "… because it is a
// directory" or "… because it is not executable".
std::variant<ChildProcess, std::string> spawn_on_pty(const ShellCommand& command, const std::string& slave_path);

}  // namespace velmo
