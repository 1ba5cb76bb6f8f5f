// The front end's files, stored compressed inside the program.
//
// The build's asset generator turns the front end's built folder into one
// blob of brotli streams and a description of it: a key table sorted by
// bytes (the file's path below the built folder with a leading "/"), the
// content-security hashes of every script, and a small table of the hashes
// that belong to each page's own inline scripts. Nothing here reads a file
// at run time; lookups decompress anew on every call into a buffer owned by
// the caller, so the table is read-only and safe on any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace velmo {

enum class HashKind : std::uint8_t { Script, Style };

// One source expression of the policy, "'sha256-{base64}'".
struct ScriptHash {
  HashKind kind;
  std::string_view source;
};

struct AssetEntry {
  std::string_view key;
  std::uint32_t offset;  // into the blob
  std::uint32_t size;    // of the brotli stream
};

struct PageHashes {
  std::string_view key;
  std::span<const ScriptHash> hashes;
};

// Constant data made by the generator (or by a test). Every list is sorted:
// entries and pages by key bytes, global hashes by their text.
struct AssetDescription {
  std::span<const AssetEntry> entries;
  const std::uint8_t* blob = nullptr;
  std::span<const ScriptHash> global_hashes;
  std::span<const PageHashes> pages;
};

struct AssetTable {
  AssetDescription description;
};

struct AssetView {
  std::string_view key;
  std::span<const std::uint8_t> compressed;
};

// The file's bytes, decompressed into a new buffer; nothing when the key is
// not in the table or its stream does not decompress.
std::optional<std::vector<std::uint8_t>> asset_lookup(const AssetTable& table, std::string_view key);
// Every entry with its compressed bytes, in table order.
std::vector<AssetView> asset_entries(const AssetTable& table);
// The page's own hashes followed by those of every script in the table.
std::vector<ScriptHash> asset_csp_hashes(const AssetTable& table, std::string_view page_key);

// The description the build generated from the front end.
const AssetDescription& embedded_assets();

}  // namespace velmo
