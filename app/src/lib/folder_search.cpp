// Folder search.
//
// The walk keeps an explicit stack of folders (root at depth 0). Each folder
// is listed once; its entries are sorted by their lower-cased names (stable,
// as UTF-8 bytes); its Markdown files are searched in that order, then its
// subfolders are walked depth-first in the same order. Hidden names and
// symbolic links are skipped, so the walk never leaves the tree through a
// link. Only folders at depth 15 or less are entered further, so files down
// to 16 levels below the root are searched.
//
// A file is read whole into a buffer reused across files. For a
// case-insensitive search the buffer is lower-cased once (ASCII text
// bytewise, other lines through ICU; lower-casing never adds or removes a
// line end, so line numbers carry over), and the lower-cased query is looked
// for with memmem; a match that runs across a line end does not count. The
// hit's text comes from the original line.
//
// Limits end the walk early without failing it: the 20,001st Markdown file
// met, or a 501st matching line, stops it with `truncated` true. Files over
// 2 MiB are counted but not read; unreadable folders and files and files
// that are not UTF-8 are skipped silently.
#include "folder_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

#include "json_out.h"
#include "path_guard.h"
#include "runtime.h"
#include "text.h"

namespace velmo {

bool is_markdown_file(std::string_view path) {
  return has_allowed_extension(path, MARKDOWN_EXTENSIONS);
}

namespace {

struct Walk {
  std::string_view query;
  bool case_sensitive;
  SearchResult result;
  std::size_t files = 0;
  bool stopped = false;
  std::string buffer;   // the file as read
  std::string lowered;  // its lower-cased form
  std::string line_lower;
};

bool read_file(int dirfd, const char* name, std::string& out) {
  int fd = ::openat(dirfd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            static_cast<std::uint64_t>(st.st_size) <= SEARCH_MAX_FILE_SIZE;
  if (ok) {
    // Room for one byte more than the size tells a file that grew meanwhile;
    // the buffer then grows up to one byte past the limit.
    const std::size_t cap = SEARCH_MAX_FILE_SIZE + 1;
    out.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t have = 0;
    for (;;) {
      if (have == out.size()) {
        if (have >= cap) break;
        out.resize(std::min(cap, have * 2));
      }
      ssize_t n = ::read(fd, out.data() + have, out.size() - have);
      if (n < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      if (n == 0) break;
      have += static_cast<std::size_t>(n);
    }
    out.resize(have);
    if (have > SEARCH_MAX_FILE_SIZE) ok = false;
  }
  ::close(fd);
  return ok;
}

// Lower-cases `text` line by line into `out`, keeping every line end.
void lower_lines(std::string_view text, std::string& out, std::string& scratch) {
  if (is_ascii(text)) {
    ascii_lower_into(text, out);
    return;
  }
  out.clear();
  out.reserve(text.size() + text.size() / 8);
  std::size_t start = 0;
  for (;;) {
    std::size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    to_lower_into(line, scratch);
    out += scratch;
    if (nl == std::string_view::npos) break;
    out += '\n';
    start = nl + 1;
  }
}

// The content of the line starting at `start`: up to its LF, without a CR
// right before that LF. `next` is where the following line starts, or npos
// when this is the last line.
std::string_view line_at(std::string_view text, std::size_t start, std::size_t& next) {
  const char* base = text.data();
  const void* nl = std::memchr(base + start, '\n', text.size() - start);
  std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - base) : text.size();
  next = nl ? end + 1 : std::string_view::npos;
  if (nl && end > start && base[end - 1] == '\r') --end;
  return text.substr(start, end - start);
}

void search_text(Walk& w, const std::string& path, std::string_view name) {
  std::string_view text = w.buffer;
  std::string_view hay = text;
  if (!w.case_sensitive) {
    lower_lines(text, w.lowered, w.line_lower);
    hay = w.lowered;
  }
  const std::string_view q = w.query;

  std::size_t line = 0;       // in `hay`: start of the line where the search goes on
  std::uint64_t line_no = 1;  // its number
  std::size_t orig = 0;       // in `text`: start of line number `orig_no`
  std::uint64_t orig_no = 1;
  for (;;) {
    const void* found = memmem(hay.data() + line, hay.size() - line, q.data(), q.size());
    if (!found) return;
    std::size_t pos = static_cast<std::size_t>(static_cast<const char*>(found) - hay.data());
    while (const void* nl = std::memchr(hay.data() + line, '\n', pos - line)) {
      line = static_cast<std::size_t>(static_cast<const char*>(nl) - hay.data()) + 1;
      ++line_no;
    }
    std::size_t next;
    std::string_view content = line_at(hay, line, next);
    if (pos + q.size() <= line + content.size()) {
      if (w.result.hits.size() == SEARCH_MAX_HITS) {
        w.result.truncated = true;
        w.stopped = true;
        return;
      }
      // Lower-casing keeps every line end, so line `line_no` exists in the original.
      for (; orig_no < line_no; ++orig_no) {
        const void* nl = std::memchr(text.data() + orig, '\n', text.size() - orig);
        if (!nl) break;
        orig = static_cast<std::size_t>(static_cast<const char*>(nl) - text.data()) + 1;
      }
      std::size_t unused;
      std::string_view shown = first_chars(trim_white_space(line_at(text, orig, unused)), SEARCH_HIT_TEXT_CHARS);
      w.result.hits.push_back({lossy_utf8(path), lossy_utf8(name), line_no, std::string(shown)});
    }
    if (next == std::string_view::npos) return;
    line = next;
    ++line_no;
  }
}

struct Pending {
  std::string path;
  unsigned depth;
};

struct Entry {
  std::string name;
  std::string key;
  unsigned char type;
};

void walk_folder(Walk& w, const Pending& folder, std::vector<Pending>& stack) {
  DIR* dir = ::opendir(folder.path.c_str());
  if (!dir) return;
  std::vector<Entry> entries;
  for (;;) {
    errno = 0;
    dirent* e = ::readdir(dir);
    if (!e) break;  // the end, or a failed read: either ends this listing
    if (e->d_name[0] == '.') continue;
    std::string name = e->d_name;
    std::string key = to_lower(lossy_utf8(name));
    entries.push_back({std::move(name), std::move(key), e->d_type});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });

  std::vector<Pending> subfolders;
  for (Entry& e : entries) {
    unsigned char type = e.type;
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (::fstatat(::dirfd(dir), e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_LNK;
    }
    if (type == DT_REG && is_markdown_file(e.name)) {
      if (++w.files > SEARCH_MAX_FILES) {
        w.result.truncated = true;
        w.stopped = true;
        break;
      }
      if (!read_file(::dirfd(dir), e.name.c_str(), w.buffer) || !is_valid_utf8(w.buffer)) continue;
      search_text(w, join_path(folder.path, e.name), e.name);
      if (w.stopped) break;
    } else if (type == DT_DIR && folder.depth <= SEARCH_MAX_DESCENT_DEPTH) {
      subfolders.push_back({join_path(folder.path, e.name), folder.depth + 1});
    }
  }
  ::closedir(dir);
  for (auto it = subfolders.rbegin(); it != subfolders.rend(); ++it) stack.push_back(std::move(*it));
}

}  // namespace

SearchResult search_folder_walk(const std::string& root, std::string_view query, bool case_sensitive) {
  Walk w{query, case_sensitive};
  std::vector<Pending> stack;
  stack.push_back({root, 0});
  while (!stack.empty() && !w.stopped) {
    Pending folder = std::move(stack.back());
    stack.pop_back();
    walk_folder(w, folder, stack);
  }
  return std::move(w.result);
}

std::string search_result_json(const SearchResult& result) {
  std::string out;
  JsonWriter w(out);
  w.begin_object().key("hits").begin_array();
  for (const SearchHit& h : result.hits)
    w.begin_object().member("path", h.path).member("name", h.name).member_u64("line", h.line).member("text", h.text).end_object();
  w.end_array().member_bool("truncated", result.truncated).end_object();
  return out;
}

void cmd_search_folder(CommandCall& call) {
  const std::string& root = call.args.text("root");
  const std::string& query = call.args.text("query");
  bool case_sensitive = call.args.boolean("caseSensitive");
  if (auto refused = ensure_path_allowed(root, std::nullopt)) return call.answer_error(*refused);
  if (query.empty() || count_chars(query) > SEARCH_QUERY_MAX_CHARS) return call.answer_error("Invalid search text");
  struct stat st;
  if (::stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return call.answer_error(root + ": not a folder");

  std::string needle = case_sensitive ? query : to_lower(query);
  call.platform.runtime().spawn_blocking(
      [answer = call.request.answer, root = root, needle = std::move(needle), case_sensitive] {
        try {
          answer->json(search_result_json(search_folder_walk(root, needle, case_sensitive)));
        } catch (const std::exception& e) {
          answer->error(std::string("search failed: ") + e.what());
        }
      });
}

}  // namespace velmo
