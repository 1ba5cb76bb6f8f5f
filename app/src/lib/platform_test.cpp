/*
 * Checks that an answer reaches its delivery hook once, and that the application folders follow
 * absolute XDG variables and otherwise fall back to the home folder. One test records deliveries
 * as text; the other sets the process environment before the lookup.
 */
#include "lib/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace velmo {
namespace {

class RecordingAnswer final : public Answer {
 public:
  std::string got;

 protected:
  void deliver_json(std::string text) override { got += "json " + text + ";"; }
  void deliver_bytes(std::vector<std::uint8_t> data) override { got += "bytes " + std::to_string(data.size()) + ";"; }
  void deliver_error(std::string message) override { got += "error " + message + ";"; }
};

TEST(Platform, AnAnswerIsDeliveredOnce) {
  RecordingAnswer a;
  EXPECT_FALSE(a.answered());
  a.bytes({1, 2});
  EXPECT_TRUE(a.answered());
  EXPECT_EQ(a.got, "bytes 2;");
#ifdef NDEBUG
  // Outside debug builds a second answer is ignored (debug builds assert).
  a.error("late");
  EXPECT_EQ(a.got, "bytes 2;");
#endif
}

struct Env {
  const char* name;
  const char* value;  // null: unset
};

// Changes the environment of the whole process and does not restore it, so the values outlast the
// test that set them.
void apply(std::initializer_list<Env> env) {
  for (const Env& e : env) {
    if (e.value)
      setenv(e.name, e.value, 1);
    else
      unsetenv(e.name);
  }
}

TEST(Platform, FoldersFollowTheXdgVariablesOrTheirDefaults) {
  // One case for each variable: an absolute value, an unset one and a relative one.
  apply({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/x/config"}, {"XDG_DATA_HOME", nullptr},
         {"XDG_CACHE_HOME", "relative/cache"}});
  auto got = xdg_app_folders();
  ASSERT_TRUE(std::holds_alternative<AppFolders>(got));
  auto& f = std::get<AppFolders>(got);
  EXPECT_EQ(f.config, "/x/config/org.velmo.Velmo");
  EXPECT_EQ(f.data, "/home/u/.local/share/org.velmo.Velmo");
  EXPECT_EQ(f.cache, "/home/u/.cache/org.velmo.Velmo");  // a relative value is ignored
}

}  // namespace
}  // namespace velmo
