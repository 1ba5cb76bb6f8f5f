// Version history.
//
// Each document has a folder under "{data}/history", named by the FNV-1a
// hash of its path text. A snapshot is a file "{id}.md" holding one saved
// text, the id being the save time in milliseconds since the epoch; the
// listing takes every "{u64}.md" (an optional "+" before the digits) and
// sorts newest first. An add is skipped, silently, for a text over 5 MiB,
// for a text equal to the newest snapshot, and (unless forced) while the
// newest is younger than five minutes; after an add only the 30 newest stay.
// The time comes from the platform's clock, so tests can set it.
//
// A snapshot is written like every other file we keep: to ".{id}.md.tmp" in
// the folder (a name the listing never takes), flushed to the disk, then
// renamed to "{id}.md". Written in place, a crash or a full disk midway
// would leave a truncated snapshot that lists like any other, can be
// restored over the user's text, and is the newest that the next save
// compares with. Snapshots are private to the user, as the folders are.
#include "history.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>

#include "clock.h"
#include "file_io.h"
#include "json_out.h"
#include "path_guard.h"
#include "text.h"

namespace velmo {

namespace {

std::string snapshot_name(std::uint64_t id) {
  return std::to_string(id) + ".md";
}

// Whether the snapshot `name` in `folder` holds exactly `content`. Reads
// one byte more than `content` at most: a longer file cannot be equal.
bool holds_text(const std::string& folder, std::string_view name, std::string_view content) {
  std::string text;
  if (read_file_up_to(join_path(folder, name), content.size() + 1, text) != 0) return false;
  return text == content;
}

}  // namespace

std::uint64_t fnv1a_64(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char b : bytes) {
    hash ^= b;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::string history_dir(std::string_view data_folder, std::string_view path) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::uint64_t hash = fnv1a_64(path);
  std::string name(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) name[static_cast<std::size_t>(i)] = HEX[hash & 0xF];
  return join_path(join_path(data_folder, "history"), name);
}

std::optional<std::uint64_t> snapshot_id(std::string_view name) {
  // Longer than ".md" alone, in characters; a name that is not ASCII fails
  // the digits below anyway.
  if (name.size() <= 3 || !name.ends_with(".md")) return std::nullopt;
  std::string_view digits = name.substr(0, name.size() - 3);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t id = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return id;
}

std::vector<HistorySnapshot> list_history_snapshots(const std::string& folder) {
  std::vector<HistorySnapshot> snapshots;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return snapshots;
  // An entry that cannot be read ends the listing with what was found.
  while (dirent* e = ::readdir(dir)) {
    auto id = snapshot_id(e->d_name);
    if (!id) continue;
    struct stat st;
    std::uint64_t size = ::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0
                             ? static_cast<std::uint64_t>(st.st_size)
                             : 0;
    snapshots.push_back({*id, size, e->d_name});
  }
  ::closedir(dir);
  std::stable_sort(snapshots.begin(), snapshots.end(),
                   [](const HistorySnapshot& a, const HistorySnapshot& b) { return a.id > b.id; });
  return snapshots;
}

std::optional<std::string> add_history_snapshot(const std::string& folder, std::string_view content, bool force,
                                                std::uint64_t now_ms) {
  auto snapshots = list_history_snapshots(folder);
  if (!snapshots.empty()) {
    std::uint64_t newest = snapshots.front().id;
    // A newest id in the future counts as just taken.
    std::uint64_t age = now_ms > newest ? now_ms - newest : 0;
    bool recent = !force && age < HISTORY_MIN_AGE_MS;
    if (recent || holds_text(folder, snapshot_name(newest), content)) return std::nullopt;
  }

  if (int err = make_folders(folder, 0700)) return path_error(folder, err);
  std::string name = snapshot_name(now_ms);
  std::string temp = join_path(folder, "." + name + ".tmp");
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!fd.ok()) return error_text(errno);
  if (auto failed = replace_through_temp(std::move(fd), temp, join_path(folder, name), content))
    return error_text(failed->error);

  snapshots = list_history_snapshots(folder);
  for (std::size_t i = HISTORY_KEPT; i < snapshots.size(); ++i)
    (void)::unlink(join_path(folder, snapshots[i].name).c_str());
  return std::nullopt;
}

void cmd_history_add(CommandCall& call) {
  const std::string& content = call.args.text("content");
  if (content.size() > HISTORY_MAX_BYTES) return call.answer_null();
  auto now_ms = epoch_milliseconds(call.platform.clock().now());
  if (!now_ms) return call.answer_error("second time provided was later than self");
  auto data = data_folder_or_answer(call);
  if (!data) return;
  bool force = call.args.optional_boolean("force").value_or(false);
  if (auto failed = add_history_snapshot(history_dir(*data, call.args.text("path")), content, force, *now_ms))
    return call.answer_error(std::move(*failed));
  call.answer_null();
}

void cmd_history_list(CommandCall& call) {
  auto data = data_folder_or_answer(call);
  if (!data) return;
  std::string out;
  JsonWriter w(out);
  w.begin_array();
  for (const HistorySnapshot& s : list_history_snapshots(history_dir(*data, call.args.text("path"))))
    w.begin_object().member_u64("id", s.id).member_u64("size", s.size).end_object();
  w.end_array();
  call.answer_json(std::move(out));
}

void cmd_history_read(CommandCall& call) {
  auto data = data_folder_or_answer(call);
  if (!data) return;
  std::string folder = history_dir(*data, call.args.text("path"));
  std::string text;
  if (int err = read_file_up_to(join_path(folder, snapshot_name(call.args.unsigned_int("id"))), SIZE_MAX, text))
    return call.answer_error(error_text(err));
  if (!is_valid_utf8(text)) return call.answer_error(std::string(INVALID_UTF8));
  call.answer_json(json_string(text));
}

}  // namespace velmo
