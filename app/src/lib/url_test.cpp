/*
 * Exercises the parser through its public result alone: a table of failure texts, one address
 * taken apart field by field, and a file of recorded inputs compared by href. The table and the
 * file go through a helper that flattens the URL-or-failure result into one string, so a mismatch
 * prints the failure's text instead of throwing on the wrong alternative.
 */
#include "lib/url.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace velmo::url_test {

std::string href_or_error(std::string_view input) {
  auto parsed = parse_url(input);
  if (auto* error = std::get_if<std::string>(&parsed)) return "error: " + *error;
  return std::get<Url>(parsed).href();
}

TEST(Url, FailuresNameTheirKind) {
  struct Case {
    const char* input;
    const char* expected;
  } cases[] = {
      {"example.org", "error: relative URL without a base"},
      {"/a", "error: relative URL without a base"},
      {"http://", "error: empty host"},
      {"https://user@/", "error: empty host"},
      {"https://about:blank", "error: invalid port number"},
      {"https://h:65536/", "error: invalid port number"},
      {"http://1.2.3.256/", "error: invalid IPv4 address"},
      {"http://foo.09/", "error: invalid IPv4 address"},
      {"http://[1::2::3]/", "error: invalid IPv6 address"},
      {"http://a%20b/", "error: invalid domain character"},
      {"http://xn--a/", "error: invalid international domain name"},
  };
  for (const Case& c : cases) EXPECT_EQ(href_or_error(c.input), c.expected) << c.input;
}

TEST(Url, PartsOfAParsedAddress) {
  auto url = std::get<Url>(parse_url("HTTPS://u:p@München.DE:8443/a/../b?q#f"));
  EXPECT_EQ(url.scheme, "https");
  EXPECT_EQ(url.username, "u");
  EXPECT_EQ(url.password, "p");
  // ICU's mapping lower-cases the name before the Punycode step, hence "de" from "DE".
  EXPECT_EQ(url.host, "xn--mnchen-3ya.de");
  EXPECT_EQ(url.port, 8443);
  EXPECT_EQ(url.path(), "/b");
  EXPECT_EQ(url.query, "q");
  EXPECT_EQ(url.fragment, "f");
  auto blank = std::get<Url>(parse_url("about:blank"));
  EXPECT_TRUE(blank.opaque_path);
  EXPECT_FALSE(blank.host);
}

// The same href, or a failure, as Node's `new URL` on every input of the
// file (testdata/url_oracle.mjs writes it).
TEST(Url, AgreesWithTheBrowsersParser) {
  std::ifstream in(VELMO_URL_ORACLE);
  ASSERT_TRUE(in) << VELMO_URL_ORACLE;
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    auto row = nlohmann::json::parse(line);
    std::string input = row[0].get<std::string>();
    auto parsed = parse_url(input);
    // Null marks an input that must fail; the failure's wording is not compared.
    if (row[1].is_null()) {
      EXPECT_TRUE(std::holds_alternative<std::string>(parsed))
          << input << " parsed as " << std::get<Url>(parsed).href();
    } else {
      std::string expected = row[1].get<std::string>();
      EXPECT_EQ(href_or_error(input), expected) << input;
    }
    ++count;
  }
  // An empty or cut-off file would otherwise pass with few checks or none.
  EXPECT_GT(count, 300);
}

}  // namespace velmo::url_test
