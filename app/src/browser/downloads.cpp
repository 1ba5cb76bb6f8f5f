/*
 * Holds each download in a cache folder of its own until the user has chosen where it goes. A
 * start event creates the folder, notes the file under its address and redirects the download
 * there; the finish event for the same address takes the note out again. A successful finish opens
 * the save dialog, and a detached thread waits for the answer, moves the file and emits the
 * outcome. The table of held files is shared by all downloads and guarded by its mutex.
 */
#include "browser/downloads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "lib/file_io.h"
#include "lib/json_out.h"
#include "lib/text.h"
#include "lib/url.h"

namespace velmo {

namespace {

std::atomic<std::uint64_t> download_counter{0};

// Returns the errno itself instead of -1, so a test's replacement can report a failure such as
// EXDEV just by returning it.
int system_rename(const char* from, const char* to) { return std::rename(from, to) == 0 ? 0 : errno; }
std::atomic<RenameFn> rename_fn{system_rename};

struct PendingTable {
  std::mutex mutex;
  std::map<std::string, std::string> files;  // address → held file
};
PendingTable& pending() {
  static PendingTable* table = new PendingTable;  // lives as long as the detached threads may
  return *table;
}

void emit_browser_download(Platform& platform, std::string_view message, bool error) {
  std::string payload;
  JsonWriter(payload).begin_object().member("message", message).member_bool("error", error).end_object();
  platform.emit("browser-download", std::move(payload));
}

// Empty parts and "." are skipped, but ".." is kept: "/a//b/./c/" gives a, b, c. The results point
// into `path`, which must outlive them.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view part = path.substr(start, slash - start);
    if (!part.empty() && part != ".") out.push_back(part);
    start = slash + 1;
  }
  return out;
}

// "x" gives "." and "/x" gives "/", so the result is never empty.
std::string parent_folder(const std::string& file) {
  auto slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

// Removes everything below the folder, so it must only be given one made for a single download.
void remove_folder(const std::string& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

// Copies a regular file over `to` through a temporary beside it, with the
// source's permission bits; `to` is untouched on failure. 0 or the errno.
int copy_file(const std::string& from, const std::string& to) {
  // O_NOFOLLOW makes the open fail if the file itself is a symbolic link.
  Fd in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!in.ok()) return errno;
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  // Being in the target's own folder keeps the final rename within one file system, where it
  // replaces the target in a single step. `mkostemp` writes the real name into this string.
  std::string temp = to + ".velmo-XXXXXX";
  Fd out(::mkostemp(temp.data(), O_CLOEXEC));
  if (!out.ok()) return errno;
  // The temporary starts out readable by its owner only, so the source's bits are set explicitly.
  int err = ::fchmod(out.get(), st.st_mode & 07777) == 0 ? 0 : errno;
  std::vector<char> buffer(1 << 16);
  while (err == 0) {
    ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) break;
    err = write_all(out.get(), std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  // The data is flushed before the rename, so the final name does not appear ahead of its
  // contents.
  if (err == 0 && ::fsync(out.get()) != 0) err = errno;
  // The file is closed in any case, but its error counts only if nothing failed earlier.
  if (int closed = out.close(); err == 0) err = closed;
  if (err == 0 && std::rename(temp.c_str(), to.c_str()) != 0) err = errno;
  if (err != 0) ::unlink(temp.c_str());
  return err;
}

// The moved file's new place, or the errno of the move.
int move_file(const std::string& from, const std::string& to) {
  if (rename_fn.load()(from.c_str(), to.c_str()) == 0) return 0;
  if (int err = copy_file(from, to)) return err;
  return ::unlink(from.c_str()) == 0 ? 0 : errno;
}

// The name an address suggests: its last path segment, percent-decoded.
std::optional<std::string> name_from_address(const std::string& address) {
  auto parsed = parse_url(address);
  if (!std::holds_alternative<Url>(parsed)) return std::nullopt;
  std::string path = std::get<Url>(parsed).path();
  if (path.empty() || path.front() != '/') return std::nullopt;
  std::string_view last = std::string_view(path).substr(path.rfind('/') + 1);
  std::string decoded;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < last.size(); ++i) {
    // Both digits must be there: "%20" gives 2 * 16 + 0 = 32, a space, while a "%2" at the end is
    // kept as text.
    if (last[i] == '%' && i + 2 < last.size() && hex(last[i + 1]) >= 0 && hex(last[i + 2]) >= 0) {
      decoded += static_cast<char>(hex(last[i + 1]) * 16 + hex(last[i + 2]));
      i += 2;
    } else {
      decoded += last[i];
    }
  }
  // Cleaned after decoding, because "%2F" can bring in a slash: "a%2Fb" ends up as "b".
  std::string name = sanitize_download_name(lossy_utf8(decoded));
  // "download" is the sanitiser's stand-by name, so it is taken to mean that the address offers
  // none.
  if (name == "download") return std::nullopt;
  return name;
}

void ask_download_destination(Platform& platform, const std::string& file, bool held, std::string suggested,
                              bool succeeded) {
  if (!succeeded) {
    if (held) remove_folder(parent_folder(file));
    emit_browser_download(platform, "Download failed", true);
    return;
  }
  // The answer is handed from the main thread to the download's own thread.
  auto answer = std::make_shared<std::promise<std::optional<std::string>>>();
  // Waiting for the answer and moving the file both block, so they get their own thread. It holds
  // only the future: if the dialog's callback is destroyed unanswered, the promise breaks and
  // `get` throws. `platform` is held by reference and must outlive the thread.
  std::thread([&platform, file, held, chosen = answer->get_future()]() mutable {
    std::optional<std::string> path;
    try {
      path = chosen.get();
    } catch (const std::future_error&) {
      return;  // the dialog went with its window: the file stays where it is
    }
    save_browser_download(platform, path, file, held);
  }).detach();
  SaveDialogRequest request{std::move(suggested), held ? std::nullopt : std::optional(parent_folder(file))};
  platform.save_dialog(std::move(request),
                       [answer](std::optional<std::string> path) { answer->set_value(std::move(path)); });
}

}  // namespace

