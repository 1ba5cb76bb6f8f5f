/*
 * Checks the path from request to response against a small made-up site, then the decoding, policy
 * and type helpers on their own. The resolver tests each build a fresh table, and those expecting
 * a hit go through resolve_ok, which turns an error into a test failure. Tables of cases carry the
 * input in the failure message, so a broken row can be told from its neighbours.
 */
#include "asset_resolve.h"

#include <gtest/gtest.h>

#include "test_table.h"

namespace velmo {
namespace {

using testing::TestTable;

constexpr std::string_view POLICY = "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'";
// The length is explicit because the literal holds NUL bytes; without it the string would stop
// after the eight signature bytes.
const std::string PNG("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

// The arguments are the files, the keys whose streams must fail to decompress, the hashes shared
// by all pages, and each page's own hashes. data-KL12.svg holds PNG bytes on purpose, so that name
// and signature disagree.
TestTable site() {
  return TestTable({{"/index.html", "<!doctype html><title>Velmo</title>"},
                    {"/assets/index-AB12.js", "export const a = 1;"},
                    {"/assets/index-CD34.css", "body{}"},
                    {"/assets/font-EF56.woff2", "wOF2\x00\x01rest"},
                    {"/assets/icon-GH78.png", PNG},
                    {"/assets/logo-IJ90.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>"},
                    {"/assets/data-KL12.svg", PNG},
                    {"/assets/a b.css", "spaced"},
                    {"/broken.html", "never seen"},
                    {"/about/index.html", "<p>about"}},
                   {"/broken.html"}, {"'sha256-AAA'", "'sha256-BBB'"}, {{"/index.html", {}}});
}

// Resolves with POLICY and returns an empty response after recording a failure, so a caller's loop
// goes on to its remaining cases.
AssetResponse resolve_ok(const AssetTable& table, std::string_view path, std::vector<std::string>* tried = nullptr) {
  auto result = resolve_asset(table, path, POLICY, tried);
  if (auto* error = std::get_if<std::string>(&result)) {
    ADD_FAILURE() << path << ": " << *error;
    return {};
  }
  return std::get<AssetResponse>(std::move(result));
}

// The last three rows all end at the page for different reasons: a missing script, a route with no
// file, and a file that is present but broken. The missing ".js" must come back as text/html with
// a policy, which shows that the found key sets both.
TEST(ResolveAsset, PathsReachTheirFiles) {
  TestTable t = site();
  struct Case {
    const char* path;
    const char* key;
    const char* type;
    bool policy;
  } cases[] = {
      {"/", "/index.html", "text/html", true},
      {"", "/index.html", "text/html", true},
      {"/index.html", "/index.html", "text/html", true},
      {"/assets/index-AB12.js", "/assets/index-AB12.js", "text/javascript", false},
      {"/assets/index-AB12.js/", "/assets/index-AB12.js", "text/javascript", false},
      {"assets/index-AB12.js", "/assets/index-AB12.js", "text/javascript", false},
      {"/assets/index-CD34.css", "/assets/index-CD34.css", "text/css", false},
      {"/assets/font-EF56.woff2", "/assets/font-EF56.woff2", "font/woff2", false},
      {"/assets/icon-GH78.png", "/assets/icon-GH78.png", "image/png", false},
      {"/assets/logo-IJ90.svg", "/assets/logo-IJ90.svg", "image/svg+xml", false},
      {"/assets/data-KL12.svg", "/assets/data-KL12.svg", "image/svg+xml", false},
      {"/assets/a%20b.css", "/assets/a b.css", "text/css", false},
      {"/about", "/about/index.html", "text/html", true},
      {"/assets/missing-ZZ.js", "/index.html", "text/html", true},
      {"/settings", "/index.html", "text/html", true},
      {"/broken.html", "/index.html", "text/html", true},
  };
  for (const Case& c : cases) {
    AssetResponse r = resolve_ok(t.table(), c.path);
    EXPECT_EQ(r.key, c.key) << c.path;
    EXPECT_EQ(r.content_type, c.type) << c.path;
    EXPECT_EQ(r.content_security_policy.has_value(), c.policy) << c.path;
  }
}

// "/settings" misses three times before the page answers, so `tried` must hold four keys, the
// successful one included.
TEST(ResolveAsset, FallbacksAreTriedInOrder) {
  TestTable t = site();
  std::vector<std::string> tried;
  AssetResponse r = resolve_ok(t.table(), "/settings", &tried);
  EXPECT_EQ(r.key, "/index.html");
  EXPECT_EQ(tried, (std::vector<std::string>{"/settings", "/settings.html", "/settings/index.html", "/index.html"}));
  EXPECT_EQ(std::string(r.body.begin(), r.body.end()), "<!doctype html><title>Velmo</title>");
}

// The style directive stays as it was because both hashes are script hashes.
TEST(ResolveAsset, PagePolicyCarriesTheHashes) {
  TestTable t = site();
  AssetResponse r = resolve_ok(t.table(), "/");
  EXPECT_EQ(r.content_security_policy,
            "default-src 'self'; script-src 'self' 'sha256-AAA' 'sha256-BBB'; style-src 'self' 'unsafe-inline'");
}

// The table has no page, so even the last candidate misses. The message shows the cleaned path:
// the leading "/" is gone and %41 has become "A".
TEST(ResolveAsset, NoPageIsAnErrorNamingThePath) {
  TestTable t({{"/assets/a.js", "a"}});
  auto result = resolve_asset(t.table(), "/x%41y", POLICY);
  ASSERT_TRUE(std::holds_alternative<std::string>(result));
  EXPECT_EQ(std::get<std::string>(result), "xAy: no such asset");
}

// The number of replacements matters as much as their presence. %E2%82 is a valid start cut short
// and gives one. In %ED%A0%80, A0 is outside the range allowed after ED, so ED falls alone, then
// A0 and 80 each fall as stray continuation bytes, giving three. %C0%AF gives two, as neither byte
// can start a sequence.
TEST(PercentDecode, InvalidUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"plain", "plain"},
      {"%41%62", "Ab"},
      {"a%2Fb", "a/b"},
      {"%zz%4", "%zz%4"},
      {"%", "%"},
      {"%C3%A9", "\xC3\xA9"},
      {"%FF", "\xEF\xBF\xBD"},
      {"%E2%82x", "\xEF\xBF\xBDx"},
      {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
      {"%F0%9F%98", "\xEF\xBF\xBD"},
      {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(percent_decode_lossy(c.in), c.out) << c.in;
}

TEST(PolicyWithHashes, ScriptAndStyleHashesJoinTheirDirectives) {
  const ScriptHash hashes[] = {{HashKind::Script, "'sha256-s'"}, {HashKind::Style, "'sha256-t'"}};
  EXPECT_EQ(policy_with_hashes("default-src 'self'; script-src 'self'; style-src 'self'", hashes),
            "default-src 'self'; script-src 'self' 'sha256-s'; style-src 'self' 'sha256-t'");
  // No directive is created when script-src is absent: the hashes are left out and the text comes
  // back unchanged.
  EXPECT_EQ(policy_with_hashes("default-src 'self'", hashes), "default-src 'self'");
  EXPECT_EQ(policy_with_hashes("script-src 'self'", {}), "script-src 'self'");
}

// "/a.bin" with PNG bytes shows the signature winning over an unknown extension, while "/a.svg"
// with the same bytes keeps its type by name. Text content matches no signature, so the extension
// decides, down to the octet-stream default for "/a.unknown".
TEST(ContentType, SignatureBeatsExtensionExceptForSvg) {
  auto bytes = [](std::string_view s) {
    return std::vector<std::uint8_t>(s.begin(), s.end());
  };
  struct Case {
    const char* path;
    std::string content;
    const char* type;
  } cases[] = {
      {"/a.js", "let x;", "text/javascript"},       {"/a.mjs", "let x;", "text/javascript"},
      {"/a.css", "p{}", "text/css"},                {"/a.woff2", "wOF2....", "font/woff2"},
      {"/a.woff", "wOFF....", "font/woff"},         {"/a.png", PNG, "image/png"},
      {"/a.bin", PNG, "image/png"},                 {"/a.svg", PNG, "image/svg+xml"},
      {"/a.html", "<!doctype html>", "text/html"},  {"/a.unknown", "text", "application/octet-stream"},
      {"/a.ttf", std::string("\0\1\0\0", 4), "font/ttf"},
  };
  for (const Case& c : cases) EXPECT_EQ(content_type_for(c.path, bytes(c.content)), c.type) << c.path;
}

}  // namespace
}  // namespace velmo
