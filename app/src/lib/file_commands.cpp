// The seven file commands.
//
// Saving (`write_text_file`) never writes over the document in place when it
// can help it: a full disk, a size limit or a crash in the middle of a save
// would otherwise leave a truncated document behind. The new text goes to a
// hidden temporary file beside the target (".{name}.{random}.tmp", created
// exclusively, with the old file's mode, or 0666 less the umask for a new
// file); it is flushed with fdatasync and renamed over the target, and the
// folder is flushed after. Any failure before the rename removes the
// temporary file and leaves the target as it was. A final symbolic link is
// followed, so the save replaces the link's target and the link stays.
// Three cases keep writing in place, because a rename would break what the
// user has: a target with several hard links (the others would keep the old
// text), a file owned by another user (the new one would change hands) and a
// folder that lets us write the file but not create one beside it. Targets
// that are not regular files (a device, a pipe) and a file that is a mount
// point of its own are written in place too.
#include "file_commands.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "file_io.h"
#include "folder_search.h"
#include "image_types.h"
#include "json_out.h"
#include "path_guard.h"
#include "text.h"

namespace velmo {

namespace {

std::optional<std::string> write_in_place(const std::string& path, const std::string& target,
                                          std::string_view content) {
  Fd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.ok()) return path_error(path, errno);
  if (int err = write_all(fd.get(), content)) return path_error(path, err);
  if (int err = fd.close()) return path_error(path, err);
  return std::nullopt;
}

std::string random_suffix() {
  unsigned char bytes[6];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // No random source: the clock and the process still make a name that
      // O_EXCL keeps from clashing.
      auto t = static_cast<unsigned long long>(::time(nullptr)) ^ (static_cast<unsigned long long>(getpid()) << 20);
      for (unsigned char& b : bytes) {
        b = static_cast<unsigned char>(t);
        t = t * 6364136223846793005ull + 1442695040888963407ull;
      }
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += HEX[b >> 4];
    out += HEX[b & 0xF];
  }
  return out;
}

}  // namespace

std::optional<std::string> save_text_file(const std::string& path, std::string_view content) {
  std::string target = path;
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return path_error(path, errno);
    target = resolved;
    std::free(resolved);
  }
  bool exists = ::stat(target.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return path_error(path, errno);
  if (exists) {
    if (S_ISDIR(st.st_mode)) return path_error(path, EISDIR);
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1 || st.st_uid != ::geteuid())
      return write_in_place(path, target, content);
  }

  std::size_t slash = target.rfind('/');
  std::string folder = slash == 0 ? "/" : target.substr(0, slash);
  // Keeps the temporary name within the system's limit for one name.
  std::string name = target.substr(slash + 1, 200);

  std::string temp;
  int fd_number = -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = join_path(folder, "." + name + "." + random_suffix() + ".tmp");
    // An existing file's mode is set below; until then the text stays private.
    fd_number = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd_number >= 0 || errno != EEXIST) break;
  }
  if (fd_number < 0) {
    int err = errno;
    if (exists && (err == EACCES || err == EPERM)) return write_in_place(path, target, content);
    return path_error(path, err);
  }
  Fd fd(fd_number);
  if (exists) {
    // Ownership first: changing it may clear set-id bits that the mode restores.
    if (st.st_gid != ::getegid()) (void)::fchown(fd.get(), static_cast<uid_t>(-1), st.st_gid);
    if (::fchmod(fd.get(), st.st_mode & 07777) != 0) {
      int err = errno;
      fd.close();
      ::unlink(temp.c_str());
      return path_error(path, err);
    }
  }
  if (auto failed = replace_through_temp(std::move(fd), temp, target, content)) {
    // A file mounted on its own (a bind mount) cannot be replaced, only written.
    if (failed->step == ReplaceFailure::Step::Rename && failed->error == EBUSY)
      return write_in_place(path, target, content);
    return path_error(path, failed->error);
  }
  return std::nullopt;
}

std::string lexical_absolute(std::string_view arg, std::string_view cwd) {
  std::string out;
  if (!arg.empty() && arg[0] == '/') {
    std::size_t slashes = arg.find_first_not_of('/');
    if (slashes == std::string_view::npos) slashes = arg.size();
    out = slashes == 2 ? "//" : "/";
  } else {
    out = cwd;
  }
  std::size_t i = 0;
  while (i <= arg.size()) {
    std::size_t j = arg.find('/', i);
    if (j == std::string_view::npos) j = arg.size();
    std::string_view c = arg.substr(i, j - i);
    if (!c.empty() && c != ".") {
      if (!out.empty() && out.back() != '/') out += '/';
      out += c;
    }
    i = j + 1;
  }
  return out;
}

