/*
 * Starts desktop programs for a path: the system opener, or a code editor looked up in a list of
 * folders and then in PATH. A request checks its path, starts the program with `spawn` and gives
 * the child to `reap_in_background`, so no child is left as a zombie. The opener is watched for a
 * limited time to catch an early failure; the editor is not waited for. Errors travel as an
 * optional string in which no value means success, and the `cmd_` functions turn that into the
 * answer of the call.
 */
#include "openers.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "child_spawn.h"
#include "command.h"
#include "json_out.h"

// Handed to `posix_spawn`, so children get this process's environment.
extern char** environ;

namespace velmo {
namespace {

enum class Streams { Inherit, Null };

// Either `pid` is a child that must be reaped and `error` is 0, or `pid` is -1 and nothing was
// started.
struct Spawned {
  pid_t pid = -1;
  int error = 0;  // errno of a failed start
};

// `program` must be a path, as PATH is not searched here. No shell is involved, so an argument
// with blanks or quotes reaches the child as one argument.
Spawned spawn(const std::string& program, const std::vector<std::string>& args, Streams streams) {
  // Holds pointers into `program` and `args`, which outlive the call; `posix_spawn` does not write
  // to the strings, which is what makes the `const_cast` acceptable.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (streams == Streams::Null) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawnattr_t attr;
  init_child_spawnattr(attr);

  pid_t pid = 0;
  // The error number is the return value itself; `errno` is not the place to read it.
  int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return {-1, rc};
  return {pid, 0};
}

// Waits for the child on a thread of its own, so that an unfinished child is
// still reaped after the caller has stopped waiting.
struct ChildWait {
  // Guards the fields below, which the reaping thread writes and a caller may be reading.
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  bool known = false;  // false: the status could not be had (already reaped)
  int status = 0;
};

// Call it once per child: after the wait has succeeded the system may give the number to another
// process. The thread holds its own share of the state, so the caller may drop the result at any
// time.
std::shared_ptr<ChildWait> reap_in_background(pid_t pid) {
  auto wait = std::make_shared<ChildWait>();
  std::thread([pid, wait] {
    int status = 0;
    pid_t got;
    do {
      // A signal can interrupt the wait before the child has ended, so `EINTR` tries again; any
      // other failure leaves `known` false.
      got = waitpid(pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    std::lock_guard lock(wait->mutex);
    wait->done = true;
    wait->known = got == pid;
    wait->status = status;
    wait->cv.notify_all();
  }).detach();
  return wait;
}

// For messages only: quotes inside an argument are not escaped, so the line is not meant for a
// shell.
std::string quoted_command_line(const std::string& program, const std::vector<std::string>& args) {
  std::string line = "\"" + program + "\"";
  for (const std::string& arg : args) line += " \"" + arg + "\"";
  return line;
}

// Expects the status of a child that has ended: an exit with 3 gives "exit status: 3", a kill by
// signal 9 gives "signal: 9".
std::string describe_status(int status) {
  if (WIFSIGNALED(status)) return "signal: " + std::to_string(WTERMSIG(status));
  return "exit status: " + std::to_string(WEXITSTATUS(status));
}

std::optional<std::string> check_folder(const std::string& path) {
  struct stat st {};
  // `stat` follows symbolic links, so a link to a folder is accepted.
  if (path.empty() || path[0] != '/' || stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return path + ": not an existing absolute folder";
  }
  return std::nullopt;
}

bool is_executable_file(const std::string& path) {
  struct stat st {};
  // The regular-file test is needed because a folder named "code" usually passes `X_OK` too, where
  // it means permission to search.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string join(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace

ExternalOpeners::ExternalOpeners()
    : ExternalOpeners(SYSTEM_OPENER, {std::begin(CODE_EDITOR_FOLDERS), std::end(CODE_EDITOR_FOLDERS)}) {}

ExternalOpeners::ExternalOpeners(std::string file_manager, std::vector<std::string> editor_folders,
                                 std::chrono::milliseconds opener_wait)
    : file_manager_(std::move(file_manager)),
      editor_folders_(std::move(editor_folders)),
      opener_wait_(opener_wait) {}

std::optional<std::string> ExternalOpeners::open_in_file_manager(const std::string& path) const {
  if (auto error = check_folder(path)) return error;
  return run_opener(path);
}

std::optional<std::string> ExternalOpeners::open_with_default_application(const std::string& path) const {
  // Only the form of the path is checked; whether it exists is left to the opener to report.
  if (path.empty() || path[0] != '/') return path + ": " + std::strerror(EINVAL);
  return run_opener(path);
}

std::optional<std::string> ExternalOpeners::run_opener(const std::string& path) const {
  // The callers guarantee a leading "/", so the path cannot pass for an
  // option; xdg-open itself refuses "--".
  std::vector<std::string> args{path};
  Spawned started = spawn(file_manager_, args, Streams::Null);
  if (started.error != 0) return path + ": " + std::strerror(started.error);

  auto wait = reap_in_background(started.pid);
  std::unique_lock lock(wait->mutex);
  // The predicate covers a child that ended before this wait began, whose notification is already
  // past. Running out of time counts as success: the opener is still running and its thread reaps
  // it later.
  if (!wait->cv.wait_for(lock, opener_wait_, [&] { return wait->done; })) return std::nullopt;
  // An unknown status also counts as success. `WIFEXITED` comes first because the exit code has
  // meaning only for a child that exited by itself.
  bool succeeded = !wait->known || (WIFEXITED(wait->status) && WEXITSTATUS(wait->status) == 0);
  if (succeeded) return std::nullopt;
  return path + ": Launcher " + quoted_command_line(file_manager_, args) + " failed with " +
         describe_status(wait->status);
}

std::optional<std::string> ExternalOpeners::open_in_code_editor(const std::string& path) const {
  if (auto error = check_folder(path)) return error;
  std::optional<std::string> launcher = find_code_editor();
  if (!launcher) return std::string("codium/code not found");
  Spawned started = spawn(*launcher, {path}, Streams::Inherit);
  if (started.error != 0) return *launcher + ": " + std::strerror(started.error);
  // The result is dropped, so only a failure to start reaches the user, not the editor's later
  // exit status.
  reap_in_background(started.pid);
  return std::nullopt;
}

std::optional<std::string> ExternalOpeners::code_editor_name() const {
  std::optional<std::string> launcher = find_code_editor();
  if (!launcher) return std::nullopt;
  std::string name = launcher->substr(launcher->rfind('/') + 1);
  // "/usr/bin/codium" gives "codium". Without a dot `find` returns `npos`, and the whole name is
  // kept.
  return name.substr(0, name.find('.'));
}

std::optional<std::string> ExternalOpeners::find_code_editor() const {
  // The configured folders come before PATH, and the folder outranks the name: "code" in an
  // earlier folder wins over "codium" in a later one.
  std::vector<std::string> folders = editor_folders_;
  if (const char* path_var = std::getenv("PATH")) {
    std::string_view rest = path_var;
    while (true) {
      size_t colon = rest.find(':');
      std::string_view entry = rest.substr(0, colon);
      // Empty and relative entries are skipped, so "/a::b:/c" adds only "/a" and "/c".
      if (!entry.empty() && entry[0] == '/') folders.emplace_back(entry);
      // Must come before the next line: `npos + 1` wraps to 0, which would remove nothing and
      // repeat the last entry for ever.
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const std::string& folder : folders) {
    for (const char* name : {"codium", "code"}) {
      std::string candidate = join(folder, name);
      if (is_executable_file(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

void cmd_open_in_file_manager(CommandCall& call) {
  if (auto error = ExternalOpeners().open_in_file_manager(call.args.text("path"))) {
    // The return after this keeps the call to a single answer.
    call.answer_error(std::move(*error));
    return;
  }
  call.answer_null();
}

void cmd_open_in_code_editor(CommandCall& call) {
  if (auto error = ExternalOpeners().open_in_code_editor(call.args.text("path"))) {
    call.answer_error(std::move(*error));
    return;
  }
  call.answer_null();
}

void cmd_code_editor_name(CommandCall& call) {
  std::optional<std::string> name = ExternalOpeners().code_editor_name();
  if (!name) {
    // Finding no editor is a normal result here, answered with null rather than an error.
    call.answer_null();
    return;
  }
  call.answer_json(json_string(*name));
}

}  // namespace velmo
