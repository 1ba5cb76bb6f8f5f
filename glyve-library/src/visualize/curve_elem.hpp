#pragma once
// `CurveElem` ("curve"): a path drawn from its components, the elements
// `curve.move`, `curve.line`, `curve.quad`, `curve.cubic` and `curve.close`
// of its scope. Data only; shape layout turns it into frame geometry (the
// frames' own `Curve` is curve.hpp).
//
// The components are kept as the content given, shared, with their kind
// found by element identity; anything else given positionally is refused,
// every failure reported at once. Points are absolute unless the
// component's `relative` is set, which, like the close mode, rules may set.

#include <cstdint>
#include <optional>
#include <vector>

#include "glyve-library/src/visualize/polygon.hpp"

namespace glyve {

struct CurveComponent {
    enum class Kind : uint8_t { Move = 0, Line = 1, Quad = 2, Cubic = 3, Close = 4 };
    Kind kind = Kind::Move;
    Content content;
};
using CurveComponents = std::vector<CurveComponent>;

void field_hash(Sip13Hasher128& h, const CurveComponents& v);
bool field_eq(const CurveComponents& a, const CurveComponents& b);
// The components' contents, in order.
Value curve_components_to_value(const CurveComponents& v);
inline Value field_into_value(const CurveComponents& v) { return curve_components_to_value(v); }
template <>
struct FieldInput<CurveComponents> {
    static CastInfo input() { return CastInfo::of_kind(ValueKind::Content); }
};

// A control point: auto, none or a point. The quadratic one and the
// cubic start describe their input in different orders; the cubic end
// is never auto.
struct CurveControl {
    enum class Kind : uint8_t { Auto = 0, None = 1, Point = 2 };
    Kind kind = Kind::None;
    RelPoint point{};
    friend bool operator==(const CurveControl&, const CurveControl&) = default;
};
struct QuadControl : CurveControl {};
struct CubicStartControl : CurveControl {};
struct CubicEndControl : CurveControl {};

void field_hash(Sip13Hasher128& h, const CurveControl& v);
bool field_eq(const CurveControl& a, const CurveControl& b);
Value field_into_value(const CurveControl& v);
template <>
struct FieldInput<QuadControl> {
    static CastInfo input();
};
template <>
struct FieldInput<CubicStartControl> {
    static CastInfo input();
};
template <>
struct FieldInput<CubicEndControl> {
    static CastInfo input() { return FieldInput<std::optional<RelPoint>>::input(); }
};

enum class CloseMode : uint8_t { Smooth = 0, Straight = 1 };
CastInfo close_mode_cast_info();
void field_hash(Sip13Hasher128& h, CloseMode v);
bool field_eq(CloseMode a, CloseMode b);
Value field_into_value(CloseMode v);
void property_debug(DebugFormatter& f, CloseMode v);
void property_hash(Sip13Hasher128& h, CloseMode v);
template <>
struct FieldInput<CloseMode> {
    static CastInfo input() { return close_mode_cast_info(); }
};

#define GLYVE_CURVE_FIELDS(F)                                                                      \
    F(CurveElem, fill, std::optional<ShapeFill>, kFieldSettable, "How to fill the curve.")        \
    F(CurveElem, fill_rule, std::optional<FillRule>, kFieldSettable, "The drawing rule used to fill the curve.") \
    F(CurveElem, stroke, std::optional<SmartOptionStroke>, kFieldSettable, "How to stroke the curve.")  \
    F(CurveElem, components, CurveComponents, kFieldPositional | kFieldVariadic | kFieldRequired,  \
      "The components of the curve, in the form of moves, line and Bézier segment, and closes.")
struct CurveElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_CURVE_FIELDS)
    static const Element kElement;
};

#define GLYVE_CURVE_MOVE_FIELDS(F)                                                                 \
    F(CurveMove, start, RelPoint, kFieldPositional | kFieldRequired, "The starting point for the new component.") \
    F(CurveMove, relative, std::optional<bool>, kFieldSettable,                                    \
      "Whether the coordinates are relative to the previous point.")
struct CurveMove {
    GLYVE_ELEMENT_FIELDS(GLYVE_CURVE_MOVE_FIELDS)
    static const Element kElement;
};

#define GLYVE_CURVE_LINE_FIELDS(F)                                                                 \
    F(CurveLine, end, RelPoint, kFieldPositional | kFieldRequired, "The point at which the line shall end.") \
    F(CurveLine, relative, std::optional<bool>, kFieldSettable,                                    \
      "Whether the coordinates are relative to the previous point.")
struct CurveLine {
    GLYVE_ELEMENT_FIELDS(GLYVE_CURVE_LINE_FIELDS)
    static const Element kElement;
};

#define GLYVE_CURVE_QUAD_FIELDS(F)                                                                 \
    F(CurveQuad, control, QuadControl, kFieldPositional | kFieldRequired, "The control point of the quadratic Bézier curve.") \
    F(CurveQuad, end, RelPoint, kFieldPositional | kFieldRequired, "The point at which the segment shall end.") \
    F(CurveQuad, relative, std::optional<bool>, kFieldSettable,                                    \
      "Whether the coordinates are relative to the previous point.")
struct CurveQuad {
    GLYVE_ELEMENT_FIELDS(GLYVE_CURVE_QUAD_FIELDS)
    static const Element kElement;
};

#define GLYVE_CURVE_CUBIC_FIELDS(F)                                                                \
    F(CurveCubic, control_start, CubicStartControl, kFieldPositional | kFieldRequired,             \
      "The control point going out from the start of the curve segment.")                         \
    F(CurveCubic, control_end, CubicEndControl, kFieldPositional | kFieldRequired,                 \
      "The control point going into the end point of the curve segment.")                         \
    F(CurveCubic, end, RelPoint, kFieldPositional | kFieldRequired, "The point at which the segment shall end.") \
    F(CurveCubic, relative, std::optional<bool>, kFieldSettable,                                   \
      "Whether the coordinates are relative to the previous point.")
struct CurveCubic {
    GLYVE_ELEMENT_FIELDS(GLYVE_CURVE_CUBIC_FIELDS)
    static const Element kElement;
};

#define GLYVE_CURVE_CLOSE_FIELDS(F)                                                                \
    F(CurveClose, mode, std::optional<CloseMode>, kFieldSettable, "How to close the curve.")
struct CurveClose {
    GLYVE_ELEMENT_FIELDS(GLYVE_CURVE_CLOSE_FIELDS)
    static const Element kElement;
};

// The innermost `fill` property of curves, else none.
std::optional<Paint> style_get_curve_fill(const StyleChain& chain);

// The first positional argument, removed and cast by `cast_axes_rel`;
// "missing argument: {name}" without one.
SourceResult<RelPoint> args_expect_point(Args& args, std::string_view name);

} // namespace glyve