void cmd_list_dir(CommandCall& call) {
  const std::string& path = call.args.text("path");
  if (auto refused = ensure_path_allowed(path, std::nullopt)) return call.answer_error(*refused);

  DIR* dir = ::opendir(path.c_str());
  if (!dir) return call.answer_error(path_error(path, errno));
  struct Entry {
    std::string name;
    std::string key;
    bool is_dir;
  };
  std::vector<Entry> entries;
  for (;;) {
    errno = 0;
    dirent* e = ::readdir(dir);
    if (!e) {
      int err = errno;
      ::closedir(dir);
      if (err) return call.answer_error(path_error(path, err));
      break;
    }
    // Hidden names go before any status is read.
    if (e->d_name[0] == '.') continue;
    std::string_view raw(e->d_name);
    bool is_dir;
    if (e->d_type == DT_DIR) {
      is_dir = true;
    } else if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) {
      is_dir = false;
    } else {
      struct stat st;
      is_dir = ::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    if (!is_dir && !is_markdown_file(raw)) continue;
    std::string name = lossy_utf8(raw);
    std::string key = to_lower(name);
    entries.push_back({std::move(name), std::move(key), is_dir});
  }

  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.is_dir != b.is_dir) return a.is_dir;
    return a.key < b.key;
  });

  std::string out;
  out.reserve(entries.size() * (path.size() + 64));
  JsonWriter w(out);
  w.begin_array();
  std::string joined;
  for (const Entry& e : entries) {
    joined = join_path(path, e.name);
    w.begin_object().member("name", e.name).member("path", joined).member_bool("is_dir", e.is_dir).end_object();
  }
  w.end_array();
  call.answer_json(std::move(out));
}

void cmd_read_text_file(CommandCall& call) {
  const std::string& path = call.args.text("path");
  if (auto refused = ensure_path_allowed(path, MARKDOWN_EXTENSIONS)) return call.answer_error(*refused);

  std::string text;
  if (int err = read_file_up_to(path, FILE_SIZE_LIMIT + 1, text)) return call.answer_error(path_error(path, err));
  // The size first: a read cut at the limit may end inside a character, and
  // the text would then be called invalid when it is only too long.
  if (text.size() > FILE_SIZE_LIMIT) return call.answer_error(path_error(path, "file too large"));
  if (!is_valid_utf8(text)) return call.answer_error(path_error(path, INVALID_UTF8));
  call.answer_json(json_string(text));
}

void cmd_write_text_file(CommandCall& call) {
  const std::string& path = call.args.text("path");
  const std::string& content = call.args.text("content");
  if (auto refused = ensure_path_allowed(path, WRITABLE_EXTENSIONS)) return call.answer_error(*refused);
  if (auto failed = save_text_file(path, content)) return call.answer_error(*failed);
  call.answer_null();
}

void cmd_delete_file(CommandCall& call) {
  const std::string& path = call.args.text("path");
  if (auto refused = ensure_path_allowed(path, MARKDOWN_EXTENSIONS)) return call.answer_error(*refused);
  if (auto failed = call.platform.move_to_trash(path)) return call.answer_error(*failed);
  call.answer_null();
}

void cmd_file_mtime(CommandCall& call) {
  const std::string& path = call.args.text("path");
  if (auto refused = ensure_path_allowed(path, std::nullopt)) return call.answer_error(*refused);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return call.answer_null();
    return call.answer_error(path_error(path, errno));
  }
  const timespec& t = st.st_mtim;
  if (t.tv_nsec < 0 || t.tv_nsec >= 1'000'000'000) return call.answer_error(path_error(path, "invalid timestamp"));
  std::uint64_t ms = 0;
  if (t.tv_sec >= 0)
    ms = static_cast<std::uint64_t>(t.tv_sec) * 1000 + static_cast<std::uint64_t>(t.tv_nsec) / 1'000'000;
  std::string out;
  JsonWriter(out).u64(ms);
  call.answer_json(std::move(out));
}

void cmd_read_image_file(CommandCall& call) {
  const std::string& path = call.args.text("path");
  if (!image_mime_for_path(path)) return call.answer_error("unsupported image format");
  if (auto refused = ensure_path_allowed(path, IMAGE_EXTENSIONS)) return call.answer_error(*refused);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return call.answer_error(path_error(path, errno));
  if (static_cast<std::uint64_t>(st.st_size) > FILE_SIZE_LIMIT)
    return call.answer_error("image too large (max 50 MB)");
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.ok()) return call.answer_error(path_error(path, errno));
  std::vector<std::uint8_t> bytes;
  if (int err = read_up_to(fd.get(), FILE_SIZE_LIMIT + 1, static_cast<std::size_t>(st.st_size), bytes))
    return call.answer_error(path_error(path, err));
  // It may have grown since its size was read.
  if (bytes.size() > FILE_SIZE_LIMIT) return call.answer_error("image too large (max 50 MB)");
  call.answer_bytes(std::move(bytes));
}

void cmd_initial_file(CommandCall& call) {
  for (const std::string& arg : call.platform.startup_args()) {
    struct stat st;
    if (arg.empty() || ::stat(arg.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !is_markdown_file(arg)) continue;
    std::string cwd;
    if (arg[0] != '/') {
      char* here = ::getcwd(nullptr, 0);
      if (!here) return call.answer_null();
      cwd = here;
      std::free(here);
    }
    return call.answer_json(json_string(lexical_absolute(arg, cwd)));
  }
  call.answer_null();
}

}  // namespace velmo
