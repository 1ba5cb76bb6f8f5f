#pragma once
// The default math class of a character (Unicode UTR #25), with the engine's
// own overrides applied first. The lexer uses it to tell opening and closing
// delimiters from other math atoms; the math parser and math layout use the
// same lookup.

#include <cstddef>
#include <optional>

namespace glyve {

enum class MathClass : unsigned char {
    Normal,
    Alphabetic,
    Binary,
    Closing,
    Diacritic,
    Fence,
    GlyphPart,
    Large,
    Opening,
    Punctuation,
    Relation,
    Space,
    Unary,
    Vary,
    Special,
};

std::optional<MathClass> math_class(char32_t c) noexcept;

// The class the data table alone gives, without the overrides; for tests.
std::optional<MathClass> math_class_table_lookup_for_testing(char32_t c) noexcept;
std::size_t math_class_table_size_for_testing() noexcept;

} // namespace glyve
