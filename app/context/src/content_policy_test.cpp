/*
 * Checks both fixed policies word for word, then checks that extra sources land at the end of
 * their own directive and leave the rest of the policy unchanged.
 */
#include "content_policy.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmo {
namespace {

// Written out again rather than taken from content_policy(), so that a change to the policy has to
// be made in both places.
constexpr std::string_view PRODUCTION =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
    "font-src 'self' data:; connect-src 'self' ipc:; object-src 'none'; base-uri 'self'; form-action 'none'; "
    "frame-ancestors 'none'";

TEST(ContentPolicy, ProductionIsTheTenDirectives) { EXPECT_EQ(content_policy().production, PRODUCTION); }

TEST(ContentPolicy, DevelopmentAddsTheLocalServerAtTheEndOfConnectSrc) {
  EXPECT_EQ(content_policy().development,
            "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
            "font-src 'self' data:; connect-src 'self' ipc: ws://localhost:* http://localhost:*; object-src 'none'; "
            "base-uri 'self'; form-action 'none'; frame-ancestors 'none'");
}

// `text` with the first `from` replaced by `to`.
std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
  std::string out(text);
  // `from` must occur in the text: otherwise find gives npos and replace throws std::out_of_range.
  out.replace(out.find(from), from.size(), to);
  return out;
}

TEST(ContentPolicy, AddsThePageHashesToTheirDirectives) {
  std::vector<std::string> scripts{"'sha256-AAA='", "'sha256-BBB='"};
  std::vector<std::string> styles{"'sha256-CCC='"};
  // With no sources the policy comes back unchanged.
  EXPECT_EQ(policy_for_page(PRODUCTION, {}), PRODUCTION);
  EXPECT_EQ(policy_for_page(PRODUCTION, scripts),
            replaced(PRODUCTION, "script-src 'self';", "script-src 'self' 'sha256-AAA=' 'sha256-BBB=';"));
  std::string expected = replaced(content_policy().development, "script-src 'self';", "script-src 'self' 'sha256-AAA=' 'sha256-BBB=';");
  // 'unsafe-inline' occurs only in style-src, so the first match is the right place.
  expected = replaced(expected, "'unsafe-inline';", "'unsafe-inline' 'sha256-CCC=';");
  EXPECT_EQ(policy_for_page(content_policy().development, scripts, styles), expected);
  // A directive standing first or last gets its sources at its own end.
  std::vector<std::string> one{"'x'"};
  // No ";" follows here, so the end of the text serves as the directive's end.
  EXPECT_EQ(policy_for_page("script-src 'self'", one), "script-src 'self' 'x'");
  EXPECT_EQ(policy_for_page("default-src 'self'; script-src 'self'", one), "default-src 'self'; script-src 'self' 'x'");
}

}  // namespace
}  // namespace velmo
