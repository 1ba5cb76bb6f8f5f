#pragma once
// Character classes of the markup language, shared by the lexer, the parser
// and the typed views.
//
// ASCII characters are answered from one 128-entry table of flags; other
// characters go to the engine's Unicode wrapper. The classes:
//   newline          LF VT FF CR, U+0085, U+2028, U+2029
//   space (markup)   space, tab and every newline
//   space (others)   Unicode White_Space
//   id start         XID_Start or '_'
//   id continue      XID_Continue, '_' or '-'
//   math id start    XID_Start (ASCII: letters only)
//   math id continue XID_Continue except '_' (ASCII: letters and digits)
//   label char       id continue, '.' or ':'
//   alphanumeric     Alphabetic or Numeric (Nd, Nl, No)
//   numeric          Numeric (Nd, Nl, No)

#include <cstdint>

#include "glyve-utils/src/unicode.hpp"

namespace glyve {

// Which language the lexer reads; one byte, markup 0, math 1, code 2.
enum class LexerMode : uint8_t { Markup = 0, Math = 1, Code = 2 };

namespace chars {

enum Flag : uint16_t {
    kNewline = 1 << 0,
    kSpaceMarkup = 1 << 1,
    kWhiteSpace = 1 << 2,
    kIdStart = 1 << 3,
    kIdContinue = 1 << 4,
    kMathIdStart = 1 << 5,
    kMathIdContinue = 1 << 6,
    kLabel = 1 << 7,
    kAlnum = 1 << 8,
    kNumeric = 1 << 9,
    kTextStop = 1 << 10, // ends a markup text run (before the swallow rules)
};

extern const uint16_t kAscii[128];

inline bool ascii_has(char32_t c, uint16_t flag) noexcept { return (kAscii[c] & flag) != 0; }

bool numeric_slow(char32_t c) noexcept;
bool cjk_slow(char32_t c) noexcept;

} // namespace chars

inline bool is_newline(char32_t c) noexcept {
    return c < 0x80 ? chars::ascii_has(c, chars::kNewline) : (c == 0x85 || c == 0x2028 || c == 0x2029);
}

// Unicode White_Space.
inline bool is_unicode_space(char32_t c) noexcept {
    return c < 0x80 ? chars::ascii_has(c, chars::kWhiteSpace) : is_white_space(c);
}

inline bool is_space(char32_t c, LexerMode mode) noexcept {
    if (mode == LexerMode::Markup) return c < 0x80 ? chars::ascii_has(c, chars::kSpaceMarkup) : is_newline(c);
    return is_unicode_space(c);
}

inline bool is_id_start(char32_t c) noexcept {
    return c < 0x80 ? chars::ascii_has(c, chars::kIdStart) : is_xid_start(c);
}
inline bool is_id_continue(char32_t c) noexcept {
    return c < 0x80 ? chars::ascii_has(c, chars::kIdContinue) : is_xid_continue(c);
}
inline bool is_math_id_start(char32_t c) noexcept {
    return c < 0x80 ? chars::ascii_has(c, chars::kMathIdStart) : is_xid_start(c);
}
inline bool is_math_id_continue(char32_t c) noexcept {
    return c < 0x80 ? chars::ascii_has(c, chars::kMathIdContinue) : is_xid_continue(c);
}
inline bool is_label_char(char32_t c) noexcept {
    return c < 0x80 ? chars::ascii_has(c, chars::kLabel) : is_xid_continue(c);
}
inline bool is_numeric(char32_t c) noexcept {
    return c < 0x80 ? chars::ascii_has(c, chars::kNumeric) : chars::numeric_slow(c);
}
inline bool is_alphanumeric(char32_t c) noexcept {
    return c < 0x80 ? chars::ascii_has(c, chars::kAlnum) : (is_alphabetic(c) || chars::numeric_slow(c));
}

// Whether `c` belongs to the scripts Han, Hiragana, Katakana or Hangul, whose
// words are not separated by spaces (so `*` between two of them is markup).
inline bool is_cjk(char32_t c) noexcept { return c >= 0x80 && chars::cjk_slow(c); }

// A character that ends a markup text run before the swallow rules look at it.
inline bool is_text_stop(char32_t c) noexcept {
    return c < 0x80 ? chars::ascii_has(c, chars::kTextStop) : is_white_space(c);
}

} // namespace glyve
