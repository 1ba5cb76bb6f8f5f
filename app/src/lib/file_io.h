// Plain file access shared by the commands: an owned descriptor, whole reads
// and writes, folders made on demand, and replacing a file in one step.
//
// Replacing: every file the native side writes for the user or keeps for
// itself (documents, the session file, version snapshots) goes through a
// temporary file in the target's folder. The text is written there, flushed
// to the disk with fdatasync, and the temporary file is renamed over the
// target; the folder is flushed after, so the rename lasts too. A reader, a
// crash, a power cut or a full disk therefore finds the old file or the new
// one, whole. Whatever fails, the temporary file is removed and the target
// is left as it was. How the temporary file is named and opened is the
// caller's choice (a fixed name, or a random one created exclusively).
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd& operator=(Fd&&) = delete;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Closes now and reports the error, which a delayed write may only show here.
  int close() {
    int r = ::close(fd_);
    fd_ = -1;
    return r == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// The system's description of an errno value ("No such file or directory").
std::string error_text(int err);

// What a read of text that is not UTF-8 answers.
inline constexpr std::string_view INVALID_UTF8 = "stream did not contain valid UTF-8";

// "{path}: {the system's description}"
std::string path_error(std::string_view path, int err);
std::string path_error(std::string_view path, std::string_view what);

// Writes all of `data`; 0 or the errno.
int write_all(int fd, std::string_view data);

// Reads until end of file, at most `max` bytes; 0 or the errno. `size_hint`
// (the file's size when known) sizes the first allocation.
template <class Buffer>
int read_up_to(int fd, std::size_t max, std::size_t size_hint, Buffer& out) {
  out.clear();
  out.resize(std::min(max, size_hint + 1));
  std::size_t have = 0;
  for (;;) {
    if (have == out.size()) {
      if (have >= max) break;
      out.resize(std::min(max, std::max<std::size_t>(have * 2, 65536)));
    }
    ssize_t n = ::read(fd, out.data() + have, out.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  out.resize(have);
  return 0;
}

// Opens `path` and reads at most `max` bytes of it into `out`; 0 or the errno.
int read_file_up_to(const std::string& path, std::size_t max, std::string& out);

// Makes `path` and every missing folder above it with `mode`; 0 or the errno
// (ENOTDIR when something on the way is not a folder).
int make_folders(const std::string& path, mode_t mode);

// Where replace_through_temp failed, and the errno.
struct ReplaceFailure {
  enum class Step : std::uint8_t {
    Write,   // writing, flushing or closing the temporary file
    Rename,  // putting it in the target's place
  };
  Step step;
  int error;
};

// Writes `content` into the temporary file `temp`, already open as `fd`
// (which it takes over), flushes it, renames it over `target` and flushes
// the folder of `target`. On failure `temp` is removed and `target` is
// untouched.
std::optional<ReplaceFailure> replace_through_temp(Fd fd, const std::string& temp, const std::string& target,
                                                   std::string_view content);

}  // namespace velmo
