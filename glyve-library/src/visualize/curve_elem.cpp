/*
 * Defines the `curve` element and its five part elements: move, line, quad, cubic and close.
 * Constructors turn call arguments into typed fields, set functions turn named arguments into
 * style entries, and the debug functions print the fields. The curve's constructor accepts only
 * content made of the part elements and stores each with a kind tag taken from its element
 * descriptor. The numeric field ids tie the pieces together: the `FieldStyle` entries and the set
 * functions must use the same id for the same field.
 */
#include "glyve-library/src/visualize/curve_elem.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/layout/font_size.hpp"

namespace glyve {

// ---------------------------------------------------------------------------
// Field values

void field_hash(Sip13Hasher128& h, const CurveComponents& v) {
    // The length goes in first, so that a list's end is part of the hash. Kind and content follow
    // in list order, the same parts that `field_eq` compares, so equal lists hash alike.
    h.write_len(v.size());
    for (const CurveComponent& c : v) {
        h.write_u8(static_cast<uint8_t>(c.kind));
        content_hash(c.content, h);
    }
}
bool field_eq(const CurveComponents& a, const CurveComponents& b) {
    // Unequal lengths must leave here, since the loop indexes `b` by the size of `a`.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || !content_eq(a[i].content, b[i].content)) return false;
    }
    return true;
}
// Only the contents go into the array. The kind tag is dropped, which loses nothing, as
// `curve_component_kind` can derive it again from the content's element.
Value curve_components_to_value(const CurveComponents& v) {
    Array items;
    items.reserve(v.size());
    for (const CurveComponent& c : v) items.push_back(Value(c.content));
    return Value::from_array(std::move(items));
}

void field_hash(Sip13Hasher128& h, const CurveControl& v) {
    h.write_u8(static_cast<uint8_t>(v.kind));
    // Auto and none are told apart by the kind byte alone; `point` carries meaning only for the
    // Point kind, so it is left out of the hash otherwise.
    if (v.kind == CurveControl::Kind::Point) field_hash(h, v.point);
}
bool field_eq(const CurveControl& a, const CurveControl& b) { return a == b; }
Value field_into_value(const CurveControl& v) {
    switch (v.kind) {
    case CurveControl::Kind::Auto: return Value::auto_();
    case CurveControl::Kind::None: return Value::none();
    // Point leaves the switch and is converted by the return below.
    case CurveControl::Kind::Point: break;
    }
    return field_into_value(v.point);
}
// Describes the accepted kinds. `curve_quad_construct` hands this to the cast, which builds its
// error from it when an argument is of another kind.
CastInfo FieldInput<QuadControl>::input() {
    return cast_info_union({CastInfo::of_kind(ValueKind::Array), CastInfo::of_kind(ValueKind::None),
                            CastInfo::of_kind(ValueKind::Auto)});
}
// The same three kinds as for the quadratic control, but with auto listed before none.
CastInfo FieldInput<CubicStartControl>::input() {
    return cast_info_union({CastInfo::of_kind(ValueKind::Array), CastInfo::of_kind(ValueKind::Auto),
                            CastInfo::of_kind(ValueKind::None)});
}

namespace {

// Indexed by the integer value of `CloseMode` in `field_into_value`, so the order must follow the
// enum: smooth at 0, straight at 1. The docs array below is paired with it by index.
constexpr std::string_view kCloseModeNames[] = {"smooth", "straight"};
constexpr std::string_view kCloseModeDocs[] = {
    "Closes the curve with a smooth segment that takes into account the control point opposite the start point.",
    "Closes the curve with a straight line."};

HintedResult<CloseMode> curve_cast_close_mode(Value value) {
    if (value.is(ValueKind::Str)) {
        const std::string_view text = value.str().view();
        if (text == kCloseModeNames[0]) return CloseMode::Smooth;
        if (text == kCloseModeNames[1]) return CloseMode::Straight;
    }
    // Reached both by values that are not strings and by strings that match neither name exactly,
    // so "Smooth" with a capital fails here too.
    return err(cast_info_error(close_mode_cast_info(), value));
}

// Auto, none or an array; else the cast error of `input`.
HintedResult<CurveControl> curve_cast_control(Value value, const CastInfo& input, bool auto_allowed) {
    // With `auto_allowed` false, an auto value falls through to the error at the end, and `input`
    // should then not list auto either.
    if (auto_allowed && value.is(ValueKind::Auto)) return CurveControl{CurveControl::Kind::Auto, {}};
    if (value.is(ValueKind::None)) return CurveControl{CurveControl::Kind::None, {}};
    // An array that is not a valid point returns the error of `cast_axes_rel` rather than the one
    // built from `input`.
    if (value.is(ValueKind::Array)) return CurveControl{CurveControl::Kind::Point, TRY(cast_axes_rel(std::move(value)))};
    return err(cast_info_error(input, value));
}

// The first positional argument as a control point.
SourceResult<CurveControl> curve_expect_control(Args& args, std::string_view name, const CastInfo& input,
                                                bool auto_allowed) {
    // Takes one argument out of `args`, so the order of calls in a constructor decides which
    // argument fills which field.
    std::optional<Spanned<Value>> taken = TRY(args_eat_spanned<Value>(args));
    if (!taken) return err(args_missing_error(args, name));
    HintedResult<CurveControl> control = curve_cast_control(std::move(taken->value), input, auto_allowed);
    // The cast knows only the value; the span is added here so that the error points at the
    // argument itself.
    if (!control) return err(hinted_error_at(taken->span, std::move(control).error()));
    return std::move(control).value();
}

} // namespace

