/*
 * Pins the permission table, its scopes, the glob matcher and the gate to expected values written
 * out by hand. The first two tests walk the whole table, so adding, removing or rescoping a key
 * needs a matching change here. The last two run rows of cases, the gate's rows comparing the full
 * refusal text as well as the decision.
 */
#include "permissions.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace velmo {
namespace {

TEST(Permissions, HasTheKeysOfTwelveGroupsEachGrantedToMainFromOwnPages) {
  std::map<std::string, int> groups;
  // Empty at first, which sorts below any key, so the first comparison passes.
  std::string previous;
  for (const PermissionEntry& entry : permission_table()) {
    std::string key(entry.key);
    ASSERT_TRUE(key.starts_with("plugin:")) << key;
    size_t bar = key.find('|');
    ASSERT_NE(bar, std::string::npos) << key;
    // The prefix "plugin:" is 7 characters long. In "plugin:menu|append" the bar is at 11, so the
    // 4 characters from 7 on give "menu".
    groups[key.substr(7, bar - 7)] += 1;
    // Strictly less, so a duplicate key fails here although the build's own order check accepts
    // it.
    EXPECT_LT(previous, key);
    previous = key;
    EXPECT_EQ(entry.grant.window, "main") << key;
    EXPECT_TRUE(entry.grant.local_only) << key;
    // Compares addresses: the lookup must return the table's own entry, not an equal one
    // elsewhere.
    EXPECT_EQ(find_permission(key), &entry);
  }
  EXPECT_EQ(permission_table().size(), 105u);
  // The counts add up to the 105 above. Comparing whole maps also catches a group that is new or
  // gone.
  const std::map<std::string, int> expected{
      {"app", 8},  {"dialog", 3}, {"event", 4},     {"http", 5}, {"image", 5},    {"menu", 22},
      {"opener", 1}, {"path", 8}, {"resources", 1}, {"tray", 12}, {"webview", 4}, {"window", 32},
  };
  EXPECT_EQ(groups, expected);
}

TEST(Permissions, ScopesTheFiveFetchKeysAndTheOpener) {
  const std::map<std::string_view, int> scoped{
      {"plugin:http|fetch", 1},     {"plugin:http|fetch_cancel", 2},      {"plugin:http|fetch_send", 3},
      {"plugin:http|fetch_read_body", 4}, {"plugin:http|fetch_cancel_body", 5}, {"plugin:opener|open_url", 6},
  };
  for (const PermissionEntry& entry : permission_table()) {
    auto it = scoped.find(entry.key);
    // Keys not listed above must have scope 0, so a scope given to another operation by mistake
    // fails too.
    EXPECT_EQ(entry.grant.scope, it == scoped.end() ? 0 : it->second) << entry.key;
  }
  EXPECT_TRUE(update_feed_url().starts_with("https://"));
  EXPECT_TRUE(update_feed_url().ends_with("/downloads/latest.json"));
  for (int id = 1; id <= 5; ++id) {
    const ScopeRules* rules = scope_rules(id);
    // Asserted because the lines below dereference the pointer.
    ASSERT_NE(rules, nullptr);
    ASSERT_EQ(rules->allow.size(), 1u);
    EXPECT_EQ(rules->allow[0], update_feed_url());
    EXPECT_TRUE(rules->deny.empty());
  }
  const ScopeRules* opener = scope_rules(6);
  ASSERT_EQ(opener->allow.size(), 3u);
  EXPECT_EQ(opener->allow[0], "https://*");
  EXPECT_EQ(opener->allow[1], "http://*");
  EXPECT_EQ(opener->allow[2], "mailto:*");
  // The ids just outside the valid range on either side.
  EXPECT_EQ(scope_rules(0), nullptr);
  EXPECT_EQ(scope_rules(7), nullptr);
}

TEST(Permissions, GlobMatchesStarAsAnyRun) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  };
  const Case cases[] = {
      {"main", "main", true},       {"main", "main2", false},     {"main", "", false},
      {"*", "", true},              {"*", "anything", true},      {"https://*", "https://a/b?c", true},
      {"https://*", "https:/", false}, {"https://*", "http://a", false}, {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},   {"mailto:*", "mailto:", true},
  };
  // "mailto:*" against "mailto:" shows that a star may match nothing, while "https:/" fails
  // because it ends inside the fixed part. In "aXbYbZc" the second star has to run over a "b" to
  // reach the "c".
  for (const Case& c : cases) EXPECT_EQ(glob_match(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
}

TEST(Permissions, GateRefusesOrLetsThrough) {
  std::string feed(update_feed_url());
  // An empty answer means the operation may run. The URL is an owned string because GateRequest
  // keeps only a view, and rows such as feed + "?x" are built from temporaries.
  struct Case {
    const char* key;
    const char* window;
    bool own_page;
    std::optional<std::string> url;
    std::optional<std::string> answer;
  };
  const Case cases[] = {
      // Let through.
      {"plugin:http|fetch", "main", true, feed, std::nullopt},
      {"plugin:http|fetch_cancel", "main", true, std::nullopt, std::nullopt},
      {"plugin:opener|open_url", "main", true, "mailto:someone@example.org", std::nullopt},
      {"plugin:opener|open_url", "main", true, "https://example.org/x", std::nullopt},
      {"plugin:opener|open_url", "main", true, "http://example.org", std::nullopt},
      {"plugin:window|set_title", "main", true, std::nullopt, std::nullopt},
      {"plugin:window|set_theme", "main", true, std::nullopt, std::nullopt},
      {"plugin:window|close", "main", true, std::nullopt, std::nullopt},
      {"plugin:window|destroy", "main", true, std::nullopt, std::nullopt},
      {"plugin:dialog|message", "main", true, std::nullopt, std::nullopt},
      // Refused.
      {"plugin:http|fetch", "main", true, "https://example.org/downloads/latest.json",
       "https://example.org/downloads/latest.json: url not allowed"},
      {"plugin:http|fetch", "main", true, feed + "?x", feed + "?x: url not allowed"},
      {"plugin:opener|open_url", "main", true, "file:///etc/passwd", "file:///etc/passwd: url not allowed"},
      {"plugin:opener|open_url", "main", true, "tel:123", "tel:123: url not allowed"},
      {"plugin:dialog|ask", "main", true, std::nullopt, "plugin:dialog|ask not allowed"},
      {"plugin:dialog|confirm", "main", true, std::nullopt, "plugin:dialog|confirm not allowed"},
      {"plugin:nope|nope", "main", true, std::nullopt, "plugin:nope|nope not allowed"},
      {"plugin:window|set_title", "other", true, std::nullopt, "plugin:window|set_title not allowed"},
      {"plugin:window|set_title", "", true, std::nullopt, "plugin:window|set_title not allowed"},
      {"plugin:window|set_title", "main", false, std::nullopt, "plugin:window|set_title not allowed"},
      {"plugin:window|set_size", "main", true, std::nullopt, "plugin:window|set_size not allowed"},
  };
  for (const Case& c : cases) {
    // The view points into the row of cases, which outlives the request.
    GateRequest request{c.key, c.window, c.own_page, c.url ? std::optional<std::string_view>(*c.url) : std::nullopt};
    // The two feed rows differ only by "?x", which shows that the feed's address is matched whole
    // and not as a prefix.
    EXPECT_EQ(check_shell_operation(request), c.answer) << c.key << " " << c.url.value_or("");
  }
}

}  // namespace
}  // namespace velmo
