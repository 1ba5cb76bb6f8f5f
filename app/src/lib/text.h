// Text helpers of the native side: UTF-8 checks and lossy conversion, Unicode
// lower case, characters and white space.
//
// Characters are Unicode scalar values. Lossy conversion puts one U+FFFD in
// place of each maximal ill-formed subpart (the Unicode standard's
// recommended practice). Lower case is ICU's full mapping in the root locale,
// so the process's locale never changes a result (a Turkish locale leaves "I"
// an "i"), and the final-sigma rule applies.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmo {

// Bytes taken by the character that starts at `p`: its length when it is
// well formed (`valid` true), else the length of the maximal ill-formed
// subpart (at least 1, `valid` false). `p` < `end`.
std::size_t utf8_step(const unsigned char* p, const unsigned char* end, bool& valid);

// The same, split: the well-formed length or 0; the ill-formed length.
inline std::size_t utf8_sequence_length(const unsigned char* p, const unsigned char* end) {
  bool valid = false;
  std::size_t n = utf8_step(p, end, valid);
  return valid ? n : 0;
}
inline std::size_t utf8_ill_formed_length(const unsigned char* p, const unsigned char* end) {
  bool valid = false;
  return utf8_step(p, end, valid);
}

// Appends the UTF-8 form of the scalar value `c`.
void append_utf8(std::string& out, char32_t c);

bool is_ascii(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);
std::string lossy_utf8(std::string_view bytes);

// Full Unicode lower case of UTF-8 text, root locale; ASCII text bytewise.
std::string to_lower(std::string_view utf8);
void to_lower_into(std::string_view utf8, std::string& out);  // replaces `out`
inline void ascii_lower_into(std::string_view ascii, std::string& out);

std::size_t count_chars(std::string_view utf8);
// The text up to its `n`th character (all of it when shorter).
std::string_view first_chars(std::string_view utf8, std::size_t n);
// Without Unicode White_Space at either end.
std::string_view trim_white_space(std::string_view utf8);
// The first word of the text split at Unicode White_Space; empty when none.
std::string_view first_word(std::string_view utf8);

// Same length, A–Z matched to a–z, every other byte equal.
bool ascii_iequals(std::string_view a, std::string_view b);

inline void ascii_lower_into(std::string_view ascii, std::string& out) {
  out.resize(ascii.size());
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    char c = ascii[i];
    out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  }
}

}  // namespace velmo
