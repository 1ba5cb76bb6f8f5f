/*
 * Implements the file helpers on plain POSIX calls. Failures travel as errno values, which
 * `path_error` turns into a message. `replace_through_temp` builds on `write_all` and on `Fd`, and
 * its order matters: write, flush, close, rename, then flush the folder.
 */
#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

namespace velmo {

std::string error_text(int err) {
  char buf[256];
  // This form of `strerror_r` returns the text's address, which may lie outside `buf`, so the
  // result is used and not the buffer.
  return strerror_r(err, buf, sizeof buf);
}

std::string path_error(std::string_view path, int err) {
  return path_error(path, error_text(err));
}

std::string path_error(std::string_view path, std::string_view what) {
  std::string out(path);
  out += ": ";
  out += what;
  return out;
}

int write_all(int fd, std::string_view data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    // `write` may take fewer bytes than asked, so the loop goes on from where it stopped.
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

int read_file_up_to(const std::string& path, std::size_t max, std::string& out) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.ok()) return errno;
  struct stat st;
  // A size means something for a regular file alone; otherwise the buffer starts small and grows.
  std::size_t hint = ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) : 0;
  return read_up_to(fd.get(), max, hint, out);
}

int make_folders(const std::string& path, mode_t mode) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  // Makes each prefix in turn: "/a//b" gives "/a", then "/a//b". The root and doubled slashes are
  // skipped.
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    if (path[i - 1] == '/') continue;
    std::string part = path.substr(0, i);
    // An existing component is fine here; one that is not a folder shows
    // as ENOTDIR at the next step or in the check below.
    if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return errno;
  }
  if (::stat(path.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

std::optional<ReplaceFailure> replace_through_temp(Fd fd, const std::string& temp, const std::string& target,
                                                   std::string_view content) {
  using Step = ReplaceFailure::Step;
  auto abandon = [&](Step step, int err) {
    // After a failed `close` the descriptor is already given up, so it is not closed twice.
    if (fd.ok()) fd.close();
    ::unlink(temp.c_str());
    return ReplaceFailure{step, err};
  };
  if (int err = write_all(fd.get(), content)) return abandon(Step::Write, err);
  // A file system without a flush of its own is no reason to fail.
  if (::fdatasync(fd.get()) != 0 && errno != EINVAL && errno != ENOTSUP && errno != ENOSYS)
    return abandon(Step::Write, errno);
  // Closing before the rename lets a late write error still spare the old file.
  if (int err = fd.close()) return abandon(Step::Write, err);
  if (::rename(temp.c_str(), target.c_str()) != 0) return abandon(Step::Rename, errno);

  // The rename itself reaches the disk with the folder's next flush.
  std::size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The result is ignored: the target is already replaced, and a failure would claim it was
  // untouched.
  if (dir.ok()) (void)::fsync(dir.get());
  return std::nullopt;
}

}  // namespace velmo