CastInfo close_mode_cast_info() {
    return cast_info_add(CastInfo::of_value(Value(kCloseModeNames[0]), kCloseModeDocs[0]),
                         CastInfo::of_value(Value(kCloseModeNames[1]), kCloseModeDocs[1]));
}
void field_hash(Sip13Hasher128& h, CloseMode v) { h.write_u8(static_cast<uint8_t>(v)); }
bool field_eq(CloseMode a, CloseMode b) { return a == b; }
Value field_into_value(CloseMode v) { return Value(kCloseModeNames[static_cast<int>(v)]); }
void property_debug(DebugFormatter& f, CloseMode v) { f.write(v == CloseMode::Smooth ? "Smooth" : "Straight"); }
void property_hash(Sip13Hasher128& h, CloseMode v) { field_hash(h, v); }

// The counterpart of `curve_expect_control` for fields that must be a point: it takes the next
// positional argument, reports it missing under `name`, and does not admit auto or none as
// alternatives.
SourceResult<RelPoint> args_expect_point(Args& args, std::string_view name) {
    std::optional<Spanned<Value>> taken = TRY(args_eat_spanned<Value>(args));
    if (!taken) return err(args_missing_error(args, name));
    HintedResult<RelPoint> point = cast_axes_rel(std::move(taken->value));
    if (!point) return err(hinted_error_at(taken->span, std::move(point).error()));
    return std::move(point).value();
}

// ---------------------------------------------------------------------------
// Field reads

namespace {

// The function-local static is built on the first call and lives until the program ends, so the
// returned reference can be kept or passed on freely.
const ShapeFill& curve_default_fill() {
    static const ShapeFill value{};
    return value;
}
const SmartOptionStroke& curve_default_stroke() {
    static const SmartOptionStroke value = SmartOptionStroke::auto_();
    return value;
}

} // namespace

// Gives one field its style id, folding flag and default. The default comes last as variadic
// arguments so that it may contain commas, and `default_value` returns plain `auto`, so a default
// held by reference is handed out as a copy.
#define GLYVE_CURVE_FIELD_STYLE(E, member, id, folded, ...)                                        \
    template <>                                                                                    \
    struct FieldStyle<&E::Fields::member> {                                                        \
        static constexpr bool kEnabled = true;                                                     \
        static constexpr uint8_t kId = id;                                                         \
        static constexpr bool kFolded = folded;                                                    \
        static auto default_value() { return __VA_ARGS__; }                                        \
    };

// Ids count all fields of an element, including those without an entry here: `relative` is 1 after
// the single point of a move or line, 2 after the control and end of a quad, and 3 after the three
// points of a cubic. Only `stroke` is marked as folded.
GLYVE_CURVE_FIELD_STYLE(CurveElem, fill, 0, false, curve_default_fill())
GLYVE_CURVE_FIELD_STYLE(CurveElem, fill_rule, 1, false, FillRule::NonZero)
GLYVE_CURVE_FIELD_STYLE(CurveElem, stroke, 2, true, curve_default_stroke())
GLYVE_CURVE_FIELD_STYLE(CurveMove, relative, 1, false, false)
GLYVE_CURVE_FIELD_STYLE(CurveLine, relative, 1, false, false)
GLYVE_CURVE_FIELD_STYLE(CurveQuad, relative, 2, false, false)
GLYVE_CURVE_FIELD_STYLE(CurveCubic, relative, 3, false, false)
GLYVE_CURVE_FIELD_STYLE(CurveClose, mode, 0, false, CloseMode::Smooth)
#undef GLYVE_CURVE_FIELD_STYLE