void set_rename_for_testing(RenameFn rename) { rename_fn.store(rename ? rename : system_rename); }

std::string sanitize_download_name(std::string_view proposed) {
  auto parts = components(proposed);
  if (parts.empty() || parts.back() == "..") return "download";
  std::string text = lossy_utf8(parts.back());
  std::string name;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    bool valid = false;
    std::size_t n = utf8_step(p, end, valid);
    // The last test covers U+0080 to U+009F, which UTF-8 writes as 0xc2 followed by 0x80 to 0x9f.
    bool control = p[0] < 0x20 || p[0] == 0x7f || (n == 2 && p[0] == 0xc2 && p[1] >= 0x80 && p[1] <= 0x9f);
    if (!control) name.append(reinterpret_cast<const char*>(p), n);
    p += n;
  }
  // Checked again because dropping control characters can leave a dot name: a dot, 0x01 and a dot
  // become "..".
  if (name.empty() || name == "." || name == "..") return "download";
  return name;
}

// Compares text only, without asking the file system, so links and ".." are not resolved.
bool same_path(std::string_view a, std::string_view b) {
  bool a_absolute = !a.empty() && a.front() == '/';
  bool b_absolute = !b.empty() && b.front() == '/';
  return a_absolute == b_absolute && components(a) == components(b);
}

bool on_browser_download(Platform& platform, DownloadEvent& event) {
  if (event.kind == DownloadEvent::Kind::Started) {
    std::uint64_t n = download_counter.fetch_add(1);
    auto folders = platform.app_folders();
    if (!std::holds_alternative<AppFolders>(folders)) return false;
    std::string folder = std::get<AppFolders>(folders).cache + "/downloads/" +
                         std::to_string(static_cast<long long>(::getpid())) + "-" + std::to_string(n);
    if (make_folders(folder, 0777) != 0) return false;
    std::string file = folder + "/" + sanitize_download_name(event.destination);
    {
      std::lock_guard lock(pending().mutex);
      // The address is the key, so the finish event must carry the same one to find the file.
      pending().files[event.url] = file;
    }
    event.destination = std::move(file);
    return true;
  }
  std::optional<std::string> held;
  {
    std::lock_guard lock(pending().mutex);
    if (auto it = pending().files.find(event.url); it != pending().files.end()) {
      // Taking the entry out means that a second finish for this address no longer counts as held.
      held = std::move(it->second);
      pending().files.erase(it);
    }
  }
  if (held) {
    std::string suggested = sanitize_download_name(*held);
    ask_download_destination(platform, *held, true, std::move(suggested), event.succeeded);
  } else if (!event.path) {
    emit_browser_download(platform, "Download failed", true);
  } else {
    std::string suggested = name_from_address(event.url).value_or(sanitize_download_name(*event.path));
    ask_download_destination(platform, *event.path, false, std::move(suggested), event.succeeded);
  }
  return true;
}

// No choice and an empty one both mean cancelled: a held file is removed without a report, any
// other stays and is reported as saved.
void save_browser_download(Platform& platform, const std::optional<std::string>& choice, const std::string& file,
                           bool held) {
  if (!choice || choice->empty()) {
    if (!held) emit_browser_download(platform, "Saved " + file, false);
    else remove_folder(parent_folder(file));
    return;
  }
  const std::string& destination = *choice;
  // Must come before the move and the clean-up, which would otherwise delete the folder holding
  // the very file the user chose to keep.
  if (same_path(destination, file)) {
    emit_browser_download(platform, "Saved " + destination, false);
    return;
  }
  if (int err = move_file(file, destination)) {
    // Neither the move nor the copy worked: the download stays where it is,
    // and the message says where, so nothing is lost.
    emit_browser_download(platform, destination + ": " + error_text(err) + " (the download was kept at " + file + ")",
                          true);
    return;
  }
  // Cleaned up before the report, so that whoever hears it finds the folder gone.
  if (held) remove_folder(parent_folder(file));
  emit_browser_download(platform, "Saved " + destination, false);
}

}  // namespace velmo
