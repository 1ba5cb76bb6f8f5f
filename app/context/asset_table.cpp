/*
 * Finds entries in the sorted description by binary search and decompresses their streams.
 * asset_lookup and asset_csp_hashes share find_key, so both entries and pages must be sorted by
 * key bytes; stream_of and asset_entries hand out views that live only as long as the blob.
 */
#include "asset_table.h"

#include <brotli/decode.h>

#include <algorithm>

namespace velmo {
namespace {

// lower_bound yields the first row not below the key, which may be a different one, so equality is
// checked separately.
template <typename Row>
const Row* find_key(std::span<const Row> rows, std::string_view key) {
  auto it = std::lower_bound(rows.begin(), rows.end(), key,
                             [](const Row& row, std::string_view k) { return row.key < k; });
  if (it == rows.end() || it->key != key) return nullptr;
  return &*it;
}

std::span<const std::uint8_t> stream_of(const AssetTable& table, const AssetEntry& entry) {
  return {table.description.blob + entry.offset, entry.size};
}

// Streams are ours and small, but a broken one must not be served half-done:
// any decoder error, or input left over, counts as no file at all.
std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> stream) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(stream.size());
  const std::uint8_t* next_in = stream.data();
  std::size_t avail_in = stream.size();
  BrotliDecoderResult result;
  do {
    // Grows only when the buffer is full. If 100 bytes were reserved and filled, the next round
    // has 4096, then 8192.
    if (out.size() == out.capacity()) out.reserve(std::max<std::size_t>(4096, out.capacity() * 2));
    std::size_t used = out.size();
    out.resize(out.capacity());
    std::size_t avail_out = out.size() - used;
    std::uint8_t* next_out = out.data() + used;
    result = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // avail_out is now the unused tail; cutting it leaves `size` equal to the bytes written.
    out.resize(out.size() - avail_out);
  } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  BrotliDecoderDestroyInstance(state);
  // The whole stream was offered at once, so a request for more input means it is truncated and
  // fails here.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || avail_in != 0) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> asset_lookup(const AssetTable& table, std::string_view key) {
  const AssetEntry* entry = find_key(table.description.entries, key);
  if (!entry) return std::nullopt;
  return decompress(stream_of(table, *entry));
}

std::vector<AssetView> asset_entries(const AssetTable& table) {
  std::vector<AssetView> views;
  views.reserve(table.description.entries.size());
  for (const AssetEntry& entry : table.description.entries) {
    views.push_back({entry.key, stream_of(table, entry)});
  }
  return views;
}

std::vector<ScriptHash> asset_csp_hashes(const AssetTable& table, std::string_view page_key) {
  std::vector<ScriptHash> hashes;
  // A page without a row of its own is no error and gets just the global hashes.
  if (const PageHashes* page = find_key(table.description.pages, page_key)) {
    hashes.assign(page->hashes.begin(), page->hashes.end());
  }
  const auto& global = table.description.global_hashes;
  hashes.insert(hashes.end(), global.begin(), global.end());
  return hashes;
}

}  // namespace velmo
