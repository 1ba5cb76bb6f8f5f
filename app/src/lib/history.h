// Version history: copies of each document's saved text, kept in a folder of
// its own under the application's data folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command.h"

namespace velmo {

// A text longer than this is not kept (5 MiB).
inline constexpr std::uint64_t HISTORY_MAX_BYTES = 5'242'880;
// Unless forced, a snapshot is added at most this often (5 minutes).
inline constexpr std::uint64_t HISTORY_MIN_AGE_MS = 300'000;
// The newest snapshots kept of one document.
inline constexpr std::size_t HISTORY_KEPT = 30;

void cmd_history_add(CommandCall& call);
void cmd_history_list(CommandCall& call);
void cmd_history_read(CommandCall& call);

// The standard 64-bit FNV-1a hash.
std::uint64_t fnv1a_64(std::string_view bytes);

// "{data folder}/history/{hash}": the hash of the path's bytes as the page
// sends them, as 16 lower-case hexadecimal digits. Nothing is resolved, so
// two spellings of one file have two histories.
std::string history_dir(std::string_view data_folder, std::string_view path);

struct HistorySnapshot {
  std::uint64_t id;    // the save time in milliseconds since the epoch
  std::uint64_t size;  // in bytes; 0 when unknown
  std::string name;    // the file's name in the folder
};

// The id of a snapshot file named `name` ("{id}.md", the id optionally
// after a "+"); nothing for any other name.
std::optional<std::uint64_t> snapshot_id(std::string_view name);

// The snapshots in `folder`, newest first; none when it cannot be listed.
std::vector<HistorySnapshot> list_history_snapshots(const std::string& folder);

// Keeps `content` as the snapshot "{now_ms}.md" in `folder` unless the
// newest one holds the same text, or (unless `force`) is less than five
// minutes old; then keeps the 30 newest. The error text on failure.
std::optional<std::string> add_history_snapshot(const std::string& folder, std::string_view content, bool force,
                                                std::uint64_t now_ms);

}  // namespace velmo