GLYVE_ELEMENT_IMPL(CurveElem, GLYVE_CURVE_FIELDS)
GLYVE_ELEMENT_IMPL(CurveMove, GLYVE_CURVE_MOVE_FIELDS)
GLYVE_ELEMENT_IMPL(CurveLine, GLYVE_CURVE_LINE_FIELDS)
GLYVE_ELEMENT_IMPL(CurveQuad, GLYVE_CURVE_QUAD_FIELDS)
GLYVE_ELEMENT_IMPL(CurveCubic, GLYVE_CURVE_CUBIC_FIELDS)
GLYVE_ELEMENT_IMPL(CurveClose, GLYVE_CURVE_CLOSE_FIELDS)

std::optional<Paint> style_get_curve_fill(const StyleChain& chain) {
    // The 0 is the id given to `fill` above; the two must change together.
    return style_get<ShapeFill>(chain, CurveElem::kElement, 0, curve_default_fill());
}

// ---------------------------------------------------------------------------
// The curve

namespace {

// Recognises a part by the address of its element descriptor, not by its name. Content of another
// element yields no kind, which the caller turns into an error.
std::optional<CurveComponent::Kind> curve_component_kind(const Content& c) {
    const Element* e = c.elem_ptr();
    if (e == &CurveMove::kElement) return CurveComponent::Kind::Move;
    if (e == &CurveLine::kElement) return CurveComponent::Kind::Line;
    if (e == &CurveQuad::kElement) return CurveComponent::Kind::Quad;
    if (e == &CurveCubic::kElement) return CurveComponent::Kind::Cubic;
    if (e == &CurveClose::kElement) return CurveComponent::Kind::Close;
    return std::nullopt;
}

HintedResult<CurveComponent> curve_cast_component(Value value) {
    // The first of two checks. An integer stops here with an error that asks for content; a string
    // gets through, is converted to content, and must then still pass the test for a curve element
    // below.
    switch (value.kind()) {
    case ValueKind::None:
    case ValueKind::Symbol:
    case ValueKind::Str:
    case ValueKind::Content: break;
    default: return err(cast_info_error(CastInfo::of_kind(ValueKind::Content), value));
    }
    Content content = TRY(content_from_value(std::move(value)));
    const std::optional<CurveComponent::Kind> kind = curve_component_kind(content);
    if (!kind) return err(hinted_from_message("expecting a curve element"));
    return CurveComponent{*kind, std::move(content)};
}

// Shared by the constructor and the set function, so both accept the same named arguments. An
// argument that was not given leaves its field unset, and `components` stays empty here.
SourceResult<CurveElem::Fields> curve_read_named(Args& args) {
    CurveElem::Fields f;
    f.fill = TRY(args_named_fill(args));
    f.fill_rule = TRY(args_named_fill_rule(args));
    f.stroke = TRY(args_named_smart_option_stroke(args));
    return f;
}

SourceResult<Content> curve_construct(Engine&, Args& args) {
    CurveElem::Fields f = TRY(curve_read_named(args));
    // Takes the positional arguments as a group, each becoming one component in the order written.
    CowVec<Arg> taken = detail::args_take_positional(args);
    f.components.reserve(taken.size());
    // Cast errors are gathered instead of returned at once: if two of four components are bad, one
    // call reports both.
    Diagnostics errors;
    for (Arg& item : taken.make_mut()) {
        HintedResult<CurveComponent> c = curve_cast_component(std::move(item.value));
        // `item.value` has been moved from by now, but the span is a separate member and can still
        // be read for the error.
        if (c) f.components.push_back(std::move(c).value());
        else diagnostics_extend(errors, detail::args_cast_error(item.value_span, std::move(c).error()));
    }
    // Must come before the element is built, because `f.components` lacks the entries that failed.
    if (!errors.empty()) return err(std::move(errors));
    return content_new<CurveElem>(std::move(f));
}

SourceResult<Styles> curve_set(Engine&, Args& args) {
    CurveElem::Fields f = TRY(curve_read_named(args));
    Styles out;
    // Only fields that were given produce a style entry, so an omitted one is not overwritten with
    // its default. The ids 0, 1 and 2 match the `FieldStyle` entries; `components` has no such
    // entry and cannot be set.
    if (f.fill) style_push(out, CurveElem::kElement, 0, std::move(*f.fill));
    if (f.fill_rule) style_push(out, CurveElem::kElement, 1, *f.fill_rule);
    if (f.stroke) style_push(out, CurveElem::kElement, 2, std::move(*f.stroke));
    return out;
}

// These names make the parts reachable as members of the function, such as `curve.move`, and equal
// the `.name` of each descriptor below.
Scope curve_scope() {
    Scope scope;
    scope_define(scope, "move", Value(Func::element(CurveMove::kElement)));
    scope_define(scope, "line", Value(Func::element(CurveLine::kElement)));
    scope_define(scope, "quad", Value(Func::element(CurveQuad::kElement)));
    scope_define(scope, "cubic", Value(Func::element(CurveCubic::kElement)));
    scope_define(scope, "close", Value(Func::element(CurveClose::kElement)));
    return scope;
}

// ---------------------------------------------------------------------------
// The components

template <class E>
SourceResult<Styles> curve_set_relative(Args& args, uint8_t id) {
    // `relative` is the one field that moves, lines, quads and cubics can set. Its id differs
    // between them, so the caller passes it along with the element type.
    const std::optional<bool> relative = TRY(args_named_bool(args, "relative"));
    Styles out;
    if (relative) style_push(out, E::kElement, id, *relative);
    return out;
}

SourceResult<Content> curve_move_construct(Engine&, Args& args) {
    CurveMove::Fields f;
    // The point is taken by position and `relative` by name, so the two reads do not compete for
    // the same argument.
    f.start = TRY(args_expect_point(args, "start"));
    f.relative = TRY(args_named_bool(args, "relative"));
    return content_new<CurveMove>(std::move(f));
}
SourceResult<Styles> curve_move_set(Engine&, Args& args) { return curve_set_relative<CurveMove>(args, 1); }

SourceResult<Content> curve_line_construct(Engine&, Args& args) {
    CurveLine::Fields f;
    f.end = TRY(args_expect_point(args, "end"));
    f.relative = TRY(args_named_bool(args, "relative"));
    return content_new<CurveLine>(std::move(f));
}
SourceResult<Styles> curve_line_set(Engine&, Args& args) { return curve_set_relative<CurveLine>(args, 1); }

SourceResult<Content> curve_quad_construct(Engine&, Args& args) {
    CurveQuad::Fields f;
    // The control must be read before the end point, as both are positional. If a call gives just
    // one valid value, it is taken as the control and the error names `end` as missing.
    f.control = QuadControl{TRY(curve_expect_control(args, "control", FieldInput<QuadControl>::input(), true))};
    f.end = TRY(args_expect_point(args, "end"));
    f.relative = TRY(args_named_bool(args, "relative"));
    return content_new<CurveQuad>(std::move(f));
}
SourceResult<Styles> curve_quad_set(Engine&, Args& args) { return curve_set_relative<CurveQuad>(args, 2); }

SourceResult<Content> curve_cubic_construct(Engine&, Args& args) {
    CurveCubic::Fields f;
    // Positional order is start control, end control, end point. In a call with auto, none and a
    // point, the start control becomes Auto, the end control None, and the point is the end.
    f.control_start = CubicStartControl{
        TRY(curve_expect_control(args, "control-start", FieldInput<CubicStartControl>::input(), true))};
    // The false flag refuses auto for this control, so only none or an array is accepted.
    f.control_end = CubicEndControl{
        TRY(curve_expect_control(args, "control-end", FieldInput<CubicEndControl>::input(), false))};
    f.end = TRY(args_expect_point(args, "end"));
    f.relative = TRY(args_named_bool(args, "relative"));
    return content_new<CurveCubic>(std::move(f));
}
SourceResult<Styles> curve_cubic_set(Engine&, Args& args) { return curve_set_relative<CurveCubic>(args, 3); }

// Used by both the constructor and the set function of `curve.close`, which keeps the accepted
// names and the error the same for both.
SourceResult<std::optional<CloseMode>> curve_named_mode(Args& args) {
    return args_named_with<CloseMode>(args, "mode", curve_cast_close_mode);
}
SourceResult<Content> curve_close_construct(Engine&, Args& args) {
    CurveClose::Fields f;
    f.mode = TRY(curve_named_mode(args));
    return content_new<CurveClose>(std::move(f));
}
SourceResult<Styles> curve_close_set(Engine&, Args& args) {
    const std::optional<CloseMode> mode = TRY(curve_named_mode(args));
    Styles out;
    // Id 0, since `mode` has no field before it.
    if (mode) style_push(out, CurveClose::kElement, 0, *mode);
    return out;
}

// ---------------------------------------------------------------------------
// Debug forms

void curve_debug_bool(bool v, DebugFormatter& f) { f.write(v ? "true" : "false"); }

// Writes None for an unset field and wraps a set one in Some, so `relative` prints as None,
// Some(true) or Some(false). An unset field is thereby kept apart from one explicitly given its
// default value.
template <class T, class W>
void curve_debug_option(const std::optional<T>& v, DebugFormatter& f, W&& write) {
    if (!v) {
        f.write("None");
        return;
    }
    f.tuple("Some").entry([&] { write(*v); }).finish();
}

// The struct builder is taken as `auto&`, so the part debug functions can share this without
// naming its type.
void curve_debug_relative(auto& s, DebugFormatter& f, const std::optional<bool>& v) {
    s.field("relative", [&] { curve_debug_option(v, f, [&](bool b) { curve_debug_bool(b, f); }); });
}

// The quadratic control is auto or (none or a point); the cubic start none
// or (auto or a point); the cubic end none or a point.
void curve_debug_point_option(const CurveControl& v, DebugFormatter& f) {
    // Every kind but Point prints None here. Auto does not arrive from the quadratic control,
    // which handles it beforehand, and `curve_cubic_construct` refuses it for the end control.
    if (v.kind != CurveControl::Kind::Point) {
        f.write("None");
        return;
    }
    f.tuple("Some").entry([&] { debug_rel_point(v.point, f); }).finish();
}
// Auto is the outer choice here: auto prints Auto, none prints Custom(None), and a point prints as
// Custom(Some(...)).
void curve_debug_quad_control(const CurveControl& v, DebugFormatter& f) {
    if (v.kind == CurveControl::Kind::Auto) {
        f.write("Auto");
        return;
    }
    f.tuple("Custom").entry([&] { curve_debug_point_option(v, f); }).finish();
}
// The nesting is the reverse of the quadratic control: none is the outer choice, so none prints
// None, auto prints Some(Auto), and a point prints as Some(Custom(...)).
void curve_debug_cubic_start(const CurveControl& v, DebugFormatter& f) {
    if (v.kind == CurveControl::Kind::None) {
        f.write("None");
        return;
    }
    f.tuple("Some")
        .entry([&] {
            if (v.kind == CurveControl::Kind::Auto) {
                f.write("Auto");
                return;
            }
            f.tuple("Custom").entry([&] { debug_rel_point(v.point, f); }).finish();
        })
        .finish();
}

// Indexed by the integer value of `CurveComponent::Kind`, so a kind that is added or moved needs
// the same change here.
constexpr std::string_view kCurveKindNames[] = {"Move", "Line", "Quad", "Cubic", "Close"};

// Prints the fields as stored on the element, without looking at styles, so an unset fill shows as
// None and not as its default.
void curve_debug(const Content& c, DebugFormatter& f) {
    const CurveElem::Fields& x = content_fields<CurveElem>(c);
    auto s = f.struct_("CurveElem");
    s.field("fill", [&] { curve_debug_option(x.fill, f, [&](const ShapeFill& v) { property_debug(f, v); }); });
    s.field("fill_rule", [&] { curve_debug_option(x.fill_rule, f, [&](FillRule v) { property_debug(f, v); }); });
    s.field("stroke", [&] { curve_debug_option(x.stroke, f, [&](const SmartOptionStroke& v) { property_debug(f, v); }); });
    s.field("components", [&] {
        auto l = f.list();
        for (const CurveComponent& part : x.components) {
            l.entry([&] {
                // The kind name wraps the debug form of the part's own content.
                f.tuple(kCurveKindNames[static_cast<int>(part.kind)]).entry([&] { debug_content(part.content, f); }).finish();
            });
        }
        // The list has to be finished inside this field's callback, before the enclosing struct
        // is.
        l.finish();
    });
    s.finish();
}

void curve_move_debug(const Content& c, DebugFormatter& f) {
    const CurveMove::Fields& x = content_fields<CurveMove>(c);
    auto s = f.struct_("CurveMove");
    s.field("start", [&] { debug_rel_point(x.start, f); });
    curve_debug_relative(s, f, x.relative);
    s.finish();
}
void curve_line_debug(const Content& c, DebugFormatter& f) {
    const CurveLine::Fields& x = content_fields<CurveLine>(c);
    auto s = f.struct_("CurveLine");
    s.field("end", [&] { debug_rel_point(x.end, f); });
    curve_debug_relative(s, f, x.relative);
    s.finish();
}
void curve_quad_debug(const Content& c, DebugFormatter& f) {
    const CurveQuad::Fields& x = content_fields<CurveQuad>(c);
    auto s = f.struct_("CurveQuad");
    s.field("control", [&] { curve_debug_quad_control(x.control, f); });
    s.field("end", [&] { debug_rel_point(x.end, f); });
    curve_debug_relative(s, f, x.relative);
    s.finish();
}
void curve_cubic_debug(const Content& c, DebugFormatter& f) {
    const CurveCubic::Fields& x = content_fields<CurveCubic>(c);
    auto s = f.struct_("CurveCubic");
    // The two controls need different writers, because only the start control can be auto.
    s.field("control_start", [&] { curve_debug_cubic_start(x.control_start, f); });
    s.field("control_end", [&] { curve_debug_point_option(x.control_end, f); });
    s.field("end", [&] { debug_rel_point(x.end, f); });
    curve_debug_relative(s, f, x.relative);
    s.finish();
}
void curve_close_debug(const Content& c, DebugFormatter& f) {
    const CurveClose::Fields& x = content_fields<CurveClose>(c);
    auto s = f.struct_("CurveClose");
    s.field("mode", [&] { curve_debug_option(x.mode, f, [&](CloseMode v) { property_debug(f, v); }); });
    s.finish();
}

} // namespace

