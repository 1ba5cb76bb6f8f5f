#pragma once
// `LineElem` ("line"): a straight line from `start` to `end`, or, while
// `end` is none, for `length` at `angle` (clockwise, since the vertical
// axis points down the page). Data only; shape layout draws it.
//
// Every field is named and settable and may be unset. The stroke folds
// part by part across set rules (the element's own stroke innermost) onto a
// stroke with every part unset, which layout completes; none and auto are
// not strokes here. The other fields take the innermost setting whole, so
// an explicit `end: none` hides an outer rule's end point.
//
// Also the value glue of points (`Axes<Rel>`) and whole strokes that the
// polygon and curve elements share, and the folded stroke read that math's
// `cancel` uses with its own element.

#include <cstdint>
#include <optional>

#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/stroke.hpp"
#include "glyve-library/src/layout/field_traits.hpp"

namespace glyve {

// A point: x then y. As a value, an array of two relative lengths.
using RelPoint = Axes<Rel>;

void field_hash(Sip13Hasher128& h, const RelPoint& v);
bool field_eq(const RelPoint& a, const RelPoint& b);
Value field_into_value(const RelPoint& v);
// None or the point.
Value field_into_value(const std::optional<RelPoint>& v);
void property_debug(DebugFormatter& f, const RelPoint& v);
void property_hash(Sip13Hasher128& h, const RelPoint& v);
void property_debug(DebugFormatter& f, const std::optional<RelPoint>& v);
void property_hash(Sip13Hasher128& h, const std::optional<RelPoint>& v);
// "Axes(0% + 1pt, 50% + 0pt)".
void debug_rel_point(const RelPoint& v, DebugFormatter& f);
template <>
struct FieldInput<RelPoint> {
    static CastInfo input() { return CastInfo::of_kind(ValueKind::Array); }
};
template <>
struct FieldInput<std::optional<RelPoint>> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::Array), CastInfo::of_kind(ValueKind::None)});
    }
};

void field_hash(Sip13Hasher128& h, const Stroke& v);
bool field_eq(const Stroke& a, const Stroke& b);
Value field_into_value(const Stroke& v);
void property_debug(DebugFormatter& f, const Stroke& v);
void property_hash(Sip13Hasher128& h, const Stroke& v);
template <>
struct FieldInput<Stroke> {
    static CastInfo input();
};

// Part by part (`style_fold_stroke`).
template <>
struct Fold<Stroke> {
    static Stroke fold(Stroke inner, const Stroke& outer);
};

// None, or an array cast by `cast_axes_rel`; anything else fails expecting
// array or none.
HintedResult<std::optional<RelPoint>> cast_option_axes_rel(Value value);

// Named readers: every occurrence removed and cast, the last counting.
SourceResult<std::optional<RelPoint>> args_named_line_start(Args& args);
SourceResult<std::optional<std::optional<RelPoint>>> args_named_line_end(Args& args);
// Through `stroke_from_value`: none and auto fail with the stroke cast error.
SourceResult<std::optional<Stroke>> args_named_stroke(Args& args);

// Every `stroke` property of (elem, field) folded, innermost first, and
// onto a copy of `fallback`.
Stroke style_get_folded_stroke(const StyleChain& chain, const Element& elem, uint8_t field_id,
                               const Stroke& fallback);

#define GLYVE_LINE_FIELDS(F)                                                                       \
    F(LineElem, start, std::optional<RelPoint>, kFieldSettable,                                    \
      "The start point of the line. Must be an array of exactly two relative lengths.")           \
    F(LineElem, end, std::optional<std::optional<RelPoint>>, kFieldSettable,                       \
      "The point where the line ends.")                                                            \
    F(LineElem, length, std::optional<Rel>, kFieldSettable,                                        \
      "The line's length. This is only respected if `end` is `{none}`.")                           \
    F(LineElem, angle, std::optional<Angle>, kFieldSettable,                                       \
      "The angle at which the line points away from the origin. This is only respected if `end` is `{none}`.") \
    F(LineElem, stroke, std::optional<Stroke>, kFieldSettable, "How to stroke the line.")
struct LineElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_LINE_FIELDS)
    static const Element kElement;
};

inline constexpr uint8_t kLineLengthField = 2;
inline constexpr uint8_t kLineStrokeField = 4;

} // namespace glyve
