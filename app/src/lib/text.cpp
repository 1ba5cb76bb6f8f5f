/*
 * Checks, repairs, lower-cases and cuts UTF-8 text, keeping no state between calls. utf8_step is
 * the one place that decides where a character ends and whether it is well formed; validation,
 * repair, cutting by character and the white-space scans advance through it, so they agree on the
 * boundaries of malformed input too. Counting characters looks at single bytes instead and relies
 * on valid text. The functions that return a view point into the caller's text, which must outlive
 * the result.
 */
#include "text.h"

#include <cstdint>
#include <cstring>

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace velmo {

void append_utf8(std::string& out, char32_t c) {
  char buf[U8_MAX_LENGTH];
  std::size_t n = 0;
  // The macro checks neither the buffer's bounds nor `c`. U8_MAX_LENGTH holds the longest form of
  // a scalar value, and `n` ends as the number of bytes written.
  U8_APPEND_UNSAFE(buf, n, static_cast<UChar32>(c));
  out.append(buf, n);
}

std::size_t utf8_step(const unsigned char* p, const unsigned char* end, bool& valid) {
  unsigned char c = p[0];
  valid = false;
  if (c < 0x80) {
    valid = true;
    return 1;
  }
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  // C0 and C1 could only start overlong forms (C1 BF would be U+007F), and F5 upwards would pass
  // U+10FFFF. Like stray continuation bytes, they end in the last branch as one bad byte.
  if (c >= 0xC2 && c <= 0xDF) {
    need = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 3;
    // E0 A0 80 is U+0800, the first character that needs three bytes; ED 9F BF is U+D7FF, the last
    // before the surrogates.
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 4;
    // F0 90 80 80 is U+10000, the first that needs four bytes; F4 8F BF BF is U+10FFFF, the last
    // of all.
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 1;
  }
  std::size_t have = 1;
  // Stops before the first byte that does not fit, so that byte starts the next step: E2 82 41
  // gives 2 and invalid, and 41 is then read as "A".
  while (have < need && p + have < end) {
    unsigned char b = p[have];
    bool ok = have == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
    if (!ok) break;
    ++have;
  }
  valid = have == need;
  return have;
}

bool is_ascii(std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    // The mask tests the top bit of all eight bytes at once, whatever the byte order.
    if (w & 0x8080808080808080ull) return false;
  }
  for (; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
  return true;
}

bool is_valid_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    // Skip ASCII eight bytes at a time: most text is mostly ASCII.
    while (end - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      if (w & 0x8080808080808080ull) break;
      p += 8;
    }
    if (p == end) break;
    if (*p < 0x80) {
      ++p;
      continue;
    }
    bool valid;
    p += utf8_step(p, end, valid);
    if (!valid) return false;
  }
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    bool valid;
    std::size_t n = utf8_step(p, end, valid);
    if (valid)
      out.append(reinterpret_cast<const char*>(p), n);
    else
      out += "\xEF\xBF\xBD";
    p += n;
  }
  return out;
}

void to_lower_into(std::string_view utf8, std::string& out) {
  if (is_ascii(utf8)) {
    ascii_lower_into(utf8, out);
    return;
  }
  // The view must not point into `out`, which is emptied before the text is read. toUTF8String
  // appends, hence the clearing.
  out.clear();
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  s.toLower(icu::Locale::getRoot());
  s.toUTF8String(out);
}

std::string to_lower(std::string_view utf8) {
  std::string out;
  to_lower_into(utf8, out);
  return out;
}

namespace {

// Decodes the character at `p` of valid UTF-8 text.
char32_t decode(const unsigned char*& p, const unsigned char* end) {
  bool valid;
  std::size_t n = utf8_step(p, end, valid);
  char32_t c;
  if (!valid) {
    // Malformed input still moves `p` by at least one byte, so the scans end, and U+FFFD counts as
    // no white space.
    c = 0xFFFD;
  } else if (n == 1) {
    c = p[0];
  } else if (n == 2) {
    c = ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
  } else if (n == 3) {
    // E2 82 AC: 0x2000 | 0x80 | 0x2C = U+20AC.
    c = ((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
  } else {
    c = ((p[0] & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
  }
  p += n;
  return c;
}

bool white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return u_isUWhiteSpace(static_cast<UChar32>(c));
}

}  // namespace

std::size_t count_chars(std::string_view utf8) {
  std::size_t n = 0;
  for (char ch : utf8)
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
  return n;
}

std::string_view first_chars(std::string_view utf8, std::size_t n) {
  const auto* begin = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* p = begin;
  const auto* end = begin + utf8.size();
  for (std::size_t i = 0; i < n && p < end; ++i) {
    bool valid;
    p += utf8_step(p, end, valid);
  }
  return utf8.substr(0, p - begin);
}

std::string_view trim_white_space(std::string_view utf8) {
  const auto* begin = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = begin + utf8.size();
  const auto* p = begin;
  const unsigned char* first = nullptr;  // start of the first non-space character
  const unsigned char* last = begin;     // end of the last non-space character
  while (p < end) {
    const auto* at = p;
    char32_t c = decode(p, end);
    if (!white_space(c)) {
      if (!first) first = at;
      // Moves on at every non-space character, so inner spaces stay: " a b " ends with first at 1
      // and last at 4, giving "a b".
      last = p;
    }
  }
  // An empty view that still points at the start of the caller's text.
  if (!first) return utf8.substr(0, 0);
  return utf8.substr(first - begin, last - first);
}

std::string_view first_word(std::string_view utf8) {
  const auto* begin = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = begin + utf8.size();
  const auto* p = begin;
  const unsigned char* first = nullptr;
  while (p < end) {
    const auto* at = p;
    bool space = white_space(decode(p, end));
    if (!first) {
      if (!space) first = at;
    } else if (space) {
      return utf8.substr(first - begin, at - first);
    }
  }
  if (!first) return utf8.substr(0, 0);
  return utf8.substr(first - begin);
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 32;
    if (y >= 'A' && y <= 'Z') y += 32;
    if (x != y) return false;
  }
  return true;
}

}  // namespace velmo
