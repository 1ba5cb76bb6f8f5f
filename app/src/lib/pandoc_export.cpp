#include "lib/pandoc_export.h"

#include <cmark-gfm.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <exception>

#include "lib/assets.h"
#include "lib/child_spawn.h"
#include "lib/document_images.h"
#include "lib/file_io.h"
#include "lib/markdown.h"
#include "lib/path_guard.h"
#include "lib/runtime.h"
#include "lib/text.h"

extern char** environ;

namespace velmo {
namespace {

// pandoc's failure text is kept up to this size; the rest is read and
// dropped, so a pandoc that never stops writing cannot fill the memory.
constexpr std::size_t MAX_STDERR_BYTES = 4 << 20;

bool is_remote_or_data(std::string_view target) {
  std::string lower;
  ascii_lower_into(target.substr(0, 8), lower);
  return lower.starts_with("https://") || lower.starts_with("http://") || lower.starts_with("data:");
}

bool starts_with_separator(std::string_view text) { return !text.empty() && (text[0] == '/' || text[0] == '\\'); }

// Whether the image may be handed to pandoc.
bool image_allowed(std::string_view target, const std::optional<std::string>& folder) {
  if (is_remote_or_data(target)) return true;
  std::string decoded = lossy_utf8(percent_decode(target));
  // pandoc decodes the target once more and reads an absolute result as it
  // stands, so a decoded leading "/" is as absolute as a written one; a NUL
  // would end the path checked here early.
  if (target.find(':') != std::string_view::npos || decoded.find(':') != std::string::npos ||
      starts_with_separator(target) || starts_with_separator(decoded) || decoded.find('\0') != std::string::npos) {
    return false;
  }
  if (!folder) return false;
  std::optional<std::string> resolved = canonical_path(join_path(*folder, decoded));
  if (!resolved) return true;  // missing: pandoc warns and goes on without it
  return lies_inside(*resolved, *folder);
}

std::string pandoc_error(int err) { return "pandoc: " + error_text(err); }

// The child's end of the pipes and the spawn attributes, released whatever
// happens.
struct SpawnSetup {
  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attr{};
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    init_child_spawnattr(attr);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// A write to a pipe whose reader has gone raises SIGPIPE in the writing
// thread, which would end a process that does not ignore it (the driver,
// the tests). Blocked meanwhile, one raised here is taken back before the
// thread's mask is restored; the write itself fails with EPIPE.
class SigpipeBlocked {
 public:
  SigpipeBlocked() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
  }
  ~SigpipeBlocked() {
    sigset_t pending;
    if (!sigismember(&before_, SIGPIPE) && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
      timespec now{};
      sigtimedwait(&pipe_, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  SigpipeBlocked(const SigpipeBlocked&) = delete;
  SigpipeBlocked& operator=(const SigpipeBlocked&) = delete;

 private:
  sigset_t pipe_{}, before_{};
};

// Waits for the child; the error number of a failed wait, else 0.
int reap(pid_t pid, int& status) {
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

std::optional<std::string> check_pandoc_images(std::string_view markdown, const std::string* base_dir) {
  std::optional<std::string> folder;
  // pandoc splits its resource path at colons: a folder whose name holds
  // one would send it to other folders than the one checked here.
  if (base_dir && base_dir->find(':') == std::string::npos) folder = canonical_path(*base_dir);
  MarkdownArena arena;
  cmark_node* tree = parse_markdown(markdown, {MarkdownFeature::Footnotes}, arena);
  std::optional<std::string> refused;
  walk_markdown(tree, NodeWalk::Everything, [&](cmark_node* node) {
    if (refused || cmark_node_get_type(node) != CMARK_NODE_IMAGE) return;
    const char* url = cmark_node_get_url(node);
    std::string_view target = url ? url : "";
    if (!image_allowed(target, folder)) refused = std::string(target) + ": image outside the document folder";
  });
  return refused;
}

std::vector<std::string> pandoc_command_line(const std::string& path, const std::string& format,
                                             const std::string* base_dir) {
  std::vector<std::string> line = {"pandoc", "-f", "gfm-raw_html+tex_math_dollars", "-t", format, "-o", path};
  if (base_dir) {
    line.push_back("--resource-path");
    line.push_back(*base_dir);
  }
  return line;
}

std::optional<std::string> run_pandoc(const std::vector<std::string>& command_line, std::string_view markdown) {
  int in[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return pandoc_error(errno);
  if (::pipe2(err, O_CLOEXEC) != 0) {
    int e = errno;
    ::close(in[0]);
    ::close(in[1]);
    return pandoc_error(e);
  }
  Fd stdin_write(in[1]), stderr_read(err[0]);
  pid_t pid = 0;
  int spawned = 0;
  {
    Fd stdin_read(in[0]), stderr_write(err[1]);
    SpawnSetup setup;
    posix_spawn_file_actions_adddup2(&setup.actions, stdin_read.get(), STDIN_FILENO);
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, stderr_write.get(), STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& arg : command_line) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    spawned = ::posix_spawnp(&pid, argv[0], &setup.actions, &setup.attr, argv.data(), environ);
  }
  if (spawned == ENOENT) return "pandoc not found. Install it (sudo apt install pandoc) and try again.";
  if (spawned != 0) return pandoc_error(spawned);

  // From here on the child is reaped on every path.
  SigpipeBlocked quiet_pipe;
  std::optional<std::string> failure;
  std::string stderr_text;
  if (!stdin_write.ok()) failure = "pandoc: no stdin";
  if (!failure && ::fcntl(stdin_write.get(), F_SETFL, O_NONBLOCK) != 0) failure = pandoc_error(errno);

  std::size_t written = 0;
  bool stdin_open = !failure;
  bool reader_gone = false;
  bool stderr_open = true;
  char buffer[65536];
  while (stderr_open && !failure) {
    std::array<pollfd, 2> fds{};
    nfds_t count = 0;
    fds[count++] = {stderr_read.get(), POLLIN, 0};
    if (stdin_open) fds[count++] = {stdin_write.get(), POLLOUT, 0};
    if (::poll(fds.data(), count, -1) < 0) {
      if (errno == EINTR) continue;
      failure = pandoc_error(errno);
      break;
    }
    if (stdin_open && fds[1].revents != 0) {
      ssize_t n = markdown.size() == written
                      ? 0
                      : ::write(stdin_write.get(), markdown.data() + written, markdown.size() - written);
      if (n < 0 && errno == EPIPE) {
        // pandoc stopped reading: what it says on standard error (read to
        // its end below) and how it ended tell why.
        reader_gone = true;
        stdin_open = false;
        stdin_write.close();
        continue;
      }
      if (n < 0 && errno != EINTR && errno != EAGAIN) {
        failure = pandoc_error(errno);
        break;
      }
      if (n == 0 && written < markdown.size()) {
        failure = "pandoc: failed to write whole buffer";
        break;
      }
      if (n > 0) written += static_cast<std::size_t>(n);
      if (written == markdown.size()) {
        if (int e = stdin_write.close()) {
          failure = pandoc_error(e);
          break;
        }
        stdin_open = false;
      }
    }
    if (fds[0].revents != 0) {
      ssize_t n = ::read(stderr_read.get(), buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        failure = pandoc_error(errno);
        break;
      }
      if (n == 0) {
        stderr_open = false;
      } else if (stderr_text.size() < MAX_STDERR_BYTES) {
        stderr_text.append(buffer, std::min(static_cast<std::size_t>(n), MAX_STDERR_BYTES - stderr_text.size()));
      }
    }
  }
  // pandoc may close its standard error and still read: what is left of the
  // Markdown goes in blocking writes.
  if (!failure && stdin_open) {
    if (::fcntl(stdin_write.get(), F_SETFL, 0) != 0) {
      failure = pandoc_error(errno);
    } else if (int e = write_all(stdin_write.get(), markdown.substr(written))) {
      if (e == EPIPE) {
        reader_gone = true;
      } else {
        failure = pandoc_error(e);
      }
    } else if (int c = stdin_write.close()) {
      failure = pandoc_error(c);
    }
  }
  if (stdin_write.ok()) stdin_write.close();
  if (stderr_read.ok()) stderr_read.close();

  int status = 0;
  int waited = reap(pid, status);
  if (failure) return failure;
  if (waited != 0) return pandoc_error(waited);
  // A pandoc that failed may have left before reading the whole Markdown:
  // its own report comes first, and the closed pipe counts only when it
  // ended well without reading everything.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    if (reader_gone) return pandoc_error(EPIPE);
    return std::nullopt;
  }
  return "pandoc: " + std::string(trim_white_space(lossy_utf8(stderr_text)));
}

void cmd_export_pandoc(CommandCall& call) {
  const std::string& path = call.args.text("path");
  const std::string& format = call.args.text("format");
  const std::string* base_dir = call.args.optional_text("baseDir");
  if (format != "docx" && format != "odt") return call.answer_error("unsupported format: " + format);
  const std::string_view extension = format;
  if (auto refused = ensure_path_allowed(path, Extensions(&extension, 1))) return call.answer_error(*refused);
  const std::string& markdown = call.args.text("markdown");
  if (auto refused = check_pandoc_images(markdown, base_dir)) return call.answer_error(*refused);

  call.platform.runtime().spawn_blocking([answer = call.request.answer,
                                          line = pandoc_command_line(path, format, base_dir),
                                          markdown = call.args.take_text("markdown")] {
    try {
      if (std::optional<std::string> failure = run_pandoc(line, markdown)) {
        answer->error(std::move(*failure));
      } else {
        answer->json("null");
      }
    } catch (const std::exception& e) {
      answer->error(e.what());
    }
  });
}

}  // namespace velmo