// The address of each descriptor is its identity: `curve_component_kind` compares against it and
// style entries are keyed with it. `constinit` makes the compiler reject an initialiser that would
// have to run at startup. Of the six descriptors, only this one names a scope, since the parts are
// reached through it.
constinit const Element CurveElem::kElement = element_descriptor<CurveElem>({
    .name = "curve",
    .title = "Curve",
    .docs = "A curve consisting of movements, lines, and Bézier segments.",
    .definition_path = __FILE__,
    .type_name = "CurveElem",
    .construct = &curve_construct,
    .set = &curve_set,
    .scope = &curve_scope,
    .debug = &curve_debug,
});

constinit const Element CurveMove::kElement = element_descriptor<CurveMove>({
    .name = "move",
    .title = "Curve Move",
    .docs = "Starts a new curve component.",
    .definition_path = __FILE__,
    .type_name = "CurveMove",
    .construct = &curve_move_construct,
    .set = &curve_move_set,
    .debug = &curve_move_debug,
});

constinit const Element CurveLine::kElement = element_descriptor<CurveLine>({
    .name = "line",
    .title = "Curve Line",
    .docs = "Adds a straight line from the current point to a following one.",
    .definition_path = __FILE__,
    .type_name = "CurveLine",
    .construct = &curve_line_construct,
    .set = &curve_line_set,
    .debug = &curve_line_debug,
});

