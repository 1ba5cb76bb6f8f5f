#pragma once
// The thirty numeral systems numbering patterns count in: digits of several
// scripts, letters, Roman, Greek, Armenian and Hebrew numerals, Chinese
// numerals, kana, Korean letters and footnote symbols.
//
// Writing a number is two steps: `numeral_prepare` checks that the system
// can represent it (the failure is the message a numbering warns with) and
// `format_in_numeral_system` writes the prepared number. The tables are
// UTF-8 constants; nothing here knows the engine's values.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "glyve-utils/src/result.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

// In their fixed order (the order is stored: patterns hash their systems by
// index). Systems 14 and 15 have no counting symbol and are reached only
// from code.
enum class NumeralSystem : uint8_t {
    Arabic,
    CircledArabic,
    DoubleCircledArabic,
    LowerLatin,
    UpperLatin,
    LowerRoman,
    UpperRoman,
    LowerGreek,
    UpperGreek,
    LowerArmenian,
    UpperArmenian,
    Hebrew,
    LowerSimplifiedChinese,
    UpperSimplifiedChinese,
    LowerTraditionalChinese,
    UpperTraditionalChinese,
    HiraganaAiueo,
    HiraganaIroha,
    KatakanaAiueo,
    KatakanaIroha,
    KoreanJamo,
    KoreanSyllable,
    EasternArabic,
    ArabicAbjad,
    Persian,
    Devanagari,
    Tibetan,
    Bengali,
    BengaliLetters,
    Symbols,
};
inline constexpr std::size_t kNumeralSystemCount = 30;

// The character that selects the system in a pattern; the two traditional
// Chinese systems, which have none, write their simplified counterpart's.
std::string_view numeral_system_symbol(NumeralSystem system) noexcept;
// The name messages give the system ("latin", "arabic.o"; "arabic" for 0).
std::string_view numeral_system_name(NumeralSystem system) noexcept;
// The enumerator's own name ("LowerLatin"), as Debug texts show it.
std::string_view numeral_system_debug_name(NumeralSystem system) noexcept;
// The system a pattern's character counts in, if it is a counting symbol.
std::optional<NumeralSystem> numeral_system_of_symbol(std::string_view ch) noexcept;

// How a prepared number is written.
enum class NumeralKind : uint8_t { Positional, Alphabetic, Additive, Symbolic, FixedFromZero, FixedFromOne, Chinese };

struct AdditiveSymbol {
    std::string_view symbol;
    uint64_t value;
};

// One number ready to be written in one system.
struct NumeralRepresentation {
    NumeralKind kind = NumeralKind::Positional;
    std::span<const std::string_view> symbols;   // every kind but additive and Chinese
    std::span<const AdditiveSymbol> additive;    // the additive kind, largest value first
    bool traditional = false;                    // Chinese
    bool upper = false;                          // Chinese
    uint64_t number = 0;
};

// Additive and symbolic numerals longer than this many symbols are refused
// as too large: without a bound a large number writes billions of symbols.
inline constexpr uint64_t kNumeralMaxSymbols = 1000;

// Checks that the system can write the number; the failure is the zero or
// the too-large message naming the system.
Result<NumeralRepresentation, Str> numeral_prepare(NumeralSystem system, uint64_t number);
// Appends the prepared number.
void format_in_numeral_system(const NumeralRepresentation& form, std::string& out);
std::string numeral_write(NumeralSystem system, uint64_t number);  // digits when unwritable

} // namespace glyve
