#include "pdf/escape.h"

#include <array>

namespace velmo {

namespace {

// The bytes `append_glyve_markup` does something with: line ends, the
// markup's own characters, and the lead bytes of U+0085, U+2028 and U+2029.
constexpr std::array<bool, 256> kMarkupSpecial = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : std::string_view("\n\v\f\r#$()*+-./<=>@[\\]_`{}~\xC2\xE2")) t[c] = true;
  return t;
}();

}  // namespace

void append_glyve_markup(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Prose is mostly letters and spaces: what needs nothing goes in at once.
    std::size_t plain = i;
    while (plain < text.size() && !kMarkupSpecial[static_cast<unsigned char>(text[plain])]) ++plain;
    if (plain > i) {
      out.append(text.data() + i, plain - i);
      i = plain;
      if (i == text.size()) break;
    }
    char c = text[i];
    switch (c) {
      case '\n':
      case '\v':
      case '\f':
        out.push_back(' ');
        continue;
      case '\r':
        continue;
      case '#': case '$': case '(': case ')': case '*': case '+': case '-':
      case '.': case '/': case '<': case '=': case '>': case '@': case '[':
      case '\\': case ']': case '_': case '`': case '{': case '}': case '~':
        out.push_back('\\');
        out.push_back(c);
        continue;
      default:
        break;
    }
    // U+0085 is C2 85; U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    if (byte(i) == 0xC2 && i + 1 < text.size() && byte(i + 1) == 0x85) {
      out.push_back(' ');
      i += 1;
    } else if (byte(i) == 0xE2 && i + 2 < text.size() && byte(i + 1) == 0x80 &&
               (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9)) {
      out.push_back(' ');
      i += 2;
    } else {
      out.push_back(c);
    }
  }
}

std::string escape_glyve_markup(std::string_view text) {
  std::string out;
  append_glyve_markup(out, text);
  return out;
}

void append_glyve_text(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  out.push_back('"');
  for (char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\r': break;
      default: out.push_back(c);
    }
  }
  out.push_back('"');
}

std::string escape_glyve_text(std::string_view text) {
  std::string out;
  append_glyve_text(out, text);
  return out;
}

}  // namespace velmo
