/*
 * Pins both policy texts and then checks them in use, with the real embedded assets. The last test
 * follows the policy from content_policy through generate_context into resolve_asset.
 */
#include "content_policy.h"

#include <gtest/gtest.h>

#include "asset_resolve.h"
#include "context.h"

namespace velmo {
namespace {

// Written out again instead of taken from content_policy(), so that a change to the policy has to
// be made here as well.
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

TEST(ContentPolicy, ServedWithEveryScriptHashOnThePageOnly) {
  AppContext context = generate_context(embedded_assets());
  EXPECT_EQ(context.settings.security.policy, PRODUCTION);
  EXPECT_EQ(context.settings.security.dev_policy, content_policy().development);

  std::string hashes;
  for (const ScriptHash& hash : asset_csp_hashes(context.assets, "/index.html")) {
    // The expected text below adds hashes to script-src only, so a style hash would make the
    // comparison meaningless.
    ASSERT_EQ(hash.kind, HashKind::Script);
    hashes += " " + std::string(hash.source);
  }
  ASSERT_FALSE(hashes.empty());
  std::string expected(PRODUCTION);
  // "script-src 'self'" is 17 characters long, so the hashes are inserted right after it, before
  // the ";".
  expected.replace(expected.find("script-src 'self'") + 17, 0, hashes);

  auto page = resolve_asset(context.assets, "/index.html", context.settings.security.policy);
  ASSERT_TRUE(std::holds_alternative<AssetResponse>(page));
  EXPECT_EQ(std::get<AssetResponse>(page).content_security_policy, expected);

  size_t others = 0;
  for (const AssetView& entry : asset_entries(context.assets)) {
    if (entry.key.ends_with(".html")) continue;
    auto response = resolve_asset(context.assets, entry.key, context.settings.security.policy);
    ASSERT_TRUE(std::holds_alternative<AssetResponse>(response));
    // A stream that failed to decompress would fall back to the page, so comparing keys also
    // proves that each file was served as itself.
    EXPECT_EQ(std::get<AssetResponse>(response).key, entry.key);
    EXPECT_EQ(std::get<AssetResponse>(response).content_security_policy, std::nullopt) << entry.key;
    ++others;
  }
  // Guards against a build with no other files, where the loop would pass without checking
  // anything.
  EXPECT_GT(others, 0u);
}

}  // namespace
}  // namespace velmo
