/*
 * Works out the class flags of the 128 ASCII characters at compile time and answers the numeric
 * and CJK questions for the others. flags_of judges one character, Table runs it over the range,
 * and kAscii republishes the result as a plain array that the header's inline predicates index and
 * mask. Those predicates call the two slow functions only from 0x80 up.
 */
#include "glyve-syntax/src/chars.hpp"

namespace glyve::chars {

namespace {

// A character may collect several flags: '-' gets kIdContinue, kLabel and kTextStop but not
// kIdStart, so it can continue an identifier and not begin one.
constexpr uint16_t flags_of(char32_t c) {
    const bool lower = c >= 'a' && c <= 'z';
    const bool upper = c >= 'A' && c <= 'Z';
    const bool digit = c >= '0' && c <= '9';
    const bool letter = lower || upper;
    uint16_t f = 0;
    if (c == '\n' || c == 0x0b || c == 0x0c || c == '\r') f |= kNewline;
    if (c == ' ' || c == '\t' || c == '\n' || c == 0x0b || c == 0x0c || c == '\r') f |= kSpaceMarkup | kWhiteSpace;
    if (letter || c == '_') f |= kIdStart;
    if (letter || digit || c == '_' || c == '-') f |= kIdContinue | kLabel;
    if (c == '.' || c == ':') f |= kLabel;
    if (letter) f |= kMathIdStart;
    if (letter || digit) f |= kMathIdContinue | kAlnum;
    if (digit) f |= kNumeric;
    switch (c) {
    case '\t': case '\n': case 0x0b: case 0x0c: case '\r': case ' ': case '"': case '#': case '$':
    case '\'': case '*': case '-': case '.': case '/': case ':': case '<': case '>': case '@':
    case '[': case '\\': case ']': case '_': case '`': case 'h': case '~': f |= kTextStop; break;
    default: break;
    }
    return f;
}

struct Table {
    uint16_t v[128];
    constexpr Table() : v() {
        for (char32_t c = 0; c < 128; ++c) v[c] = flags_of(c);
    }
};

constexpr Table kTable{};

} // namespace

// constinit rules out run-time initialisation, so static initialisers elsewhere can already read
// the table. R(i) copies 8 entries, and its 16 uses fill all 128.
constinit const uint16_t kAscii[128] = {
#define R(i) kTable.v[i], kTable.v[i + 1], kTable.v[i + 2], kTable.v[i + 3], kTable.v[i + 4], kTable.v[i + 5], \
             kTable.v[i + 6], kTable.v[i + 7]
    R(0), R(8), R(16), R(24), R(32), R(40), R(48), R(56), R(64), R(72), R(80), R(88), R(96), R(104), R(112), R(120),
#undef R
};

bool numeric_slow(char32_t c) noexcept {
    const GeneralCategory cat = general_category(c);
    return cat == GeneralCategory::DecimalNumber || cat == GeneralCategory::LetterNumber ||
           cat == GeneralCategory::OtherNumber;
}

bool cjk_slow(char32_t c) noexcept { return is_cjk_script(c); }

} // namespace glyve::chars
