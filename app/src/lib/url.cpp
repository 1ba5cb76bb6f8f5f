// The basic URL parser for absolute input, on whole parts rather than a
// character-by-character state machine: the input is split into scheme,
// authority, path, query and fragment by the same delimiters the standard's
// states stop at, and each part is then parsed and encoded as its state would.
#include "url.h"

#include <unicode/uidna.h>

#include <array>
#include <utility>

#include "text.h"

namespace velmo {

namespace {

// In the host parsers below, a std::string is a result and a std::string_view is an error, so
// these constants must stay views. parse_url copies the reason into a std::string, because there
// that type marks the failure.
constexpr std::string_view RELATIVE = "relative URL without a base";
constexpr std::string_view EMPTY_HOST = "empty host";
constexpr std::string_view BAD_PORT = "invalid port number";
constexpr std::string_view BAD_IPV4 = "invalid IPv4 address";
constexpr std::string_view BAD_IPV6 = "invalid IPv6 address";
constexpr std::string_view BAD_DOMAIN_CHAR = "invalid domain character";
constexpr std::string_view BAD_IDN = "invalid international domain name";

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  // Setting bit 0x20 folds "A" to "a", so "F" and "f" both give 15. The caller must have checked
  // is_hex first.
  return (c | 0x20) - 'a' + 10;
}

// Default ports of the special schemes; 0 for file, -1 for others.
int default_port(std::string_view scheme) {
  // The comparison is exact, so the scheme must already be in lower case. Url::special() takes
  // anything but -1 as special, which is why file needs a value of its own.
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  if (scheme == "file") return 0;
  return -1;
}

// The bytes to escape depend on the part of the URL being written. C0 is the smallest set and
// serves opaque paths and the hosts of non-special schemes.
enum class EncodeSet { C0, Fragment, Query, SpecialQuery, Path, Userinfo };

bool in_set(unsigned char c, EncodeSet set) {
  // Controls, DEL and every non-ASCII byte are escaped in all sets, so encoded text is printable
  // ASCII.
  if (c < 0x20 || c > 0x7e) return true;
  switch (set) {
    case EncodeSet::C0:
      return false;
    case EncodeSet::Fragment:
      return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::Query:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case EncodeSet::SpecialQuery:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '\'';
    case EncodeSet::Path:
      // "^" stays, as in the parsers of the web views we run beside.
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' || c == '`' || c == '{' ||
             c == '}';
    case EncodeSet::Userinfo:
      // The delimiters "/", ":" and "@" are escaped here so that a user name or password cannot
      // end early when href() is parsed again. The range "[" to "^" also covers the backslash and
      // "]".
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '?' || c == '`' || c == '{' ||
             c == '}' || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || (c >= '[' && c <= '^') ||
             c == '|';
  }
  return false;
}

void encode_into(std::string& out, std::string_view text, EncodeSet set) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    // "%" is in none of the sets, so escapes already present are kept and not doubled: "a%20b c"
    // becomes "a%20b%20c". A non-ASCII character gives one escape for each byte, "é" giving
    // "%C3%A9".
    if (in_set(c, set)) {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    } else {
      out += ch;
    }
  }
}

std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hex digits after it is copied as it stands, so decoding cannot fail: "%4"
    // and "%zz" come out unchanged.
    if (text[i] == '%' && i + 2 < text.size() && is_hex(text[i + 1]) && is_hex(text[i + 2])) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool forbidden_host(unsigned char c) {
  return c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '#' || c == '/' || c == ':' ||
         c == '<' || c == '>' || c == '?' || c == '@' || c == '[' || c == '\\' || c == ']' || c == '^' || c == '|';
}
// "%" is refused only for special hosts, which have been percent-decoded by then; a non-special
// host may keep its escapes.
bool forbidden_domain(unsigned char c) { return forbidden_host(c) || c < 0x20 || c == '%' || c == 0x7f; }

// ------------------------------------------------------------------ IPv4

