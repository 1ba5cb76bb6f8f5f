#pragma once
// `HeadingElem` ("heading"): a section heading. Its level is explicit or
// `offset` plus `depth` (markup's equals signs give the depth); synthesis
// stores the resolved level and supplement and the plain text of the
// displayed number (`numbers`, internal: no field id, not in the field
// dictionary, but in the Debug form and the hash). Counters, references,
// outlines and the PDF export read it through its capabilities.

#include <cstdint>
#include <optional>

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/model/numbering.hpp"
#include "glyve-library/src/model/supplement.hpp"

namespace glyve {

// Auto, or a level of 1 or more.
using HeadingLevel = Smart<PositiveUsize>;

#define GLYVE_HEADING_FIELDS(F)                                                                    \
    F(HeadingElem, level, std::optional<HeadingLevel>, kFieldSettable, "The absolute nesting depth of the heading.") \
    F(HeadingElem, depth, std::optional<PositiveUsize>, kFieldSettable, "The relative nesting depth of the heading.") \
    F(HeadingElem, offset, std::optional<Usize>, kFieldSettable, "The starting offset of each heading's level.") \
    F(HeadingElem, numbering, std::optional<std::optional<Numbering>>, kFieldSettable, "How to number the heading.") \
    F(HeadingElem, supplement, std::optional<SupplementSetting>, kFieldSettable,                   \
      "A supplement for the heading, shown in references before its number.")                      \
    F(HeadingElem, outlined, std::optional<bool>, kFieldSettable, "Whether the heading should appear in an outline.") \
    F(HeadingElem, bookmarked, std::optional<Smart<bool>>, kFieldSettable,                         \
      "Whether the heading should appear as a bookmark in the exported PDF's outline.")            \
    F(HeadingElem, hanging_indent, std::optional<Smart<Length>>, kFieldSettable,                   \
      "The indent all but the first line of a heading should have.")                               \
    F(HeadingElem, body, Content, kFieldPositional | kFieldRequired, "The heading's title.")        \
    F##_INTERNAL(HeadingElem, numbers, std::optional<Str>, 0, "The displayed number as plain text.")
struct HeadingElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_HEADING_FIELDS)
    static const Element kElement;
};

inline constexpr uint8_t kHeadingLevelField = 0;
inline constexpr uint8_t kHeadingDepthField = 1;
inline constexpr uint8_t kHeadingOffsetField = 2;
inline constexpr uint8_t kHeadingNumberingField = 3;
inline constexpr uint8_t kHeadingSupplementField = 4;
inline constexpr uint8_t kHeadingOutlinedField = 5;
inline constexpr uint8_t kHeadingBookmarkedField = 6;
inline constexpr uint8_t kHeadingHangingIndentField = 7;

// A heading field set by the engine, as markup would give it.
inline HeadingLevel heading_level_custom(std::size_t level) { return HeadingLevel::custom(PositiveUsize{level}); }

// The level: the own or chain's `level`, else `offset` plus `depth`. Both
// are below 2^63, so the sum neither wraps nor reaches 0.
uint64_t heading_level_of(const Content& heading, const StyleChain& styles);
// The numbering: the instance's, else the chain's, else none.
std::optional<Numbering> heading_numbering_of(const Content& heading, const StyleChain& styles);
// Whether the PDF export bookmarks the heading: `bookmarked`, where auto or
// unset follows `outlined` (instance, else chain, else true).
bool heading_bookmarked_resolved(const Content& heading, const StyleChain& styles);
// The built-in show-set styles: size, weight, spacing above and below, sticky.
Styles heading_show_set(const Content& heading, StyleChain styles);

// Level glue: a level past the integers reads as a float.
void property_debug(DebugFormatter& f, const HeadingLevel& v);
void property_hash(Sip13Hasher128& h, const HeadingLevel& v);

} // namespace glyve
