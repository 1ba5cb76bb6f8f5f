// Absolute URLs as browsers read them (the WHATWG URL standard).
//
// The browser pane and the HTTP runner must agree with the web view on
// what an address means: backslashes in special URLs, tabs and newlines
// dropped, IPv4 numbers in hex and octal, international domain names,
// the percent-encode sets. RFC 3986 parsers differ on all of these, so
// this is the standard's basic parser for input without a base, with its
// serialiser. Relative input fails ("relative URL without a base").
//
// Failures are short lower-case texts, one per kind of host or port
// error; validation errors that the standard tolerates are not reported.
// Domains go to ASCII through ICU's UTS #46 (non-transitional, bidi and
// joiner checks, hyphen and DNS length checks off); ICU stays in url.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmo {

struct Url {
  std::string scheme;  // lower case, without ":"
  std::string username;
  std::string password;
  std::optional<std::string> host;  // serialised: a domain, "[v6]", a dotted IPv4 or an opaque host
  std::optional<std::uint16_t> port;  // none when absent or the scheme's default
  bool opaque_path = false;
  std::string opaque;                  // the path when opaque_path
  std::vector<std::string> segments;   // the path otherwise
  std::optional<std::string> query;    // without "?"
  std::optional<std::string> fragment; // without "#"

  bool special() const;
  std::string path() const;
  std::string href() const;
};

// The URL, or a failure text. Input that is not UTF-8 is read lossily.
std::variant<Url, std::string> parse_url(std::string_view input);

}  // namespace velmo
