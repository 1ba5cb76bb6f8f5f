#pragma once
// The closed shapes `rect`, `square`, `ellipse` and `circle`: a size, a
// fill, a stroke, an inset around an optional body and an outset; rect and
// square also round their corners. Data only; shape layout draws them.
//
// `square`'s `size` and `circle`'s `radius` are parameters, not fields:
// they hold an index in the field table (so the square's width is field 1,
// the circle's width field 1) but no member, and when given they stand for
// width and height, which are then not read, so a width or height given
// beside them is left over ("unexpected argument: width").
//
// The rect and square stroke is auto or four side strokes; the ellipse and
// circle stroke auto, none or one stroke. Both fold across set rules with
// an explicit auto winning (an inner auto over anything, anything over an
// outer auto), sides and strokes otherwise part by part; insets, outsets
// and radii fold side by side onto their defaults (5pt on every side for
// the inset).

#include <cstdint>
#include <optional>

#include "glyve-library/src/visualize/polygon.hpp"

namespace glyve {

// Auto, or four side strokes.
using SmartSidesStroke = Smart<Sides<SideStroke>>;

SmartSidesStroke fold_smart_sides_stroke(SmartSidesStroke inner, const SmartSidesStroke& outer);
template <>
struct Fold<SmartSidesStroke> {
    static SmartSidesStroke fold(SmartSidesStroke inner, const SmartSidesStroke& outer) {
        return fold_smart_sides_stroke(std::move(inner), outer);
    }
};
SmartSidesStroke style_get_folded_smart_sides_stroke(const StyleChain& chain, const Element& elem, uint8_t field_id,
                                                     const SmartSidesStroke& fallback);

// The stroke input of the containers plus auto.
const CastInfo& smart_sides_stroke_cast_info();
HintedResult<SmartSidesStroke> cast_smart_sides_stroke(Value value);
SourceResult<std::optional<SmartSidesStroke>> args_named_smart_sides_stroke(Args& args);

void field_hash(Sip13Hasher128& h, const SmartSidesStroke& v);
bool field_eq(const SmartSidesStroke& a, const SmartSidesStroke& b);
// Auto, or the sides' value.
Value field_into_value(const SmartSidesStroke& v);
void property_debug(DebugFormatter& f, const SmartSidesStroke& v);
void property_hash(Sip13Hasher128& h, const SmartSidesStroke& v);
template <>
struct FieldInput<SmartSidesStroke> {
    static CastInfo input() { return smart_sides_stroke_cast_info(); }
};

// The input types of the two parameters: the square's size (length or
// auto) and the circle's radius (a length; auto is accepted too).
struct SquareSizeParam;
struct CircleRadiusParam;
template <>
struct FieldInput<SquareSizeParam> {
    static CastInfo input() {
        return cast_info_union({CastInfo::of_kind(ValueKind::Length), CastInfo::of_kind(ValueKind::Auto)});
    }
};
template <>
struct FieldInput<CircleRadiusParam> {
    static CastInfo input() { return CastInfo::of_kind(ValueKind::Length); }
};

using ShapeBody = std::optional<Content>;

#define GLYVE_RECT_FIELDS(F)                                                                       \
    F(RectElem, width, std::optional<Smart<Rel>>, kFieldSettable, "The rectangle's width, relative to its parent container.") \
    F(RectElem, height, std::optional<Sizing>, kFieldSettable, "The rectangle's height, relative to its parent container.") \
    F(RectElem, fill, std::optional<ShapeFill>, kFieldSettable, "How to fill the rectangle.")     \
    F(RectElem, stroke, std::optional<SmartSidesStroke>, kFieldSettable, "How to stroke the rectangle.") \
    F(RectElem, radius, std::optional<Corners<Rel>>, kFieldSettable, "How much to round the rectangle's corners.") \
    F(RectElem, inset, std::optional<Sides<Rel>>, kFieldSettable, "How much to pad the rectangle's content.") \
    F(RectElem, outset, std::optional<Sides<Rel>>, kFieldSettable,                                 \
      "How much to expand the rectangle's size without affecting the layout.")                     \
    F(RectElem, body, std::optional<ShapeBody>, kFieldPositional | kFieldSettable, "The content to place into the rectangle.")
struct RectElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_RECT_FIELDS)
    static const Element kElement;
};

