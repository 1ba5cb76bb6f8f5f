// Builds small asset tables for tests: files given as text, compressed here.
#pragma once

#include "asset_table.h"

#include <brotli/encode.h>

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace velmo::testing {

// Owns the strings, streams and lists that its table points into, so it must outlive any
// AssetTable obtained from it.
class TestTable {
 public:
  // Files as {key, bytes}, in any order.
  // `corrupt` keys get a stream that does not decompress.
  TestTable(std::initializer_list<std::pair<std::string, std::string>> list, std::vector<std::string> corrupt = {},
            std::vector<std::string> global_hashes = {}, std::vector<std::pair<std::string, std::vector<std::string>>> pages = {}) {
    std::vector<std::pair<std::string, std::string>> files(list);
    // Sorted by key like the generated index.
    std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [key, bytes] : files) {
      keys_.push_back(key);
      std::vector<std::uint8_t> stream(BrotliEncoderMaxCompressedSize(bytes.size()) + 16);
      // Goes in as the buffer's capacity and comes back as the stream's length.
      std::size_t size = stream.size();
      BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                            reinterpret_cast<const std::uint8_t*>(bytes.data()), &size, stream.data());
      stream.resize(size);
      if (std::find(corrupt.begin(), corrupt.end(), key) != corrupt.end()) {
        for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<std::uint8_t>(0xFF - i);
      }
      // The offset is taken before the stream is appended: streams of 10 and 7 bytes get offsets 0
      // and 10.
      entries_.push_back({keys_.back(), static_cast<std::uint32_t>(blob_.size()),
                          static_cast<std::uint32_t>(stream.size())});
      blob_.insert(blob_.end(), stream.begin(), stream.end());
    }
    for (auto& h : global_hashes) {
      texts_.push_back(h);
      global_.push_back({HashKind::Script, texts_.back()});
    }
    for (auto& [key, hashes] : pages) {
      auto& list = page_lists_.emplace_back();
      for (auto& h : hashes) {
        texts_.push_back(h);
        list.push_back({HashKind::Script, texts_.back()});
      }
      texts_.push_back(key);
      // The list is full by now; a later push_back could move the hashes its page refers to.
      pages_.push_back({texts_.back(), list});
    }
    // Keeps the blob from being empty even without files; assetgen also ends its blob with a zero
    // byte.
    blob_.push_back(0);
  }

  // A copy's entries would still point into the original's strings.
  TestTable(const TestTable&) = delete;
  TestTable& operator=(const TestTable&) = delete;

  AssetTable table() const { return AssetTable{{entries_, blob_.data(), global_, pages_}}; }

 private:
  // Deques, because adding at the end leaves earlier strings in place and the views on them valid.
  std::deque<std::string> keys_;
  std::deque<std::string> texts_;
  std::vector<AssetEntry> entries_;
  std::vector<std::uint8_t> blob_;
  std::vector<ScriptHash> global_;
  std::deque<std::vector<ScriptHash>> page_lists_;
  std::vector<PageHashes> pages_;
};

}  // namespace velmo::testing
