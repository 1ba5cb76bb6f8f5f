/*
 * Checks which file names count as snapshots by calling snapshot_id directly, and the size limit
 * by running the history commands on a headless platform with a fixed clock and a temporary data
 * folder.
 */
#include "lib/history.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "lib/clock.h"
#include "lib/test_support.h"
#include "platform/headless/headless_platform.h"

namespace velmo {
namespace {

using testing::exists;
using testing::TempDir;

TEST(History, SnapshotNames) {
  constexpr std::uint64_t MAX = 18446744073709551615ull;
  struct Case {
    const char* name;
    std::optional<std::uint64_t> id;
  } cases[] = {
      {"17.md", 17},
      {"+17.md", 17},
      {"0.md", 0},
      {"007.md", 7},
      {"18446744073709551615.md", MAX},
      {"18446744073709551616.md", std::nullopt},  // overflows
      {"notes.md", std::nullopt},
      {"12a.md", std::nullopt},
      {".md", std::nullopt},
      {"+.md", std::nullopt},
      {"++1.md", std::nullopt},
      {"-1.md", std::nullopt},
      {" 1.md", std::nullopt},
      {"1.MD", std::nullopt},
      {"1.md.tmp", std::nullopt},
      {".1.md.tmp", std::nullopt},
      {"\xEF\xBC\x91.md", std::nullopt},  // a full-width digit
  };
  // from_chars skips no white space and takes no sign for an unsigned value, so only the one "+"
  // removed beforehand is accepted.
  for (const Case& c : cases) EXPECT_EQ(snapshot_id(c.name), c.id) << c.name;
}

// Texts too long for a driver argument go through the same dispatcher here.
TEST(History, TextsOverFiveMebibytesAreNotKept) {
  TempDir t;
  // Must come before the commands run, as they look up the data folder; the variable stays set for
  // the rest of the process.
  setenv("XDG_DATA_HOME", (t / "data").c_str(), 1);
  HeadlessPlatform p;
  p.set_clock_for_testing(std::make_unique<FixedClock>(wall_time_from_milliseconds(1000)));
  auto add = [&](const std::string& path, std::size_t size) {
    return p.run("history_add", nlohmann::json{{"path", path}, {"content", std::string(size, 'x')}, {"force", true}}.dump());
  };
  auto over = add("/d/over.md", HISTORY_MAX_BYTES + 1);
  // A dropped text answers null just like a kept one, so only the absent data folder tells them
  // apart.
  EXPECT_EQ(over.text, "null");
  EXPECT_FALSE(exists(t / "data")) << "nothing is touched";
  auto limit = add("/d/limit.md", HISTORY_MAX_BYTES);
  EXPECT_EQ(limit.text, "null");
  auto listed = p.run("history_list", R"({"path":"/d/limit.md"})");
  // The limit itself is still kept, and the id is the fixed clock's 1000 ms.
  EXPECT_EQ(listed.text, R"([{"id":1000,"size":5242880}])");
}

}  // namespace
}  // namespace velmo
