#pragma once
// The styled mathematical alphabets. Letters in an equation are drawn from
// the alphabets Unicode encodes as characters of their own (italic, bold,
// Fraktur, double-struck, script ...), chosen from the character and three
// style inputs of the equation: the selected variant, bold and italic.
//
// `math_variant_of` picks the alphabet and `to_math_alphanumeric` maps the
// character into it; every caller runs them as a pair on one character.
// Italic auto applies the default rule: Latin letters, small Greek, the
// Greek variant letters, ∂ and the dotless letters italic, everything else
// upright. Unicode has no sans-serif Greek that is not bold, so sans-serif
// Greek is always bold.
//
// The mapping goes by offsets into the Mathematical Alphanumeric Symbols
// block (U+1D400-U+1D7FF) in the block's own order; the 24 reserved places
// of the block are filled by the Letterlike Symbols Unicode designates for
// them, and a few characters beyond the block (double-struck Greek, the
// double-struck italic letters, Hebrew, italic ħ ı ȷ) have additions of
// their own. Chancery and roundhand are the script letters followed by a
// variation selector. A character the alphabet does not cover comes back
// unchanged.

#include <cstdint>
#include <optional>

namespace glyve {

// The alphabet a style function selects; none means plain (serif).
enum class MathVariant : uint8_t {
    Plain = 0,
    Fraktur = 1,
    SansSerif = 2,
    Monospace = 3,
    DoubleStruck = 4,
    Chancery = 5,
    Roundhand = 6,
};

// The alphabet a character is finally drawn from.
enum class StyledAlphabet : uint8_t {
    Plain,
    Bold,
    Italic,
    BoldItalic,
    Fraktur,
    BoldFraktur,
    SansSerif,
    SansSerifBold,
    SansSerifItalic,
    SansSerifBoldItalic,
    Monospace,
    DoubleStruck,
    DoubleStruckItalic,
    Chancery,
    BoldChancery,
    Roundhand,
    BoldRoundhand,
    Hebrew,
};

// The variant's Debug name ("Plain", "SansSerif" ...).
const char* math_variant_name(MathVariant v) noexcept;

// One styled character, optionally followed by a variation selector.
struct StyledChars {
    char32_t cp[2];
    uint8_t len;
};

// `italic` absent is auto.
StyledAlphabet math_variant_of(char32_t c, std::optional<MathVariant> variant, bool bold,
                               std::optional<bool> italic) noexcept;
StyledChars to_math_alphanumeric(char32_t c, StyledAlphabet alphabet) noexcept;

} // namespace glyve