// One part of an IPv4 address in decimal, octal ("0" prefix) or hex ("0x").
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  // An empty part is an error, which is how "1..2" fails; a single trailing dot has been dropped
  // by parse_ipv4 before.
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    // Nothing need follow the prefix: "0x" alone leaves the loop nothing to read and counts as 0.
    // A lone "0" is too short for either prefix and is read as decimal.
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : part) {
    int digit;
    if (radix == 16 && is_hex(c)) digit = hex_value(c);
    else if (radix == 10 && is_digit(c)) digit = c - '0';
    else if (radix == 8 && c >= '0' && c <= '7') digit = c - '0';
    else return std::nullopt;
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    // The cap lies above 2^32, the largest limit parse_ipv4 compares with, and is low enough that
    // the next multiplication by 16 still fits in 64 bits.
    if (value > 0xffffffffULL * 256) value = 0xffffffffULL * 256;  // saturates: any larger value fails alike
  }
  return value;
}

std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = text.find('.', start);
    // At least one part is pushed even for empty text, so callers may use back() without a check.
    // "a." gives "a" and an empty part.
    parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

bool ends_in_number(std::string_view domain) {
  auto parts = split_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X'))
    return last.substr(2).find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
  return false;
}

std::variant<std::string, std::string_view> parse_ipv4(std::string_view domain) {
  auto parts = split_dots(domain);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return BAD_IPV4;
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    auto n = ipv4_number(part);
    if (!n) return BAD_IPV4;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return BAD_IPV4;
  if (numbers.back() >= (1ULL << (8 * (5 - numbers.size())))) return BAD_IPV4;
  std::uint64_t ipv4 = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) ipv4 += numbers[i] << (8 * (3 - i));
  std::string out;
  for (int i = 3; i >= 0; --i) {
    out += std::to_string((ipv4 >> (8 * i)) & 255);
    if (i) out += '.';
  }
  return out;
}

// ------------------------------------------------------------------ IPv6

std::variant<std::string, std::string_view> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  // `piece` is the next of the eight 16-bit pieces to fill; `compress` is the index just after the
  // "::", or -1 while none has been seen.
  int piece = 0;
  int compress = -1;
  std::size_t p = 0;
  auto at = [&](std::size_t i) -> char { return i < input.size() ? input[i] : '\0'; };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return BAD_IPV6;
    p += 2;
    // The "::" takes up one piece, left at zero, so it stands for at least one zero piece.
    compress = ++piece;
  }
  while (p < input.size()) {
    if (piece == 8) return BAD_IPV6;
    // The colon that ends a piece is consumed with that piece below, so a colon found here is the
    // second of a "::". Only one is allowed, since two would leave their lengths open.
    if (at(p) == ':') {
      if (compress != -1) return BAD_IPV6;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && p < input.size() && is_hex(at(p))) {
      value = value * 16 + static_cast<unsigned>(hex_value(at(p)));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return BAD_IPV6;
      // The digits before the dot were read as hex; going back reads them again as decimal. A
      // dotted tail fills two pieces, so it cannot start after piece 6.
      p -= static_cast<std::size_t>(length);
      if (piece > 6) return BAD_IPV6;
      int numbers_seen = 0;
      while (p < input.size()) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4) ++p;
          else return BAD_IPV6;
        }
        if (!is_digit(at(p))) return BAD_IPV6;
        while (is_digit(at(p))) {
          int number = at(p) - '0';
          // A zero followed by another digit is refused, so "01" fails here, unlike in parse_ipv4,
          // where it is octal.
          if (ipv4_piece == -1) ipv4_piece = number;
          else if (ipv4_piece == 0) return BAD_IPV6;
          else ipv4_piece = ipv4_piece * 10 + number;
          if (ipv4_piece > 255) return BAD_IPV6;
          ++p;
        }
        // Two decimal numbers share one piece: 192.168 gives 192 * 256 + 168 = 0xC0A8. That is why
        // `piece` advances after the second and the fourth.
        address[static_cast<std::size_t>(piece)] =
            static_cast<std::uint16_t>(address[static_cast<std::size_t>(piece)] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return BAD_IPV6;
      break;
    }
    if (at(p) == ':') {
      ++p;
      // A single colon may not end the address. "1::" passes, because its second colon is still
      // unread at this point.
      if (p >= input.size()) return BAD_IPV6;
    } else if (p < input.size()) {
      return BAD_IPV6;
    }
    address[static_cast<std::size_t>(piece)] = static_cast<std::uint16_t>(value);
    ++piece;
  }
  if (compress != -1) {
    // Moves the pieces read after the "::" to the end, leaving zeros in the gap. For "1::2"
    // compress is 2 and piece is 3, so one swap exchanges address[2] with address[7].
    int swaps = piece - compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[static_cast<std::size_t>(piece)], address[static_cast<std::size_t>(compress + swaps - 1)]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return BAD_IPV6;
  }
  // The first longest run of two or more zero pieces is written "::".
  int best = -1, best_length = 1;
  for (int i = 0; i < 8;) {
    if (address[static_cast<std::size_t>(i)] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[static_cast<std::size_t>(j)] == 0) ++j;
    // The strict comparison keeps the first of equal runs, and starting best_length at 1 leaves a
    // lone zero piece written as "0".
    if (j - i > best_length) {
      best = i;
      best_length = j - i;
    }
    i = j;
  }
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out = "[";
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && address[static_cast<std::size_t>(i)] == 0) continue;
    ignore0 = false;
    if (i == best) {
      // The piece before the run has already written its own colon, so one more makes "::"; at
      // index 0 there is none and both are written.
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    unsigned v = address[static_cast<std::size_t>(i)];
    std::string hex;
    // Runs at least once so that a zero piece gives "0"; larger values get no leading zeros.
    do {
      hex.insert(hex.begin(), HEX[v & 15]);
      v >>= 4;
    } while (v);
    out += hex;
    if (i != 7) out += ':';
  }
  out += ']';
  return out;
}

