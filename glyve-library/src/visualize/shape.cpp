/*
 * Implements the rectangle, square, ellipse and circle elements on top of shared templates.
 * Rectangle and square have per-side strokes and a corner radius; ellipse and circle have one
 * stroke and no radius. Each element has one argument reader, used by its constructor, which
 * stores the fields, and by its set rule, which pushes the given ones as properties. Square and
 * circle also accept a single size parameter, which is converted to width and height and not kept,
 * but still occupies index 0 and shifts their other ids by one. The ids in the style table and in
 * the push functions must agree.
 */
#include "glyve-library/src/visualize/shape.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/visualize/stroke_cast.hpp"

namespace glyve {

// ---------------------------------------------------------------------------
// Per-side strokes that may be auto

SmartSidesStroke fold_smart_sides_stroke(SmartSidesStroke inner, const SmartSidesStroke& outer) {
    // An inner auto wins over outer strokes, and an outer auto adds nothing. There is no separate
    // test for none as with the single stroke, because here none is expressed inside the sides.
    if (inner.is_auto() || outer.is_auto()) return inner;
    // Reached only when both are custom; the sides then fold by their own rule.
    return SmartSidesStroke::custom(Fold<Sides<SideStroke>>::fold(std::move(inner).take(), outer.get()));
}

SmartSidesStroke style_get_folded_smart_sides_stroke(const StyleChain& chain, const Element& elem, uint8_t field_id,
                                                     const SmartSidesStroke& fallback) {
    // Each merge goes through the Fold specialization for this type, so the auto rule above holds
    // across nested set rules.
    return style_get_folded<SmartSidesStroke>(chain, elem, field_id, fallback);
}

const CastInfo& smart_sides_stroke_cast_info() {
    // Extends the description of per-side strokes with auto. It is built once, and callers may
    // keep the reference.
    static const CastInfo info = cast_info_add(stroke_input_cast_info(), CastInfo::of_kind(ValueKind::Auto));
    return info;
}

// Auto is the only state settled here; whatever passes the switch becomes a custom value through
// cast_sides_stroke.
HintedResult<SmartSidesStroke> cast_smart_sides_stroke(Value value) {
    switch (value.kind()) {
    case ValueKind::Auto: return SmartSidesStroke::auto_();
    // Unlike in cast_smart_option_stroke, none goes on to the cast, which turns it into per-side
    // form.
    case ValueKind::None:
    case ValueKind::Length:
    case ValueKind::Color:
    case ValueKind::Gradient:
    case ValueKind::Tiling:
    case ValueKind::Dict: break;
    default:
        // Reached by kinds outside the list that hold no stroke. `value` is still intact here, as
        // the error needs it; it is moved from only after the switch.
        if (!stroke_of(value)) return err(cast_info_error(smart_sides_stroke_cast_info(), value));
    }
    return SmartSidesStroke::custom(TRY(cast_sides_stroke(std::move(value))));
}

SourceResult<std::optional<SmartSidesStroke>> args_named_smart_sides_stroke(Args& args) {
    // An absent argument gives an empty optional, which differs from a given auto: the latter is
    // pushed by a set rule and stops outer strokes.
    return args_named_with<SmartSidesStroke>(args, "stroke", cast_smart_sides_stroke);
}

void field_hash(Sip13Hasher128& h, const SmartSidesStroke& v) {
    // Two tags are enough, 0 for auto and 1 for custom, since a none is part of the hashed sides.
    h.write_u64(v.is_custom() ? 1 : 0);
    if (v.is_custom()) sides_stroke_hash(v.get(), h);
}
bool field_eq(const SmartSidesStroke& a, const SmartSidesStroke& b) { return a == b; }
Value field_into_value(const SmartSidesStroke& v) {
    // The sides are read only when the value is custom; auto has none to convert.
    return v.is_auto() ? Value::auto_() : sides_stroke_into_value(v.get());
}
void property_debug(DebugFormatter& f, const SmartSidesStroke& v) {
    if (v.is_auto()) {
        f.write("Auto");
        return;
    }
    f.tuple("Custom").entry([&] { debug_sides_stroke(v.get(), f); }).finish();
}
// Uses the field hash, so a stroke hashes alike on an element and as a style property.
void property_hash(Sip13Hasher128& h, const SmartSidesStroke& v) { field_hash(h, v); }

const Sides<Rel>& shape_default_inset() {
    // 5pt on each side, with no part relative to the region or the font size. All four shapes use
    // it as the value their inset settings are folded onto.
    static const Sides<Rel> value = Sides<Rel>::splat(Rel{Ratio::zero(), Length{Abs::pt(5.0), Em::zero()}});
    return value;
}

// ---------------------------------------------------------------------------
// Field reads

namespace {

// An empty optional, meaning no paint.
const ShapeFill& shape_default_fill() {
    static const ShapeFill value{};
    return value;
}
// Auto keeps "not set" apart from "no stroke", which a none here would blur.
const SmartSidesStroke& shape_default_sides_stroke() {
    static const SmartSidesStroke value = SmartSidesStroke::auto_();
    return value;
}
// The counterpart for ellipse and circle, whose stroke is a single one instead of one per side.
const SmartOptionStroke& shape_default_stroke() {
    static const SmartOptionStroke value = SmartOptionStroke::auto_();
    return value;
}
const ShapeBody& shape_default_body() {
    static const ShapeBody value{};
    return value;
}

} // namespace

// The default is an expression inside a function, so it is evaluated when asked for and not during
// static initialization.
#define GLYVE_SHAPE_FIELD_STYLE(E, member, id, folded, ...)                                        \
    template <>                                                                                    \
    struct FieldStyle<&E::Fields::member> {                                                        \
        static constexpr bool kEnabled = true;                                                     \
        static constexpr uint8_t kId = id;                                                         \
        static constexpr bool kFolded = folded;                                                    \
        static auto default_value() { return __VA_ARGS__; }                                        \
    };

// Ids follow the order in which shape_push_rect and shape_push_ellipse push: the rectangle runs
// from width 0 to body 7, the square from 1 to 8. Ellipse and circle lack the radius and end at 6
// and 7. The named constants must fit the same sequence, so kRectStrokeField has to be 3. Stroke,
// radius, inset and outset fold across rules; the others take the innermost setting whole.
GLYVE_SHAPE_FIELD_STYLE(RectElem, width, 0, false, Smart<Rel>::auto_())
GLYVE_SHAPE_FIELD_STYLE(RectElem, height, 1, false, Sizing::auto_())
GLYVE_SHAPE_FIELD_STYLE(RectElem, fill, 2, false, shape_default_fill())
GLYVE_SHAPE_FIELD_STYLE(RectElem, stroke, kRectStrokeField, true, shape_default_sides_stroke())
GLYVE_SHAPE_FIELD_STYLE(RectElem, radius, kRectRadiusField, true, Corners<Rel>{})
GLYVE_SHAPE_FIELD_STYLE(RectElem, inset, kRectInsetField, true, shape_default_inset())
GLYVE_SHAPE_FIELD_STYLE(RectElem, outset, kRectOutsetField, true, Sides<Rel>{})
GLYVE_SHAPE_FIELD_STYLE(RectElem, body, 7, false, shape_default_body())

GLYVE_SHAPE_FIELD_STYLE(SquareElem, width, 1, false, Smart<Rel>::auto_())
GLYVE_SHAPE_FIELD_STYLE(SquareElem, height, 2, false, Sizing::auto_())
GLYVE_SHAPE_FIELD_STYLE(SquareElem, fill, 3, false, shape_default_fill())
GLYVE_SHAPE_FIELD_STYLE(SquareElem, stroke, kSquareStrokeField, true, shape_default_sides_stroke())
GLYVE_SHAPE_FIELD_STYLE(SquareElem, radius, 5, true, Corners<Rel>{})
GLYVE_SHAPE_FIELD_STYLE(SquareElem, inset, 6, true, shape_default_inset())
GLYVE_SHAPE_FIELD_STYLE(SquareElem, outset, 7, true, Sides<Rel>{})
GLYVE_SHAPE_FIELD_STYLE(SquareElem, body, 8, false, shape_default_body())

GLYVE_SHAPE_FIELD_STYLE(EllipseElem, width, 0, false, Smart<Rel>::auto_())
GLYVE_SHAPE_FIELD_STYLE(EllipseElem, height, 1, false, Sizing::auto_())
GLYVE_SHAPE_FIELD_STYLE(EllipseElem, fill, 2, false, shape_default_fill())
GLYVE_SHAPE_FIELD_STYLE(EllipseElem, stroke, kEllipseStrokeField, true, shape_default_stroke())
GLYVE_SHAPE_FIELD_STYLE(EllipseElem, inset, 4, true, shape_default_inset())
GLYVE_SHAPE_FIELD_STYLE(EllipseElem, outset, 5, true, Sides<Rel>{})
GLYVE_SHAPE_FIELD_STYLE(EllipseElem, body, 6, false, shape_default_body())

GLYVE_SHAPE_FIELD_STYLE(CircleElem, width, 1, false, Smart<Rel>::auto_())
GLYVE_SHAPE_FIELD_STYLE(CircleElem, height, 2, false, Sizing::auto_())
GLYVE_SHAPE_FIELD_STYLE(CircleElem, fill, 3, false, shape_default_fill())
GLYVE_SHAPE_FIELD_STYLE(CircleElem, stroke, kCircleStrokeField, true, shape_default_stroke())
GLYVE_SHAPE_FIELD_STYLE(CircleElem, inset, 5, true, shape_default_inset())
GLYVE_SHAPE_FIELD_STYLE(CircleElem, outset, 6, true, Sides<Rel>{})
GLYVE_SHAPE_FIELD_STYLE(CircleElem, body, 7, false, shape_default_body())
#undef GLYVE_SHAPE_FIELD_STYLE

template <>
struct ExternalDefault<SquareElem, SquareSizeParam> {
    static constexpr bool kEnabled = true;
    // Stated by hand because the parameter is not a stored field. It agrees with the auto defaults
    // of width and height, which apply when no size is given.
    static Value value() { return Value::auto_(); }
};
template <>
struct ExternalDefault<CircleElem, CircleRadiusParam> {
    static constexpr bool kEnabled = true;
    // Serves as the described default only. Leaving out the radius does not give a circle of zero
    // size: shape_read_size tells a missing radius from `0pt` and reads width and height instead.
    static Value value() { return Value(Length{}); }
};

GLYVE_ELEMENT_IMPL(RectElem, GLYVE_RECT_FIELDS)
GLYVE_ELEMENT_IMPL(SquareElem, GLYVE_SQUARE_FIELDS)
GLYVE_ELEMENT_IMPL(EllipseElem, GLYVE_ELLIPSE_FIELDS)
GLYVE_ELEMENT_IMPL(CircleElem, GLYVE_CIRCLE_FIELDS)

// ---------------------------------------------------------------------------
// Constructors and set rules

namespace {

// Width and height: from the parameter when given (which leaves a given
// width or height over), else read themselves.
template <class Fields>
SourceResult<void> shape_read_size(Args& args, Fields& f, std::string_view param, bool doubled) {
    // Two layers: the outer optional says whether the parameter was given, the inner value whether
    // it is auto or a length.
    const std::optional<Smart<Length>> given = TRY(args_named<Smart<Length>>(args, param));
    if (!given) {
        // Either may be absent and then stays unset, so that outer rules or the defaults decide.
        f.width = TRY(args_named_smart_rel(args, "width"));
        f.height = TRY(args_named_sizing(args, "height"));
        return {};
    }
    if (given->is_auto()) {
        // Auto is stored and not left unset, so `size: auto` in a set rule overrides the width and
        // height of outer rules.
        f.width = Smart<Rel>::auto_();
        f.height = Sizing::auto_();
        return {};
    }
    Length side = given->get();
    // Turns a radius into a side length by doubling both parts: 10pt + 0.5em becomes 20pt + 1em.
    if (doubled) side = Length{Abs::from_raw(side.abs.to_raw() * 2.0), Em::of(side.em.get() * 2.0)};
    // The parameter is a plain length, so the ratio is zero and the shape does not scale with its
    // region.
    const Rel rel{Ratio::zero(), side};
    // Both dimensions get the same length but in different types, because a height can also be a
    // fraction.
    f.width = Smart<Rel>::custom(rel);
    f.height = Sizing::of_rel(rel);
    return {};
}

// The fields after the size of rect and square.
template <class Fields>
SourceResult<void> shape_read_rect_rest(Args& args, Fields& f) {
    // The order of reads decides which error is reported when several arguments are wrong, as TRY
    // returns at the first.
    f.fill = TRY(args_named_fill(args));
    f.stroke = TRY(args_named_smart_sides_stroke(args));
    f.radius = TRY(args_named_corners_rel(args));
    f.inset = TRY(args_named_sides_rel(args, "inset"));
    f.outset = TRY(args_named_sides_rel(args, "outset"));
    f.body = TRY(args_find_body(args));
    return {};
}

// The fields after the size of ellipse and circle.
template <class Fields>
SourceResult<void> shape_read_ellipse_rest(Args& args, Fields& f) {
    f.fill = TRY(args_named_fill(args));
    // One stroke for the whole outline, hence the single-stroke reader where rect and square use
    // the per-side one.
    f.stroke = TRY(args_named_smart_option_stroke(args));
    f.inset = TRY(args_named_sides_rel(args, "inset"));
    f.outset = TRY(args_named_sides_rel(args, "outset"));
    f.body = TRY(args_find_body(args));
    return {};
}

// Has no size parameter, so width and height are read directly and may differ.
SourceResult<RectElem::Fields> rect_read_args(Args& args) {
    RectElem::Fields f;
    f.width = TRY(args_named_smart_rel(args, "width"));
    f.height = TRY(args_named_sizing(args, "height"));
    TRY(shape_read_rect_rest(args, f));
    return f;
}
SourceResult<SquareElem::Fields> square_read_args(Args& args) {
    SquareElem::Fields f;
    // Not doubled: the size already is the side length.
    TRY(shape_read_size(args, f, "size", false));
    TRY(shape_read_rect_rest(args, f));
    return f;
}
SourceResult<EllipseElem::Fields> ellipse_read_args(Args& args) {
    EllipseElem::Fields f;
    f.width = TRY(args_named_smart_rel(args, "width"));
    f.height = TRY(args_named_sizing(args, "height"));
    TRY(shape_read_ellipse_rest(args, f));
    return f;
}
SourceResult<CircleElem::Fields> circle_read_args(Args& args) {
    CircleElem::Fields f;
    // Doubled, since width and height are the diameter: `radius: 5pt` gives 10pt for both.
    TRY(shape_read_size(args, f, "radius", true));
    TRY(shape_read_ellipse_rest(args, f));
    return f;
}

template <class T>
void shape_push(Styles& out, const Element& elem, uint8_t id, std::optional<T>& v) {
    // An unset field pushes nothing, which keeps outer rules visible. The value is moved out but
    // the optional stays filled, so the fields must not be read again after pushing.
    if (v) style_push(out, elem, id, std::move(*v));
}

// One property per given field, in field order; `first` is the width's
// index (1 behind a parameter).
template <class Fields>
void shape_push_rect(Styles& out, const Element& elem, uint8_t first, Fields& f) {
    // The offsets mirror the style table: the square's stroke is 1 + 3 = 4. A field inserted in
    // the middle shifts all later ids in both places.
    shape_push(out, elem, first, f.width);
    shape_push(out, elem, first + 1, f.height);
    shape_push(out, elem, first + 2, f.fill);
    shape_push(out, elem, first + 3, f.stroke);
    shape_push(out, elem, first + 4, f.radius);
    shape_push(out, elem, first + 5, f.inset);
    shape_push(out, elem, first + 6, f.outset);
    shape_push(out, elem, first + 7, f.body);
}
template <class Fields>
void shape_push_ellipse(Styles& out, const Element& elem, uint8_t first, Fields& f) {
    shape_push(out, elem, first, f.width);
    shape_push(out, elem, first + 1, f.height);
    shape_push(out, elem, first + 2, f.fill);
    shape_push(out, elem, first + 3, f.stroke);
    // Without a radius the inset follows the stroke directly, for the circle at 1 + 4 = 5. This is
    // why the rectangle's function cannot serve here.
    shape_push(out, elem, first + 4, f.inset);
    shape_push(out, elem, first + 5, f.outset);
    shape_push(out, elem, first + 6, f.body);
}

// If the reader fails, TRY returns its error and no content is created.
SourceResult<Content> rect_construct(Engine&, Args& args) { return content_new<RectElem>(TRY(rect_read_args(args))); }
SourceResult<Content> square_construct(Engine&, Args& args) {
    return content_new<SquareElem>(TRY(square_read_args(args)));
}
SourceResult<Content> ellipse_construct(Engine&, Args& args) {
    return content_new<EllipseElem>(TRY(ellipse_read_args(args)));
}
SourceResult<Content> circle_construct(Engine&, Args& args) {
    return content_new<CircleElem>(TRY(circle_read_args(args)));
}

SourceResult<Styles> rect_set(Engine&, Args& args) {
    // The same reader as in the constructor, so a body given to a set rule is accepted and pushed
    // like the other fields.
    RectElem::Fields f = TRY(rect_read_args(args));
    Styles out;
    shape_push_rect(out, RectElem::kElement, 0, f);
    return out;
}
SourceResult<Styles> square_set(Engine&, Args& args) {
    SquareElem::Fields f = TRY(square_read_args(args));
    Styles out;
    // Starts at 1 because index 0 belongs to the size parameter. `size: 10pt` arrives here as
    // width and height and is pushed under ids 1 and 2.
    shape_push_rect(out, SquareElem::kElement, 1, f);
    return out;
}
SourceResult<Styles> ellipse_set(Engine&, Args& args) {
    EllipseElem::Fields f = TRY(ellipse_read_args(args));
    Styles out;
    shape_push_ellipse(out, EllipseElem::kElement, 0, f);
    return out;
}
SourceResult<Styles> circle_set(Engine&, Args& args) {
    CircleElem::Fields f = TRY(circle_read_args(args));
    Styles out;
    // Also starts at 1, with index 0 taken by the radius.
    shape_push_ellipse(out, CircleElem::kElement, 1, f);
    return out;
}

// ---------------------------------------------------------------------------
// Debug forms: the stored fields in order, "None" or "Some(..)".

template <class Fields>
void shape_debug_head(auto& s, DebugFormatter& f, const Fields& x) {
    debug_option_field(s, f, "width", x.width, [&](const Smart<Rel>& v) { property_debug(f, v); });
    debug_option_field(s, f, "height", x.height, [&](const Sizing& v) { debug_sizing(v, f); });
    debug_option_field(s, f, "fill", x.fill, [&](const ShapeFill& v) { property_debug(f, v); });
    // The generic lambda lets overload resolution pick the printer, as the stroke type differs
    // between the rectangle-like and the ellipse-like elements.
    debug_option_field(s, f, "stroke", x.stroke, [&](const auto& v) { property_debug(f, v); });
}

template <class Fields>
void shape_debug_tail(auto& s, DebugFormatter& f, const Fields& x) {
    debug_option_field(s, f, "inset", x.inset, [&](const Sides<Rel>& v) { debug_sides_rel(v, f); });
    debug_option_field(s, f, "outset", x.outset, [&](const Sides<Rel>& v) { debug_sides_rel(v, f); });
    debug_option_field(s, f, "body", x.body, [&](const ShapeBody& v) { property_debug(f, v); });
}

// The radius prints between stroke and inset, which is why the common fields are split into a head
// and a tail.
template <class E>
void shape_debug_rect_like(const Content& c, DebugFormatter& f) {
    const typename E::Fields& x = content_fields<E>(c);
    // Taking the name from the content's element lets square and rect share this code and still
    // print their own type.
    auto s = f.struct_(c.elem().type_name);
    shape_debug_head(s, f, x);
    debug_option_field(s, f, "radius", x.radius, [&](const Corners<Rel>& v) { debug_corners_rel(v, f); });
    shape_debug_tail(s, f, x);
    s.finish();
}

template <class E>
void shape_debug_ellipse_like(const Content& c, DebugFormatter& f) {
    // `E` must be the element that `c` was created as, since its fields are read as that type. The
    // wrappers below fix this pairing.
    const typename E::Fields& x = content_fields<E>(c);
    auto s = f.struct_(c.elem().type_name);
    shape_debug_head(s, f, x);
    shape_debug_tail(s, f, x);
    s.finish();
}

void rect_debug(const Content& c, DebugFormatter& f) { shape_debug_rect_like<RectElem>(c, f); }
void square_debug(const Content& c, DebugFormatter& f) { shape_debug_rect_like<SquareElem>(c, f); }
void ellipse_debug(const Content& c, DebugFormatter& f) { shape_debug_ellipse_like<EllipseElem>(c, f); }
// The radius is not stored, so a circle made with `radius: 5pt` prints a width and height of 10pt.
void circle_debug(const Content& c, DebugFormatter& f) { shape_debug_ellipse_like<CircleElem>(c, f); }

} // namespace

// constinit rules out any dependence on the initialization order of other source files. The type
// name given here is also what the debug output prints.
constinit const Element RectElem::kElement = element_descriptor<RectElem>({
    .name = "rect",
    .title = "Rectangle",
    .docs = "A rectangle with optional content.",
    .definition_path = __FILE__,
    .type_name = "RectElem",
    .construct = &rect_construct,
    .set = &rect_set,
    .debug = &rect_debug,
});

constinit const Element SquareElem::kElement = element_descriptor<SquareElem>({
    .name = "square",
    .title = "Square",
    .docs = "A square with optional content.",
    .definition_path = __FILE__,
    .type_name = "SquareElem",
    .construct = &square_construct,
    .set = &square_set,
    .debug = &square_debug,
});

// Pairs with the ellipse callbacks throughout; mixing in another element's debug function would
// read the fields as the wrong type.
constinit const Element EllipseElem::kElement = element_descriptor<EllipseElem>({
    .name = "ellipse",
    .title = "Ellipse",
    .docs = "An ellipse with optional content.",
    .definition_path = __FILE__,
    .type_name = "EllipseElem",
    .construct = &ellipse_construct,
    .set = &ellipse_set,
    .debug = &ellipse_debug,
});

constinit const Element CircleElem::kElement = element_descriptor<CircleElem>({
    .name = "circle",
    .title = "Circle",
    .docs = "A circle with optional content.",
    .definition_path = __FILE__,
    .type_name = "CircleElem",
    .construct = &circle_construct,
    .set = &circle_set,
    .debug = &circle_debug,
});

} // namespace glyve
