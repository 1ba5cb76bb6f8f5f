/*
 * Finds the styled form of a character for mathematics in two steps. `math_variant_of` picks an
 * alphabet from the variant, the weight and the slant, and falls back to the serif rule where the
 * variant has no form for the character. `to_math_alphanumeric` then converts the character with
 * constant tables, trying single additions first, then row offsets whose reserved places are
 * patched. A character without a form in the chosen alphabet comes back unchanged, so the first
 * step may name an alphabet that lacks it.
 */
#include "glyve-notation/src/alphabet.hpp"

#include <array>

namespace glyve {

namespace {

constexpr bool is_latin(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }
constexpr bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
// U+03F4 and U+2207 count as capitals because they sit among the capitals in the block's Greek
// rows. The range also admits the unassigned U+03A2, which `greek_index` rejects later.
constexpr bool is_greek_capital(char32_t c) { return (c >= 0x391 && c <= 0x3A9) || c == 0x3F4 || c == 0x2207; }
constexpr bool is_greek_small(char32_t c) {
    return (c >= 0x3B1 && c <= 0x3C9) || c == 0x3D1 || c == 0x3D5 || c == 0x3D6 || c == 0x3F0 || c == 0x3F1 ||
           c == 0x3F5 || c == 0x2202;
}
constexpr bool is_greek(char32_t c) { return is_greek_capital(c) || is_greek_small(c); }
// U+0127 is h with stroke, not a dotless letter. It belongs here because its italic form, like the
// other two, comes from the additions table.
constexpr bool is_dotless(char32_t c) { return c == 0x131 || c == 0x237 || c == 0x127; }
constexpr bool is_hebrew(char32_t c) { return c >= 0x5D0 && c <= 0x5D3; }

// An unset `italic` asks for the usual slant: Latin and small Greek letters lean, Greek capitals
// stay upright. Comparing the optional with false matches an explicit false only, never an unset
// value.
StyledAlphabet serif_rule(char32_t c, bool bold, std::optional<bool> italic) {
    if (bold) {
        if (italic == false && (is_greek(c) || is_latin(c))) return StyledAlphabet::Bold;
        if (italic == true && (is_greek(c) || is_latin(c))) return StyledAlphabet::BoldItalic;
        if (!italic) {
            if (is_greek_small(c) || is_latin(c)) return StyledAlphabet::BoldItalic;
            if (is_greek_capital(c)) return StyledAlphabet::Bold;
        }
        // Letters are settled above, so this serves digits and the digammas U+03DC and U+03DD,
        // where the bound ends. Other characters in the range, such as a plus sign, also get Bold
        // but have no entry there and stay as they are.
        if (c <= 0x3DD) return StyledAlphabet::Bold;
        // There is no bold Hebrew row, so bold text uses the same symbols as regular text. An
        // explicit upright request keeps the plain letter.
        if (italic != false && is_hebrew(c)) return StyledAlphabet::Hebrew;
        return StyledAlphabet::Plain;
    }
    if (italic == false) return StyledAlphabet::Plain;
    // By default α becomes Italic while Γ falls through to Plain; Γ leans only when italic is
    // asked for.
    if (is_greek_small(c) || is_latin(c) || is_dotless(c) || (italic == true && is_greek_capital(c))) {
        return StyledAlphabet::Italic;
    }
    return is_hebrew(c) ? StyledAlphabet::Hebrew : StyledAlphabet::Plain;
}

// Offsets of the block: where capital A (then small a follows at +26),
// capital Alpha and digit zero of each alphabet start; 0 where the alphabet
// lacks the row. Indexed by `StyledAlphabet`.
struct Row {
    char32_t latin;
    char32_t greek;
    char32_t digit;
};
// The order must follow the enumerators. Chancery and Roundhand share their starts because they
// differ only in the variation selector appended later.
constexpr std::array<Row, 18> kRows = {{
    {0, 0, 0},                   // Plain
    {0x1D400, 0x1D6A8, 0x1D7CE}, // Bold
    {0x1D434, 0x1D6E2, 0},       // Italic
    {0x1D468, 0x1D71C, 0},       // BoldItalic
    {0x1D504, 0, 0},             // Fraktur
    {0x1D56C, 0, 0},             // BoldFraktur
    {0x1D5A0, 0, 0x1D7E2},       // SansSerif
    {0x1D5D4, 0x1D756, 0x1D7EC}, // SansSerifBold
    {0x1D608, 0, 0},             // SansSerifItalic
    {0x1D63C, 0x1D790, 0},       // SansSerifBoldItalic
    {0x1D670, 0, 0x1D7F6},       // Monospace
    {0x1D538, 0, 0x1D7D8},       // DoubleStruck
    {0, 0, 0},                   // DoubleStruckItalic (additions only)
    {0x1D49C, 0, 0},             // Chancery: script
    {0x1D4D0, 0, 0},             // BoldChancery: bold script
    {0x1D49C, 0, 0},             // Roundhand: script
    {0x1D4D0, 0, 0},             // BoldRoundhand: bold script
    {0, 0, 0},                   // Hebrew (additions only)
}};

// The reserved places of the block and the Letterlike Symbols that stand
// for them.
struct Pair {
    char32_t from;
    char32_t to;
};
// The keys are results of the row arithmetic, not input characters: italic h is 0x1D434 + 26 + 7 =
// 0x1D455, which is replaced by U+210E.
constexpr std::array<Pair, 24> kHoles = {{
    {0x1D455, 0x210E}, // italic h
    {0x1D49D, 0x212C}, {0x1D4A0, 0x2130}, {0x1D4A1, 0x2131}, {0x1D4A3, 0x210B}, {0x1D4A4, 0x2110},
    {0x1D4A7, 0x2112}, {0x1D4A8, 0x2133}, {0x1D4AD, 0x211B}, {0x1D4BA, 0x212F}, {0x1D4BC, 0x210A},
    {0x1D4C4, 0x2134}, // script
    {0x1D506, 0x212D}, {0x1D50B, 0x210C}, {0x1D50C, 0x2111}, {0x1D515, 0x211C}, {0x1D51D, 0x2128}, // Fraktur
    {0x1D53A, 0x2102}, {0x1D53F, 0x210D}, {0x1D545, 0x2115}, {0x1D547, 0x2119}, {0x1D548, 0x211A},
    {0x1D549, 0x211D}, {0x1D551, 0x2124}, // double-struck
}};

// Characters beyond the block, per alphabet.
struct Addition {
    StyledAlphabet alphabet;
    char32_t from;
    char32_t to;
};
// The DoubleStruckItalic letters must agree with the list tested in `math_variant_of`, since that
// alphabet has no row to fall back on.
constexpr std::array<Addition, 17> kAdditions = {{
    {StyledAlphabet::Italic, 0x127, 0x210F},
    {StyledAlphabet::Italic, 0x131, 0x1D6A4},
    {StyledAlphabet::Italic, 0x237, 0x1D6A5},
    {StyledAlphabet::DoubleStruck, 0x393, 0x213E},
    {StyledAlphabet::DoubleStruck, 0x3A0, 0x213F},
    {StyledAlphabet::DoubleStruck, 0x3B3, 0x213D},
    {StyledAlphabet::DoubleStruck, 0x3C0, 0x213C},
    {StyledAlphabet::DoubleStruck, 0x2211, 0x2140},
    {StyledAlphabet::DoubleStruckItalic, U'D', 0x2145},
    {StyledAlphabet::DoubleStruckItalic, U'd', 0x2146},
    {StyledAlphabet::DoubleStruckItalic, U'e', 0x2147},
    {StyledAlphabet::DoubleStruckItalic, U'i', 0x2148},
    {StyledAlphabet::DoubleStruckItalic, U'j', 0x2149},
    {StyledAlphabet::Hebrew, 0x5D0, 0x2135},
    {StyledAlphabet::Hebrew, 0x5D1, 0x2136},
    {StyledAlphabet::Hebrew, 0x5D2, 0x2137},
    {StyledAlphabet::Hebrew, 0x5D3, 0x2138},
}};

// The place of a Greek character in the block's Greek row: the capitals
// with ϴ after Ρ (where U+03A2 is unassigned) and ∇, then the small letters
// and ∂ ϵ ϑ ϰ ϕ ϱ ϖ.
std::optional<char32_t> greek_index(char32_t c) {
    // Capitals take places 0 to 24. Place 17 would belong to U+03A2 and is given to U+03F4 below.
    if (c >= 0x391 && c <= 0x3A9) {
        if (c == 0x3A2) return std::nullopt;
        return c - 0x391;
    }
    // Small letters take places 26 to 50, final sigma included, which leaves 25 for ∇ and 51
    // onwards for the symbols.
    if (c >= 0x3B1 && c <= 0x3C9) return 26 + (c - 0x3B1);
    switch (c) {
    case 0x3F4: return 17;
    case 0x2207: return 25;
    case 0x2202: return 51;
    case 0x3F5: return 52;
    case 0x3D1: return 53;
    case 0x3F0: return 54;
    case 0x3D5: return 55;
    case 0x3F1: return 56;
    case 0x3D6: return 57;
    default: return std::nullopt;
    }
}

// Any code point that is not a reserved place passes through, so callers can apply it to every
// Latin result.
char32_t fill_hole(char32_t cp) {
    for (const Pair& p : kHoles) {
        if (p.from == cp) return p.to;
    }
    return cp;
}

char32_t styled_char(char32_t c, StyledAlphabet alphabet) {
    for (const Addition& a : kAdditions) {
        if (a.alphabet == alphabet && a.from == c) return a.to;
    }
    const Row& row = kRows[static_cast<std::size_t>(alphabet)];
    // Script B gives 0x1D49C + 1 = 0x1D49D, a reserved place, and so becomes U+212C.
    if (row.latin != 0 && c >= U'A' && c <= U'Z') return fill_hole(row.latin + (c - U'A'));
    if (row.latin != 0 && c >= U'a' && c <= U'z') return fill_hole(row.latin + 26 + (c - U'a'));
    if (row.digit != 0 && is_digit(c)) return row.digit + (c - U'0');
    if (row.greek != 0) {
        // A character without a Greek place falls through to the tests below instead of ending the
        // search.
        if (const std::optional<char32_t> i = greek_index(c)) return row.greek + *i;
    }
    // The two digammas lie outside the Greek rows and have bold forms only: U+03DC gives 0x1D7CA
    // and U+03DD gives 0x1D7CB.
    if (alphabet == StyledAlphabet::Bold && (c == 0x3DC || c == 0x3DD)) return 0x1D7CA + (c - 0x3DC);
    return c;
}

} // namespace

const char* math_variant_name(MathVariant v) noexcept {
    switch (v) {
    case MathVariant::Plain: return "Plain";
    case MathVariant::Fraktur: return "Fraktur";
    case MathVariant::SansSerif: return "SansSerif";
    case MathVariant::Monospace: return "Monospace";
    case MathVariant::DoubleStruck: return "DoubleStruck";
    case MathVariant::Chancery: return "Chancery";
    case MathVariant::Roundhand: return "Roundhand";
    }
    return "Plain";
}

// A missing variant counts as Plain. Each break leads to the serif rule, so a bold digit in
// Fraktur becomes a bold serif digit.
StyledAlphabet math_variant_of(char32_t c, std::optional<MathVariant> variant, bool bold,
                               std::optional<bool> italic) noexcept {
    using A = StyledAlphabet;
    switch (variant.value_or(MathVariant::Plain)) {
    case MathVariant::Fraktur:
        if (is_latin(c)) return bold ? A::BoldFraktur : A::Fraktur;
        break;
    case MathVariant::SansSerif:
        if (is_latin(c)) {
            // An unset slant counts as italic for Latin letters here; only an explicit false gives
            // the upright form.
            if (bold) return italic == false ? A::SansSerifBold : A::SansSerifBoldItalic;
            return italic == false ? A::SansSerif : A::SansSerifItalic;
        }
        // Slant is ignored for digits, because the slanted sans-serif rows have none.
        if (is_digit(c)) return bold ? A::SansSerifBold : A::SansSerif;
        // Sans-serif Greek exists only in the bold rows, so `bold` is not consulted and regular
        // text gets a bold form as well.
        if (is_greek(c)) {
            if (italic) return *italic ? A::SansSerifBoldItalic : A::SansSerifBold;
            return is_greek_capital(c) ? A::SansSerifBold : A::SansSerifBoldItalic;
        }
        break;
    case MathVariant::Monospace:
        if (is_latin(c) || is_digit(c)) return A::Monospace;
        break;
    case MathVariant::DoubleStruck:
        // Must come before the general test below, which accepts the same five letters and would
        // return the upright alphabet.
        if (italic == true && (c == U'D' || c == U'd' || c == U'e' || c == U'i' || c == U'j')) {
            return A::DoubleStruckItalic;
        }
        // Beyond Latin letters and digits, these are exactly the characters that have a
        // double-struck addition. Others, such as α, go to the serif rule.
        if (is_latin(c) || is_digit(c) || c == 0x393 || c == 0x3A0 || c == 0x3B3 || c == 0x3C0 || c == 0x2211) {
            return A::DoubleStruck;
        }
        break;
    case MathVariant::Chancery:
        if (is_latin(c)) return bold ? A::BoldChancery : A::Chancery;
        break;
    case MathVariant::Roundhand:
        if (is_latin(c)) return bold ? A::BoldRoundhand : A::Roundhand;
        break;
    case MathVariant::Plain: break;
    }
    return serif_rule(c, bold, italic);
}

// The second member of the result is the number of code points in use; when it is 1, the spare
// slot holds 0.
StyledChars to_math_alphanumeric(char32_t c, StyledAlphabet alphabet) noexcept {
    if (alphabet == StyledAlphabet::Plain) return {{c, 0}, 1};
    const char32_t styled = styled_char(c, alphabet);
    switch (alphabet) {
    case StyledAlphabet::Chancery:
    case StyledAlphabet::BoldChancery:
        // The selector is added only when a script form was found, so a digit stays a single code
        // point. B gives U+212C followed by U+FE00 here, and by U+FE01 in the roundhand case.
        if (styled != c) return {{styled, 0xFE00}, 2};
        break;
    case StyledAlphabet::Roundhand:
    case StyledAlphabet::BoldRoundhand:
        if (styled != c) return {{styled, 0xFE01}, 2};
        break;
    default: break;
    }
    return {{styled, 0}, 1};
}

} // namespace glyve