// ------------------------------------------------------------------ hosts

std::variant<std::string, std::string_view> domain_to_ascii(const std::string& domain) {
  // Plain ASCII without punycode labels needs no UTS #46 processing.
  bool plain = is_ascii(domain);
  // A label that starts with "xn--" claims to be punycode already, so even pure ASCII must then go
  // through ICU to be checked.
  if (plain) {
    std::string lower;
    ascii_lower_into(domain, lower);
    if (lower.rfind("xn--", 0) != 0 && lower.find(".xn--") == std::string::npos) return lower;
  }
  UErrorCode status = U_ZERO_ERROR;
  UIDNA* idna = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII, &status);
  if (U_FAILURE(status)) return BAD_IDN;
  std::string out(domain.size() * 4 + 64, '\0');
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  int32_t n = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                                     static_cast<int32_t>(out.size()), &info, &status);
  // On overflow ICU returns the length it needs, so one retry with exactly that size is enough.
  // The status and info must be reset first, because ICU functions return at once when handed a
  // failed status.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    out.assign(static_cast<std::size_t>(n), '\0');
    info = UIDNA_INFO_INITIALIZER;
    n = uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                               static_cast<int32_t>(out.size()), &info, &status);
  }
  uidna_close(idna);
  // Length, empty-label and hyphen findings do not reject the host; any other error bit does.
  constexpr std::uint32_t IGNORED = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                    UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                    UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  if (U_FAILURE(status) || (info.errors & ~IGNORED) != 0) return BAD_IDN;
  out.resize(static_cast<std::size_t>(n));
  // Mapping can remove every character, as with a host made only of soft hyphens (U+00AD).
  if (out.empty()) return BAD_IDN;
  return out;
}

