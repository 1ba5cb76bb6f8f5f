#pragma once
// `PolygonElem` ("polygon"): a closed path through its vertices, with
// `polygon.regular` in its scope for the corners of a regular polygon.
// Data only; shape layout draws it.
//
// Also the pieces every shape with an auto-or-optional stroke shares
// (ellipse, circle, curve): the stroke reader and its fold, where an auto
// on either side gives the inner value, then a none on either side does,
// and two strokes merge part by part; and the fill rule reader.
//
// The value glue of the fill, the sides and the corners of shapes repeats
// that of the containers, whose definitions are their own file's.

#include <cstdint>
#include <optional>
#include <vector>

#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/fold.hpp"
#include "glyve-library/src/visualize/line.hpp"

namespace glyve {

// The value descriptions the shapes share with the containers.
template <>
struct FieldInput<Smart<Rel>> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::Relative), CastInfo::of_kind(ValueKind::Auto)});
    }
};
template <>
struct FieldInput<Sizing> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::Auto), CastInfo::of_kind(ValueKind::Relative),
                                CastInfo::of_kind(ValueKind::Fraction)});
    }
};
template <>
struct FieldInput<std::optional<Paint>> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::Color), CastInfo::of_kind(ValueKind::Gradient),
                                CastInfo::of_kind(ValueKind::Tiling), CastInfo::of_kind(ValueKind::None)});
    }
};
template <>
struct FieldInput<Sides<Rel>> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::Relative), CastInfo::of_kind(ValueKind::Dict)});
    }
};
template <>
struct FieldInput<Corners<Rel>> {
    static CastInfo input() { return FieldInput<Sides<Rel>>::input(); }
};

// Auto, none or a stroke.
using SmartOptionStroke = Smart<std::optional<Stroke>>;

SmartOptionStroke fold_smart_option_stroke(SmartOptionStroke inner, const SmartOptionStroke& outer);
template <>
struct Fold<SmartOptionStroke> {
    static SmartOptionStroke fold(SmartOptionStroke inner, const SmartOptionStroke& outer) {
        return fold_smart_option_stroke(std::move(inner), outer);
    }
};
SmartOptionStroke style_get_folded_smart_option_stroke(const StyleChain& chain, const Element& elem, uint8_t field_id,
                                          const SmartOptionStroke& fallback);

// Length, color, gradient, tiling, dictionary, stroke, none, auto.
const CastInfo& smart_option_stroke_cast_info();
HintedResult<SmartOptionStroke> cast_smart_option_stroke(Value value);
SourceResult<std::optional<SmartOptionStroke>> args_named_smart_option_stroke(Args& args);

void field_hash(Sip13Hasher128& h, const SmartOptionStroke& v);
bool field_eq(const SmartOptionStroke& a, const SmartOptionStroke& b);
Value field_into_value(const SmartOptionStroke& v);
void property_debug(DebugFormatter& f, const SmartOptionStroke& v);
void property_hash(Sip13Hasher128& h, const SmartOptionStroke& v);
template <>
struct FieldInput<SmartOptionStroke> {
    static CastInfo input() { return smart_option_stroke_cast_info(); }
};

// "non-zero" or "even-odd".
CastInfo fill_rule_cast_info();
HintedResult<FillRule> cast_fill_rule(Value value);
SourceResult<std::optional<FillRule>> args_named_fill_rule(Args& args);
void field_hash(Sip13Hasher128& h, FillRule v);
bool field_eq(FillRule a, FillRule b);
Value field_into_value(FillRule v);
void property_debug(DebugFormatter& f, FillRule v);
void property_hash(Sip13Hasher128& h, FillRule v);
template <>
struct FieldInput<FillRule> {
    static CastInfo input() { return fill_rule_cast_info(); }
};

// The corners in order; may be empty.
using VertexList = std::vector<RelPoint>;
void field_hash(Sip13Hasher128& h, const VertexList& v);
bool field_eq(const VertexList& a, const VertexList& b);
// One array of the two coordinates per vertex.
Value vertices_to_value(const VertexList& v);
inline Value field_into_value(const VertexList& v) { return vertices_to_value(v); }
template <>
struct FieldInput<VertexList> {
    static CastInfo input() { return CastInfo::of_kind(ValueKind::Array); }
};

using ShapeFill = std::optional<Paint>;

#define GLYVE_POLYGON_FIELDS(F)                                                                    \
    F(PolygonElem, fill, std::optional<ShapeFill>, kFieldSettable, "How to fill the polygon.")    \
    F(PolygonElem, fill_rule, std::optional<FillRule>, kFieldSettable,                             \
      "The drawing rule used to fill the polygon.")                                                \
    F(PolygonElem, stroke, std::optional<SmartOptionStroke>, kFieldSettable, "How to stroke the polygon.") \
    F(PolygonElem, vertices, VertexList, kFieldPositional | kFieldVariadic | kFieldRequired,       \
      "The vertices of the polygon. Each point is specified as an array of two relative lengths.")
struct PolygonElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_POLYGON_FIELDS)
    static const Element kElement;
};

inline constexpr uint8_t kPolygonStrokeField = 2;

// The innermost `fill` property of polygons, else none.
std::optional<Paint> style_get_polygon_fill(const StyleChain& chain);

// `polygon.regular`.
const NativeFunc& polygon_regular_native();
// The n + 1 vertices of a regular polygon with n corners whose
// circumscribed circle has the diameter `size`, its bounding box moved to
// the origin (the last vertex repeats the first). The caller bounds n.
VertexList regular_polygon_vertices(Length size, std::size_t n);

} // namespace glyve
