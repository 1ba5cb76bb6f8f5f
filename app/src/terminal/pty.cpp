/*
 * Opens pseudo-terminals and starts a shell on them, with failures returned as text. open_pty()
 * yields both ends and the slave's path, and spawn_on_pty() opens that path again inside the
 * child, where it becomes the controlling terminal. chosen_shell(), shell_environment() and
 * shell_home_folder() supply values for such a command. A started ChildProcess is ended with
 * kill() and reaped by wait(), in that order, because its pid stays reserved only until it is
 * reaped.
 */
#include "pty.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "lib/child_spawn.h"
#include "lib/platform.h"
#include "lib/text.h"

extern char** environ;

namespace velmo {

namespace {

std::string system_error(std::string_view operation, int error) {
  std::string out(operation);
  out += ": ";
  out += std::strerror(error);
  return out;
}

bool valid_utf8(std::string_view text) {
  auto* p = reinterpret_cast<const unsigned char*>(text.data());
  auto* end = p + text.size();
  while (p < end) {
    std::size_t n = utf8_sequence_length(p, end);
    if (n == 0) return false;
    p += n;
  }
  return true;
}

winsize window_size(std::uint16_t rows, std::uint16_t cols) {
  winsize size{};
  // A size of zero becomes one, so 0 rows by 80 columns is set as 1 by 80.
  size.ws_row = rows ? rows : 1;
  size.ws_col = cols ? cols : 1;
  return size;
}

// The three texts of a shell path that cannot run, from the file's own
// state: a mode check, so that root (who may execute anything with one
// execute bit) is told the same as anyone else.
std::optional<std::string> unrunnable(const std::string& program) {
  struct stat st{};
  std::string prefix = "Unable to spawn " + program + " because it ";
  if (stat(program.c_str(), &st) != 0) return prefix + "does not exist";
  // Tested before the mode, since directories usually carry execute bits: 0755 & 0111 is not zero
  // and would pass the next check.
  if (S_ISDIR(st.st_mode)) return prefix + "is a directory";
  if ((st.st_mode & 0111) == 0 || access(program.c_str(), X_OK) != 0) return prefix + "is not executable";
  return std::nullopt;
}

}  // namespace

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

void Fd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::variant<PtyPair, std::string> open_pty(std::uint16_t rows, std::uint16_t cols) {
  // O_NOCTTY keeps the terminal from becoming this process's own controlling terminal, and
  // O_CLOEXEC keeps it out of programs started later.
  Fd master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master) return system_error("posix_openpt", errno);
  if (grantpt(master.get()) != 0) return system_error("grantpt", errno);
  if (unlockpt(master.get()) != 0) return system_error("unlockpt", errno);
  char name[128];
  if (int rc = ptsname_r(master.get(), name, sizeof name); rc != 0) return system_error("ptsname_r", rc);
  Fd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!slave) return system_error(name, errno);
  // Set before a child exists, so the shell finds the right size from its start.
  winsize size = window_size(rows, cols);
  if (ioctl(master.get(), TIOCSWINSZ, &size) != 0) return system_error("TIOCSWINSZ", errno);
  return PtyPair{std::move(master), std::move(slave), name};
}

std::optional<std::string> resize_pty(int master, std::uint16_t rows, std::uint16_t cols) {
  winsize size = window_size(rows, cols);
  if (ioctl(master, TIOCSWINSZ, &size) != 0) return system_error("TIOCSWINSZ", errno);
  return std::nullopt;
}

std::variant<Fd, std::string> duplicate_fd(int fd, const char* what) {
  Fd copy(fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (!copy) return system_error(what, errno);
  return copy;
}

std::string chosen_shell() {
  const char* shell = std::getenv("SHELL");
  if (shell && shell[0] != '\0' && valid_utf8(shell)) return shell;
  return "/bin/sh";
}

std::vector<std::string> shell_environment() {
  std::vector<std::string> env;
  // Drops an inherited TERM so that the list holds just the one added below. The "=" is part of
  // the comparison, so names such as TERMINFO are kept.
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, "TERM=", 5) != 0) env.emplace_back(*e);
  env.emplace_back("TERM=xterm-256color");
  return env;
}

std::string shell_home_folder() {
  if (auto home = home_folder()) return *home;
  return "/";
}

bool ChildProcess::has_ended() const {
  siginfo_t info{};
  // WNOWAIT leaves the child to the reaper: only wait() reaps.
  if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;
  // With WNOHANG a running child also gives success, but leaves si_pid at zero.
  return info.si_pid != 0;
}

void ChildProcess::kill() {
  ::kill(pid_, SIGHUP);
  // Checks at once and then after about 50, 100, 150 and 200 ms, and turns to SIGKILL only if the
  // child is still running at the last check.
  for (int check = 0; check < 5; ++check) {
    if (check > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (has_ended()) return;
  }
  ::kill(pid_, SIGKILL);
}

void ChildProcess::wait() {
  int status = 0;
  // Retries only when a signal interrupts the call; any other failure ends the loop, and the exit
  // status is discarded.
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

std::variant<ChildProcess, std::string> spawn_on_pty(const ShellCommand& command, const std::string& slave_path) {
  // A name without a slash, such as "sh", is looked up in PATH by posix_spawnp, so only a path is
  // checked beforehand.
  bool by_path = command.program.find('/') != std::string::npos;
  if (by_path)
    if (auto reason = unrunnable(command.program)) return *reason;

  // Everything the child needs is built before the spawn.
  std::vector<char*> argv{const_cast<char*>(command.program.c_str()), nullptr};
  std::vector<char*> envp;
  envp.reserve(command.environment.size() + 1);
  for (const std::string& entry : command.environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  std::string folder = command.cwd ? *command.cwd : shell_home_folder();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Opened after setsid and without O_NOCTTY, the slave becomes the new
  // session's controlling terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, slave_path.c_str(), O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attr;
  init_child_spawnattr(attr, POSIX_SPAWN_SETSID);

  pid_t pid = 0;
  int rc = by_path ? posix_spawn(&pid, command.program.c_str(), &actions, &attr, argv.data(), envp.data())
                   : posix_spawnp(&pid, command.program.c_str(), &actions, &attr, argv.data(), envp.data());
  // Both are released before `rc` is checked, so the failure path frees them as well.
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return system_error("posix_spawn " + command.program, rc);
  return ChildProcess(pid);
}

}  // namespace velmo