std::variant<std::string, std::string_view> parse_host(std::string_view input, bool special) {
  if (!input.empty() && input.front() == '[') {
    // A lone "[" fails here too, since its last character is no "]", so the length passed to
    // substr cannot wrap.
    if (input.back() != ']') return BAD_IPV6;
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  if (!special) {
    for (char c : input)
      if (forbidden_host(static_cast<unsigned char>(c))) return BAD_DOMAIN_CHAR;
    std::string out;
    // A non-special host keeps its letter case and its escapes, and is not tried as an IPv4
    // address.
    encode_into(out, input, EncodeSet::C0);
    return out;
  }
  // Decoding comes before the mapping, and the character check after it, so a delimiter hidden in
  // an escape is still caught: "a%2Fb" becomes "a/b" and is refused.
  std::string domain = lossy_utf8(percent_decode(input));
  auto ascii = domain_to_ascii(domain);
  if (auto* error = std::get_if<std::string_view>(&ascii)) return *error;
  std::string& host = std::get<std::string>(ascii);
  for (char c : host)
    if (forbidden_domain(static_cast<unsigned char>(c))) return BAD_DOMAIN_CHAR;
  // Tested on the mapped host, so digits written as escapes are recognised as an address as well.
  if (ends_in_number(host)) return parse_ipv4(host);
  return host;
}

// ------------------------------------------------------------------ paths

bool is_single_dot(std::string_view s) { return s == "." || ascii_iequals(s, "%2e"); }
bool is_double_dot(std::string_view s) {
  return s == ".." || ascii_iequals(s, ".%2e") || ascii_iequals(s, "%2e.") || ascii_iequals(s, "%2e%2e");
}
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_drive_letter(std::string_view s) { return s.size() == 2 && is_alpha(s[0]) && s[1] == ':'; }

void shorten_path(Url& url) {
  if (url.segments.empty()) return;
  if (url.scheme == "file" && url.segments.size() == 1 && is_normalized_drive_letter(url.segments[0])) return;
  url.segments.pop_back();
}

// The path state over the whole path text (its leading slash already taken).
void parse_path(Url& url, std::string_view text) {
  bool special = url.special();
  std::size_t start = 0;
  for (;;) {
    std::size_t end = start;
    while (end < text.size() && !(text[end] == '/' || (special && text[end] == '\\'))) ++end;
    bool last = end >= text.size();
    std::string_view raw = text.substr(start, end - start);
    if (is_double_dot(raw)) {
      shorten_path(url);
      // A final dot segment leaves an empty one, which keeps the trailing slash: "a/b/.." gives
      // "/a/", while "a/../b" gives "/b".
      if (last) url.segments.emplace_back();
    } else if (is_single_dot(raw)) {
      if (last) url.segments.emplace_back();
    } else {
      std::string segment;
      encode_into(segment, raw, EncodeSet::Path);
      // Only the first segment of a file path can be a drive, so "C|" becomes "C:" there and stays
      // as written deeper down. shorten_path depends on this normalized form.
      if (url.scheme == "file" && url.segments.empty() && is_windows_drive_letter(segment)) segment[1] = ':';
      url.segments.push_back(std::move(segment));
    }
    if (last) break;
    start = end + 1;
  }
}

}  // namespace

bool Url::special() const { return default_port(scheme) != -1; }

std::string Url::path() const {
  if (opaque_path) return opaque;
  std::string out;
  for (const std::string& segment : segments) {
    out += '/';
    out += segment;
  }
  return out;
}