constinit const Element CurveQuad::kElement = element_descriptor<CurveQuad>({
    .name = "quad",
    .title = "Curve Quadratic Segment",
    .docs = "Adds a quadratic Bézier curve segment from the last point to `end`, using `control` as the control "
            "point.",
    .definition_path = __FILE__,
    .type_name = "CurveQuad",
    .construct = &curve_quad_construct,
    .set = &curve_quad_set,
    .debug = &curve_quad_debug,
});

constinit const Element CurveCubic::kElement = element_descriptor<CurveCubic>({
    .name = "cubic",
    .title = "Curve Cubic Segment",
    .docs = "Adds a cubic Bézier curve segment from the last point to `end`, using `control-start` and "
            "`control-end` as the control points.",
    .definition_path = __FILE__,
    .type_name = "CurveCubic",
    .construct = &curve_cubic_construct,
    .set = &curve_cubic_set,
    .debug = &curve_cubic_debug,
});

// With the mode left unset, the default is the smooth one given in the `FieldStyle` entry above.
constinit const Element CurveClose::kElement = element_descriptor<CurveClose>({
    .name = "close",
    .title = "Curve Close",
    .docs = "Closes the curve by adding a segment from the last point to the start of the curve (or the last "
            "preceding `curve.move` point).",
    .definition_path = __FILE__,
    .type_name = "CurveClose",
    .construct = &curve_close_construct,
    .set = &curve_close_set,
    .debug = &curve_close_debug,
});

} // namespace glyve