#define GLYVE_SQUARE_FIELDS(F)                                                                     \
    F##_EXTERNAL(SquareElem, size, SquareSizeParam, 0, "The square's side length.")                \
    F(SquareElem, width, std::optional<Smart<Rel>>, kFieldSettable, "The square's width.")         \
    F(SquareElem, height, std::optional<Sizing>, kFieldSettable, "The square's height.")           \
    F(SquareElem, fill, std::optional<ShapeFill>, kFieldSettable, "How to fill the square.")      \
    F(SquareElem, stroke, std::optional<SmartSidesStroke>, kFieldSettable, "How to stroke the square.") \
    F(SquareElem, radius, std::optional<Corners<Rel>>, kFieldSettable, "How much to round the square's corners.") \
    F(SquareElem, inset, std::optional<Sides<Rel>>, kFieldSettable, "How much to pad the square's content.") \
    F(SquareElem, outset, std::optional<Sides<Rel>>, kFieldSettable,                               \
      "How much to expand the square's size without affecting the layout.")                        \
    F(SquareElem, body, std::optional<ShapeBody>, kFieldPositional | kFieldSettable, "The content to place into the square.")
struct SquareElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_SQUARE_FIELDS)
    static const Element kElement;
};

#define GLYVE_ELLIPSE_FIELDS(F)                                                                    \
    F(EllipseElem, width, std::optional<Smart<Rel>>, kFieldSettable, "The ellipse's width, relative to its parent container.") \
    F(EllipseElem, height, std::optional<Sizing>, kFieldSettable, "The ellipse's height, relative to its parent container.") \
    F(EllipseElem, fill, std::optional<ShapeFill>, kFieldSettable, "How to fill the ellipse.")    \
    F(EllipseElem, stroke, std::optional<SmartOptionStroke>, kFieldSettable, "How to stroke the ellipse.") \
    F(EllipseElem, inset, std::optional<Sides<Rel>>, kFieldSettable, "How much to pad the ellipse's content.") \
    F(EllipseElem, outset, std::optional<Sides<Rel>>, kFieldSettable,                              \
      "How much to expand the ellipse's size without affecting the layout.")                       \
    F(EllipseElem, body, std::optional<ShapeBody>, kFieldPositional | kFieldSettable, "The content to place into the ellipse.")
struct EllipseElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_ELLIPSE_FIELDS)
    static const Element kElement;
};

#define GLYVE_CIRCLE_FIELDS(F)                                                                     \
    F##_EXTERNAL(CircleElem, radius, CircleRadiusParam, 0, "The circle's radius.")                 \
    F(CircleElem, width, std::optional<Smart<Rel>>, kFieldSettable, "The circle's width.")         \
    F(CircleElem, height, std::optional<Sizing>, kFieldSettable, "The circle's height.")           \
    F(CircleElem, fill, std::optional<ShapeFill>, kFieldSettable, "How to fill the circle.")      \
    F(CircleElem, stroke, std::optional<SmartOptionStroke>, kFieldSettable, "How to stroke the circle.") \
    F(CircleElem, inset, std::optional<Sides<Rel>>, kFieldSettable, "How much to pad the circle's content.") \
    F(CircleElem, outset, std::optional<Sides<Rel>>, kFieldSettable,                               \
      "How much to expand the circle's size without affecting the layout.")                        \
    F(CircleElem, body, std::optional<ShapeBody>, kFieldPositional | kFieldSettable, "The content to place into the circle.")
struct CircleElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_CIRCLE_FIELDS)
    static const Element kElement;
};

// Field indices, which style properties carry.
inline constexpr uint8_t kRectStrokeField = 3;
inline constexpr uint8_t kRectRadiusField = 4;
inline constexpr uint8_t kRectInsetField = 5;
inline constexpr uint8_t kRectOutsetField = 6;
inline constexpr uint8_t kSquareStrokeField = 4;
inline constexpr uint8_t kEllipseStrokeField = 3;
inline constexpr uint8_t kCircleStrokeField = 4;

// The shapes' default inset, 5pt on every side, built once.
const Sides<Rel>& shape_default_inset();

} // namespace glyve