std::string Url::href() const {
  std::string out = scheme + ":";
  if (host) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out += '@';
    }
    out += *host;
    if (port) out += ":" + std::to_string(*port);
  } else if (!opaque_path && segments.size() > 1 && segments[0].empty()) {
    // Without a host, a path that begins with "//" would be read back as an authority. The "/."
    // prevents that and vanishes on parsing: "a:/.//x" has the path "//x".
    out += "/.";
  }
  out += path();
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::variant<Url, std::string> parse_url(std::string_view raw) {
  // Leading and trailing C0 controls and spaces go; tabs and newlines go everywhere.
  std::size_t b = 0, e = raw.size();
  while (b < e && static_cast<unsigned char>(raw[b]) <= 0x20) ++b;
  while (e > b && static_cast<unsigned char>(raw[e - 1]) <= 0x20) --e;
  std::string input;
  for (char c : lossy_utf8(raw.substr(b, e - b)))
    if (c != '\t' && c != '\n' && c != '\r') input += c;

  Url url;
  std::size_t p = 0;
  if (input.empty() || !is_alpha(input[0])) return std::string(RELATIVE);
  while (p < input.size() && (is_alpha(input[p]) || is_digit(input[p]) || input[p] == '+' || input[p] == '-' ||
                              input[p] == '.'))
    ++p;
  if (p >= input.size() || input[p] != ':') return std::string(RELATIVE);
  // Must come before special() is asked, as the answer is looked up by the lower-case scheme.
  ascii_lower_into(std::string_view(input).substr(0, p), url.scheme);
  ++p;
  const bool special = url.special();
  // `rest` and the views cut from it below point into `input`, which must not change from here on.
  std::string_view rest = std::string_view(input).substr(p);

  // The fragment and the query end the input; what lies before them is scheme-relative.
  auto hash = rest.find('#');
  // The fragment is cut first because a "?" after the "#" belongs to it: "a?b#c?d" has the query
  // "b" and the fragment "c?d".
  if (hash != std::string_view::npos) {
    url.fragment.emplace();
    encode_into(*url.fragment, rest.substr(hash + 1), EncodeSet::Fragment);
    rest = rest.substr(0, hash);
  }
  auto question = rest.find('?');
  std::string_view query_text;
  bool has_query = question != std::string_view::npos;
  if (has_query) {
    query_text = rest.substr(question + 1);
    rest = rest.substr(0, question);
  }
  auto is_slash = [&](char c) { return c == '/' || (special && c == '\\'); };

  bool has_authority = false;
  bool path_done = false;
  if (url.scheme == "file") {
    if (rest.size() >= 2 && is_slash(rest[0]) && is_slash(rest[1])) {
      rest.remove_prefix(2);
      has_authority = true;
    } else {
      url.host = "";
    }
  } else if (special) {
    while (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);
    has_authority = true;
  } else if (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/') {
    rest.remove_prefix(2);
    has_authority = true;
  } else if (rest.empty() || rest[0] != '/') {
    // With neither "//" nor "/" after the scheme, as in "mailto:a@b", the text is kept whole: no
    // segments, and no dot handling.
    url.opaque_path = true;
    encode_into(url.opaque, rest, EncodeSet::C0);
    rest = {};
  }

  if (has_authority) {
    std::size_t end = 0;
    while (end < rest.size() && !is_slash(rest[end])) ++end;
    std::string_view authority = rest.substr(0, end);
    rest = rest.substr(end);
    if (url.scheme == "file") {
      // A file URL has no credentials or port; a drive letter is a path.
      if (is_windows_drive_letter(authority)) {
        url.host = "";
        parse_path(url, std::string(authority) + std::string(rest));
        path_done = true;
      } else if (authority.empty()) {
        url.host = "";
      } else {
        auto host = parse_host(authority, true);
        if (auto* error = std::get_if<std::string_view>(&host)) return std::string(*error);
        std::string& h = std::get<std::string>(host);
        url.host = h == "localhost" ? std::string() : std::move(h);
      }
    } else {
      // The last "@" ends the credentials; earlier ones belong to them and are escaped, so "a@b@h"
      // has the user name "a%40b" and the host "h".
      auto at = authority.rfind('@');
      if (at != std::string_view::npos) {
        std::string_view userinfo = authority.substr(0, at);
        authority = authority.substr(at + 1);
        auto colon = userinfo.find(':');
        // The first colon divides the two, and further ones go into the password: "u:p:q" gives
        // "p%3Aq". Without a colon, substr takes the whole text as the user name.
        encode_into(url.username, userinfo.substr(0, colon), EncodeSet::Userinfo);
        if (colon != std::string_view::npos) encode_into(url.password, userinfo.substr(colon + 1), EncodeSet::Userinfo);
        if (authority.empty()) return std::string(EMPTY_HOST);
      }
      // The port follows the last colon outside brackets.
      std::size_t colon = std::string_view::npos;
      bool bracket = false;
      for (std::size_t i = 0; i < authority.size(); ++i) {
        if (authority[i] == '[') bracket = true;
        else if (authority[i] == ']') bracket = false;
        else if (authority[i] == ':' && !bracket) {
          colon = i;
          // The search ends at the first colon outside brackets, so "h:1:2" has the port text
          // "1:2" and fails at its second colon. Colons inside "[::1]" are passed over.
          break;
        }
      }
      std::string_view host_text = authority.substr(0, colon);
      if (host_text.empty() && (special || colon != std::string_view::npos)) return std::string(EMPTY_HOST);
      if (host_text.empty()) {
        url.host = "";
      } else {
        auto host = parse_host(host_text, special);
        if (auto* error = std::get_if<std::string_view>(&host)) return std::string(*error);
        url.host = std::move(std::get<std::string>(host));
      }
      if (colon != std::string_view::npos) {
        std::string_view port = authority.substr(colon + 1);
        std::uint32_t value = 0;
        for (char c : port) {
          if (!is_digit(c)) return std::string(BAD_PORT);
          value = value * 10 + static_cast<std::uint32_t>(c - '0');
          // Checking after each digit also keeps a long run of digits from overflowing `value`.
          if (value > 65535) return std::string(BAD_PORT);
        }
        if (!port.empty() && static_cast<int>(value) != default_port(url.scheme))
          url.port = static_cast<std::uint16_t>(value);
      }
    }
  }

  if (!url.opaque_path && !path_done) {
    if (special) {
      if (!rest.empty() && is_slash(rest.front())) rest.remove_prefix(1);  // the slash that starts the path
      parse_path(url, rest);
    } else if (!rest.empty()) {
      rest.remove_prefix(1);
      parse_path(url, rest);
    }
  }

  if (has_query) {
    url.query.emplace();
    encode_into(*url.query, query_text, special ? EncodeSet::SpecialQuery : EncodeSet::Query);
  }
  return url;
}

}  // namespace velmo
