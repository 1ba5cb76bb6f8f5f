/*
 * Tests lookup, decompression, listing and hash order on tables built in memory. The failure cases
 * reach asset_lookup in three ways: a key that is absent, a stream broken by the fixture, and a
 * valid stream cut short by hand.
 */
#include "asset_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "test_table.h"

namespace velmo {
namespace {

using testing::TestTable;

std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Lookup does no cleaning: case, the leading "/" and a trailing "/" all count. Forgiving forms
// such as "index.html" are handled earlier, by resolve_asset.
TEST(AssetTable, LookupMatchesKeysExactly) {
  TestTable t({{"/index.html", "<p>page"}, {"/assets/a-1.js", "let a = 1;"}});
  const AssetTable table = t.table();
  struct Case {
    const char* key;
    const char* expected;  // nullptr: not found
  } cases[] = {
      {"/index.html", "<p>page"}, {"/assets/a-1.js", "let a = 1;"}, {"/Index.html", nullptr},
      {"index.html", nullptr},    {"/index.html/", nullptr},        {"/assets/a-1.JS", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    auto bytes = asset_lookup(table, c.key);
    if (c.expected) {
      ASSERT_TRUE(bytes) << c.key;
      EXPECT_EQ(text(*bytes), c.expected) << c.key;
    } else {
      EXPECT_FALSE(bytes) << c.key;
    }
  }
}

// The second lookup shows that one bad stream does not affect its neighbours.
TEST(AssetTable, BrokenStreamCountsAsMissing) {
  TestTable t({{"/index.html", "<p>page"}, {"/bad.js", std::string(5000, 'x')}}, {"/bad.js"});
  EXPECT_FALSE(asset_lookup(t.table(), "/bad.js"));
  EXPECT_TRUE(asset_lookup(t.table(), "/index.html"));
}

TEST(AssetTable, TruncatedStreamCountsAsMissing) {
  TestTable t({{"/a.js", std::string(20000, 'q') + "end"}});
  AssetTable table = t.table();
  // A copy of the entry is shortened, so the original table is untouched. `cut` must outlive
  // `shorter`, whose span points at it.
  AssetEntry cut = table.description.entries[0];
  cut.size -= 2;
  AssetTable shorter{{std::span(&cut, 1), table.description.blob, {}, {}}};
  EXPECT_FALSE(asset_lookup(shorter, "/a.js"));
}

TEST(AssetTable, EveryLookupDecompressesIntoItsOwnBuffer) {
  std::string big;
  // The letters repeat every 26 characters, so the output can far outgrow the stream and exercise
  // the growing buffer. The largest product, 199999 * 7919, is about 1.58 billion and fits a
  // 32-bit int.
  for (int i = 0; i < 200000; ++i) big += static_cast<char>('a' + (i * 7919) % 26);
  TestTable t({{"/big.js", big}});
  auto first = asset_lookup(t.table(), "/big.js");
  auto second = asset_lookup(t.table(), "/big.js");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(text(*first), big);
  EXPECT_EQ(*first, *second);
  // Both results are still alive, so different addresses prove separate buffers.
  EXPECT_NE(first->data(), second->data());
}

// The files are given out of order; the expected order is by key bytes, which the binary search
// relies on.
TEST(AssetTable, EntriesComeInTableOrderWithTheirStreams) {
  TestTable t({{"/b.css", "b"}, {"/a.js", "a"}, {"/index.html", "i"}});
  auto entries = asset_entries(t.table());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].key, "/a.js");
  EXPECT_EQ(entries[1].key, "/b.css");
  EXPECT_EQ(entries[2].key, "/index.html");
  EXPECT_EQ(entries[0].compressed.size(), t.table().description.entries[0].size);
}

TEST(AssetTable, HashesOfAPageAreItsOwnThenEveryScripts) {
  TestTable t({{"/index.html", "i"}}, {}, {"'sha256-A'", "'sha256-B'"},
              {{"/index.html", {"'sha256-inline'"}}});
  auto sources = [](const std::vector<ScriptHash>& hashes) {
    std::vector<std::string> out;
    for (auto& h : hashes) out.emplace_back(h.source);
    return out;
  };
  EXPECT_EQ(sources(asset_csp_hashes(t.table(), "/index.html")),
            (std::vector<std::string>{"'sha256-inline'", "'sha256-A'", "'sha256-B'"}));
  // A page with no row, and even an empty key, still gets the global hashes.
  EXPECT_EQ(sources(asset_csp_hashes(t.table(), "/other.html")),
            (std::vector<std::string>{"'sha256-A'", "'sha256-B'"}));
  EXPECT_EQ(sources(asset_csp_hashes(t.table(), "")), (std::vector<std::string>{"'sha256-A'", "'sha256-B'"}));
}

}  // namespace
}  // namespace velmo
