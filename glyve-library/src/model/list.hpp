#pragma once
// Bullet lists: `ListElem` ("list", "Bullet List") and its items `ListItem`
// (`list.item`, "Bullet List Item").
//
// Items come from markup (realization gathers them into a list and sets
// `tight` on the list itself) or from a `list` call, whose positional
// arguments each become an item; the errors of every bad child come back
// together in argument order.
//
// Field numbers of the list: tight 0, marker 1, indent 2, body-indent 3,
// spacing 4, marker-align 5, children 6 (not settable). The nesting depth
// is style property 7 of the list and no field: the list layout adds 1 to
// it around each item's body, and a read sums every level.

#include <cstdint>
#include <optional>
#include <variant>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/model/terms.hpp"

namespace glyve {

struct Engine;
class Context;

// The marker setting: one content per nesting level, cycled (never empty:
// the cast refuses an empty array), or a function of the depth.
using BulletMarker = std::variant<ContentList, Func>;

// A marker argument: none, a string, a symbol or content is a list of one;
// an array gives its items' display forms ("array must contain at least one
// marker" when empty); a function or type is kept as a function; anything
// else is the cast error naming content, array and function.
HintedResult<BulletMarker> bullet_marker_from_value(Value value);
// One content reads as itself, several as an array, a function as itself.
Value bullet_marker_into_value(const BulletMarker& marker);
// "Content([..])" or "Func(..)".
void property_debug(DebugFormatter& f, const BulletMarker& v);
void property_hash(Sip13Hasher128& h, const BulletMarker& v);

#define GLYVE_LIST_FIELDS(F)                                                                       \
    F(ListElem, tight, std::optional<bool>, kFieldSettable, "Whether the list items are spaced tightly.") \
    F(ListElem, marker, std::optional<BulletMarker>, kFieldSettable, "The marker which introduces each item.") \
    F(ListElem, indent, std::optional<Length>, kFieldSettable, "The indent of each item.")        \
    F(ListElem, body_indent, std::optional<Length>, kFieldSettable,                                \
      "The spacing between the marker and the body of each item.")                                 \
    F(ListElem, spacing, std::optional<TermsSpacing>, kFieldSettable, "The spacing between the items.") \
    F(ListElem, marker_align, std::optional<Alignment>, kFieldSettable, "The alignment of the markers.") \
    F(ListElem, children, ContentList, kFieldPositional | kFieldVariadic | kFieldRequired, "The bullet list's children.")
struct ListElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_LIST_FIELDS)
    static const Element kElement;
};

#define GLYVE_LIST_ITEM_FIELDS(F) F(ListItem, body, Content, kFieldPositional | kFieldRequired, "The item's body.")
struct ListItem {
    GLYVE_ELEMENT_FIELDS(GLYVE_LIST_ITEM_FIELDS)
    static const Element kElement;
};

inline constexpr uint8_t kListTightField = 0;
inline constexpr uint8_t kListMarkerField = 1;
inline constexpr uint8_t kListIndentField = 2;
inline constexpr uint8_t kListBodyIndentField = 3;
inline constexpr uint8_t kListSpacingField = 4;
inline constexpr uint8_t kListMarkerAlignField = 5;
inline constexpr uint8_t kListDepthProperty = 7;

// The shared default markers: "•", "‣" and "–" as text.
const BulletMarker& list_default_marker();

// One level of the nesting depth, as the list layout stores it.
struct ListDepth {
    uint64_t value = 0;
    friend bool operator==(const ListDepth&, const ListDepth&) = default;
};
template <>
struct Fold<ListDepth> {
    static ListDepth fold(ListDepth inner, const ListDepth& outer) { return ListDepth{inner.value + outer.value}; }
};
void property_debug(DebugFormatter& f, const ListDepth& v);
void property_hash(Sip13Hasher128& h, const ListDepth& v);

// The depth at a list: every depth property of the chain summed, 0 without.
uint64_t list_depth_in(const StyleChain& chain);
// Appends one level (depth 1), for the styles of an item's body.
void list_depth_push_level(Styles& out);

// The marker at nesting depth `depth`: a function is called with the depth
// and its result cast to content (either failure is the list's error); a
// list gives its entry `depth` mod its length.
SourceResult<Content> list_marker_for_depth(const BulletMarker& marker, uint64_t depth, Engine& engine,
                                            Tracked<Context> context);

} // namespace glyve
