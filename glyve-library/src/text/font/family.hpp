#pragma once
// The `font` property: a priority list of families, each optionally
// restricted to the characters it covers. Names are stored lower-cased
// (full Unicode mapping), so comparisons with the font book's family map
// are plain byte comparisons.
//
// A coverage regex is applied to one character at a time, so only patterns
// that can match exactly one code point make sense: one literal, the dot,
// or one character class. Debian's RE2 ships no syntax-tree parser, so
// `coverage_regex_ok` classifies the (already compiled) pattern text: it
// accepts exactly one of these atoms spanning the whole pattern and nothing
// else (no alternation, repetition, group, flag, anchor or `\Q…\E`).

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/regex.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

struct StyleChain;

// The characters except those used both in Latin and CJK fonts.
struct LatinInCjk {};

using Covers = std::variant<LatinInCjk, Regex>;

struct FontFamily {
    Str name; // lower case
    std::optional<Covers> covers;
};

struct FontList {
    std::vector<FontFamily> families; // never empty when cast from markup
};

inline constexpr std::string_view kCoverageRegexMessage = "coverage regex may only use dot, letters, and character classes";
inline constexpr std::string_view kCoverageRegexHint = "the regex is applied to each letter individually";
inline constexpr std::string_view kEmptyFontListMessage = "font fallback list must not be empty";

// Whether a pattern is one literal, the dot, or one character class.
bool coverage_regex_ok(std::string_view pattern) noexcept;

HintedResult<FontFamily> font_family_from_value(Value value);
GLYVE_DECLARE_CAST(FontList)

// "libertinus serif" without coverage, built once.
const FontList& default_font_list();
// The innermost `font` of the text element in the chain, or the default.
FontList text_font_in(const StyleChain& styles);
// One family as its value, several as an array; a family without coverage
// is its name, one with coverage a dictionary (name, covers).
Value font_list_into_value(const FontList& list);

bool operator==(const FontList& a, const FontList& b);

void property_debug(DebugFormatter& f, const FontList& v);
void property_hash(Sip13Hasher128& h, const FontList& v);

} // namespace glyve
