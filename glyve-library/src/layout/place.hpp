#pragma once
// `PlaceElem` ("place"): content positioned in its parent container,
// overlaid (the default) or floating to its top or bottom, then shifted by
// `dx` and `dy`. The element accepts every combination of fields; the flow
// layout refuses the ones it cannot honour (a float without a vertical
// alignment, an automatic non-floating placement, a non-floating placement
// scoped to the parent).
//
// Located and tagged, yet never found by queries. Its scope holds `flush`,
// the flush element's function.

#include <optional>

#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/smart.hpp"

namespace glyve {

// Relative to which container placed content goes; stored as its byte.
enum class PlacementScope : uint8_t { Column = 0, Parent = 1 };

// Every named `scope` removed; each must be "column" or "parent" (else the
// cast error listing the two with their documentation); the last counts.
SourceResult<std::optional<PlacementScope>> named_placement_scope_arg(Args& args);

// The scope as a field of the place element and of figures: its byte, its
// markup string, the two strings as its input, "Column" or "Parent".
inline void field_hash(Sip13Hasher128& h, PlacementScope v) { h.write_u8(static_cast<uint8_t>(v)); }
inline bool field_eq(PlacementScope a, PlacementScope b) { return a == b; }
Value field_into_value(PlacementScope v);
template <class T>
struct FieldInput;
template <>
struct FieldInput<PlacementScope> {
    static CastInfo input();
};
void property_debug(DebugFormatter& f, PlacementScope v);
void property_hash(Sip13Hasher128& h, PlacementScope v);

// A field whose C++ name needs a trailing underscore (`float`): the member
// is `float_`, the markup name the string given.
#define GLYVE_FIELD_MEMBER_RENAMED(E, name, markup, type, flags, docs) type name;

#define GLYVE_PLACE_FIELDS(F)                                                                      \
    F(PlaceElem, alignment, std::optional<Smart<Alignment>>, kFieldPositional | kFieldSettable,    \
      "Relative to which position in the parent container to place the content.")                 \
    F(PlaceElem, scope, std::optional<PlacementScope>, kFieldSettable,                             \
      "Relative to which containing scope something is placed.")                                  \
    F##_RENAMED(PlaceElem, float_, "float", std::optional<bool>, kFieldSettable,                   \
                "Whether the placed element has floating layout.")                                \
    F(PlaceElem, clearance, std::optional<Length>, kFieldSettable,                                 \
      "The spacing between the placed element and other elements in a floating layout.")          \
    F(PlaceElem, dx, std::optional<Rel>, kFieldSettable, "The horizontal displacement of the placed content.") \
    F(PlaceElem, dy, std::optional<Rel>, kFieldSettable, "The vertical displacement of the placed content.") \
    F(PlaceElem, body, Content, kFieldPositional | kFieldRequired, "The content to place.")
struct PlaceElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_PLACE_FIELDS)
    static const Element kElement;
};

} // namespace glyve
