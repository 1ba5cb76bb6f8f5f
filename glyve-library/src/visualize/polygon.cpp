/*
 * Implements the polygon element: casting its arguments, resolving its styles, printing it and
 * computing the corners of regular polygons. A named argument is cast from a Value into an
 * optional field, where unset stays distinct from an explicit none or auto. The constructor keeps
 * these fields in the content, while a set rule pushes the given ones as properties under numeric
 * ids, and the style table must use the same ids for lookups to find them. The `regular` function
 * in the element's scope fills in the same fields but computes the vertices. The stroke and fill
 * rule helpers at the top are shared with other shapes.
 */
#include "glyve-library/src/visualize/polygon.hpp"

#include <cmath>
#include <compare>
#include <numbers>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/limits.hpp"
#include "glyve-library/src/foundations/ops.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/visualize/stroke_cast.hpp"

namespace glyve {

// ---------------------------------------------------------------------------
// Auto-or-optional strokes

SmartOptionStroke fold_smart_option_stroke(SmartOptionStroke inner, const SmartOptionStroke& outer) {
    // An inner auto therefore discards an outer stroke instead of inheriting from it. This test
    // comes first so that the lines below see only custom values.
    if (inner.is_auto() || outer.is_auto()) return inner;
    // An inner none stays none, which is how an inner rule switches off an outer stroke.
    if (!inner.get() || !outer.get()) return inner;
    // Parts the inner stroke leaves unset come from the outer one: red without a thickness over
    // 2pt blue gives 2pt red.
    return SmartOptionStroke::custom(style_fold_stroke(*std::move(inner).take(), *outer.get()));
}

SmartOptionStroke style_get_folded_smart_option_stroke(const StyleChain& chain, const Element& elem, uint8_t field_id,
                                          const SmartOptionStroke& fallback) {
    // Merging goes through the Fold<SmartOptionStroke> specialization, which forwards to
    // fold_smart_option_stroke above.
    return style_get_folded<SmartOptionStroke>(chain, elem, field_id, fallback);
}

const CastInfo& smart_option_stroke_cast_info() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const CastInfo info = cast_info_add(option_stroke_cast_info(), CastInfo::of_kind(ValueKind::Auto));
    return info;
}

// Auto and none are settled here because stroke_from_value accepts neither.
HintedResult<SmartOptionStroke> cast_smart_option_stroke(Value value) {
    switch (value.kind()) {
    case ValueKind::Auto: return SmartOptionStroke::auto_();
    case ValueKind::None: return SmartOptionStroke::custom(std::nullopt);
    case ValueKind::Length:
    case ValueKind::Color:
    case ValueKind::Gradient:
    case ValueKind::Tiling:
    // These kinds can describe a stroke, so stroke_from_value decides, and its own error is passed
    // on if the content does not fit.
    case ValueKind::Dict: break;
    default:
        // Any other kind passes only if it already holds a stroke. An integer fails here, with an
        // error built from the description that includes auto.
        if (!stroke_of(value)) return err(cast_info_error(smart_option_stroke_cast_info(), value));
    }
    return SmartOptionStroke::custom(TRY(stroke_from_value(std::move(value))));
}

SourceResult<std::optional<SmartOptionStroke>> args_named_smart_option_stroke(Args& args) {
    // An absent argument gives an empty optional, while `stroke: none` gives a filled one holding
    // a custom value without a stroke. Set rules rely on that difference.
    return args_named_with<SmartOptionStroke>(args, "stroke", cast_smart_option_stroke);
}

void field_hash(Sip13Hasher128& h, const SmartOptionStroke& v) {
    // The tag keeps the three states apart: 0 for auto, 1 for none, 2 for a stroke, whose words
    // follow.
    h.write_u64(v.is_auto() ? 0 : v.get() ? 2 : 1);
    if (v.is_custom() && v.get()) stroke_hash_words(*v.get(), h);
}
bool field_eq(const SmartOptionStroke& a, const SmartOptionStroke& b) { return a == b; }
// Reverses the cast, so auto and none come back as their own values and not as an empty stroke.
Value field_into_value(const SmartOptionStroke& v) {
    if (v.is_auto()) return Value::auto_();
    return v.get() ? stroke_into_value(*v.get()) : Value::none();
}
void property_debug(DebugFormatter& f, const SmartOptionStroke& v) {
    if (v.is_auto()) {
        f.write("Auto");
        return;
    }
    f.tuple("Custom")
        .entry([&] {
            // Both layers are printed: an explicit none reads Custom(None), a stroke
            // Custom(Some(..)).
            if (!v.get()) {
                f.write("None");
                return;
            }
            f.tuple("Some").entry([&] { debug_stroke(*v.get(), f); }).finish();
        })
        .finish();
}
void property_hash(Sip13Hasher128& h, const SmartOptionStroke& v) { field_hash(h, v); }

// ---------------------------------------------------------------------------
// Fill rules

namespace {

// field_into_value indexes this table with the enumerator's number, so the order must follow
// FillRule: entry 0 is NonZero, entry 1 EvenOdd.
constexpr std::string_view kFillRuleNames[] = {"non-zero", "even-odd"};
// Parallel to kFillRuleNames; reorder both together.
constexpr std::string_view kFillRuleDocs[] = {
    "Specifies that \"inside\" is computed by a non-zero sum of signed edge crossings.",
    "Specifies that \"inside\" is computed by an odd number of edge crossings."};

} // namespace

CastInfo fill_rule_cast_info() {
    return cast_info_add(CastInfo::of_value(Value(kFillRuleNames[0]), kFillRuleDocs[0]),
                         CastInfo::of_value(Value(kFillRuleNames[1]), kFillRuleDocs[1]));
}

HintedResult<FillRule> cast_fill_rule(Value value) {
    if (value.is(ValueKind::Str)) {
        // The view points into `value`, which therefore must not be moved from while `text` is in
        // use.
        const std::string_view text = value.str().view();
        if (text == kFillRuleNames[0]) return FillRule::NonZero;
        if (text == kFillRuleNames[1]) return FillRule::EvenOdd;
    }
    // Reached by an unknown string as well as by a value of another kind. The match is exact, so
    // "Even-Odd" fails too.
    return err(cast_info_error(fill_rule_cast_info(), value));
}

SourceResult<std::optional<FillRule>> args_named_fill_rule(Args& args) {
    return args_named_with<FillRule>(args, "fill-rule", cast_fill_rule);
}

void field_hash(Sip13Hasher128& h, FillRule v) { h.write_u8(static_cast<uint8_t>(v)); }
bool field_eq(FillRule a, FillRule b) { return a == b; }
Value field_into_value(FillRule v) { return Value(kFillRuleNames[static_cast<int>(v)]); }
void property_debug(DebugFormatter& f, FillRule v) { f.write(v == FillRule::NonZero ? "NonZero" : "EvenOdd"); }
void property_hash(Sip13Hasher128& h, FillRule v) { field_hash(h, v); }

// ---------------------------------------------------------------------------
// Vertices

void field_hash(Sip13Hasher128& h, const VertexList& v) {
    // The length goes in first so that the end of the list is unambiguous when more data is hashed
    // after it.
    h.write_len(v.size());
    for (const RelPoint& p : v) field_hash(h, p);
}
bool field_eq(const VertexList& a, const VertexList& b) { return a == b; }
Value vertices_to_value(const VertexList& v) {
    Array items;
    items.reserve(v.size());
    for (const RelPoint& p : v) items.push_back(field_into_value(p));
    return Value::from_array(std::move(items));
}

namespace {

// A product, quotient or sum that is no number counts as zero.
double polygon_num(double v) { return std::isnan(v) ? 0.0 : v; }

// One coordinate of a point on the circle: r + r·t on each part.
struct PolygonLen {
    double abs = 0.0;
    // Kept apart from `abs` because the font size needed to combine them is not known here.
    double em = 0.0;
};

// With the centre at r, a cosine or sine `t` maps to a coordinate from 0 to 2r: for r = 10, t = -1
// gives 0 and t = 0.5 gives 15. A product that is no number drops out and leaves r itself.
PolygonLen polygon_circle_coord(const PolygonLen& r, double t) {
    return PolygonLen{polygon_num(r.abs + polygon_num(r.abs * t)), polygon_num(r.em + polygon_num(r.em * t))};
}

// The running minimum keeps its value only when strictly less; an equal or
// incomparable point replaces it.
void polygon_min_into(PolygonLen& min, const PolygonLen& p) {
    const std::optional<std::strong_ordering> o = scalar_pair_cmp(min.abs, min.em, p.abs, p.em);
    if (o && *o == std::strong_ordering::less) return;
    // Both parts are replaced together, so the minimum is never the absolute part of one point
    // paired with the em part of another.
    min = p;
}

Rel polygon_rel(double abs, double em) {
    // The ratio is zero, so the vertices do not depend on the size of the surrounding region.
    return Rel{Ratio::zero(), Length{Abs::from_raw(polygon_num(abs)), Em::of(polygon_num(em))}};
}

} // namespace

VertexList regular_polygon_vertices(Length size, std::size_t n) {
    // Halves the diameter part by part: 1em becomes a radius of 0pt + 0.5em.
    const PolygonLen r{size.abs.to_raw() * 0.5, size.em.get() * 0.5};
    // For n = 0 the divisions below yield infinity and NaN, but polygon_num turns each coordinate
    // into r, and the result is a single vertex at the origin.
    const double count = static_cast<double>(n);
    constexpr double pi = std::numbers::pi;
    std::vector<std::pair<PolygonLen, PolygonLen>> points;
    // Relies on the caller's bound: at the largest size_t, n + 1 would wrap to zero and the loop
    // condition would hold forever.
    points.reserve(n + 1);
    // The minimum starts at the centre. With a positive diameter and three or more corners, some
    // vertex lies below it on each axis and takes over.
    PolygonLen min_x = r;
    PolygonLen min_y = r;
    // Runs through i = n, a full turn past the start, which repeats the first vertex up to
    // rounding.
    for (std::size_t i = 0; i <= n; ++i) {
        // Starts half a step before 90 degrees, which points down the page, so the first two
        // vertices lie level and form a flat bottom edge. For n = 3 the angles are 30, 150 and 270
        // degrees; for n = 4 the start is 45 degrees, giving an upright square.
        const double start = polygon_num(polygon_num(0.5 - polygon_num(1.0 / count)) * pi);
        const double turn = polygon_num(polygon_num(static_cast<double>(i) / count) * 2.0 * pi);
        const double theta = polygon_num(start + turn);
        const PolygonLen x = polygon_circle_coord(r, std::cos(theta));
        const PolygonLen y = polygon_circle_coord(r, std::sin(theta));
        polygon_min_into(min_x, x);
        polygon_min_into(min_y, y);
        points.emplace_back(x, y);
    }
    VertexList out;
    out.reserve(points.size());
    // The shift has to wait until all points are known. For n = 3 and a diameter of 20pt, the
    // minima are about 1.34 and 0, and the vertices become about (17.32, 15), (0, 15), (8.66, 0)
    // and (17.32, 15) again.
    for (const auto& [x, y] : points) {
        out.push_back(RelPoint{polygon_rel(x.abs - min_x.abs, x.em - min_x.em),
                               polygon_rel(y.abs - min_y.abs, y.em - min_y.em)});
    }
    return out;
}

// ---------------------------------------------------------------------------
// The element

namespace {

const ShapeFill& polygon_default_fill() {
    static const ShapeFill value{};
    return value;
}
// Auto rather than none, so that an unset stroke can be told from one switched off.
const SmartOptionStroke& polygon_default_stroke() {
    static const SmartOptionStroke value = SmartOptionStroke::auto_();
    return value;
}

} // namespace

// The default comes last as variadic arguments so that it may contain commas, and `auto` as the
// return type copies it out of the static it refers to.
#define GLYVE_POLYGON_FIELD_STYLE(member, id, folded, ...)                                         \
    template <>                                                                                    \
    struct FieldStyle<&PolygonElem::Fields::member> {                                              \
        static constexpr bool kEnabled = true;                                                     \
        static constexpr uint8_t kId = id;                                                         \
        static constexpr bool kFolded = folded;                                                    \
        static auto default_value() { return __VA_ARGS__; }                                        \
    };

// The ids must equal those pushed by polygon_set. Only the stroke folds across rules; the fill and
// the fill rule take the innermost setting whole. The vertices have no entry because set rules do
// not read them.
GLYVE_POLYGON_FIELD_STYLE(fill, 0, false, polygon_default_fill())
GLYVE_POLYGON_FIELD_STYLE(fill_rule, 1, false, FillRule::NonZero)
GLYVE_POLYGON_FIELD_STYLE(stroke, kPolygonStrokeField, true, polygon_default_stroke())
#undef GLYVE_POLYGON_FIELD_STYLE

GLYVE_ELEMENT_IMPL(PolygonElem, GLYVE_POLYGON_FIELDS)

std::optional<Paint> style_get_polygon_fill(const StyleChain& chain) {
    // Id 0 is the fill's. An unset fill and an explicit `fill: none` look the same to the caller.
    return style_get<ShapeFill>(chain, PolygonElem::kElement, 0, polygon_default_fill());
}

namespace {

// Shared by the constructor and the set rule so that both accept the same names. The first
// argument that fails to cast ends the reading.
SourceResult<PolygonElem::Fields> polygon_read_named(Args& args) {
    PolygonElem::Fields f;
    f.fill = TRY(args_named_fill(args));
    f.fill_rule = TRY(args_named_fill_rule(args));
    f.stroke = TRY(args_named_smart_option_stroke(args));
    return f;
}

SourceResult<Content> polygon_construct(Engine&, Args& args) {
    PolygonElem::Fields f = TRY(polygon_read_named(args));
    // No positional argument at all is accepted and gives an empty vertex list.
    CowVec<Arg> taken = detail::args_take_positional(args);
    f.vertices.reserve(taken.size());
    Diagnostics errors;
    for (Arg& item : taken.make_mut()) {
        HintedResult<RelPoint> p = cast_axes_rel(std::move(item.value));
        // Errors are collected rather than returned at once, so one call reports every bad vertex,
        // each at its own place in the source.
        if (p) f.vertices.push_back(std::move(p).value());
        else diagnostics_extend(errors, detail::args_cast_error(item.value_span, std::move(p).error()));
    }
    // Must precede building the content, since the failed points are absent from the list.
    if (!errors.empty()) return err(std::move(errors));
    return content_new<PolygonElem>(std::move(f));
}

SourceResult<Styles> polygon_set(Engine&, Args& args) {
    PolygonElem::Fields f = TRY(polygon_read_named(args));
    Styles out;
    // Only given fields become properties, so an omitted one leaves outer rules in force. `fill:
    // none` counts as given and hides an outer fill.
    if (f.fill) style_push(out, PolygonElem::kElement, 0, std::move(*f.fill));
    if (f.fill_rule) style_push(out, PolygonElem::kElement, 1, *f.fill_rule);
    if (f.stroke) style_push(out, PolygonElem::kElement, kPolygonStrokeField, std::move(*f.stroke));
    return out;
}

void polygon_debug(const Content& c, DebugFormatter& f) {
    const PolygonElem::Fields& x = content_fields<PolygonElem>(c);
    auto s = f.struct_("PolygonElem");
    debug_option_field(s, f, "fill", x.fill, [&](const ShapeFill& v) { property_debug(f, v); });
    debug_option_field(s, f, "fill_rule", x.fill_rule, [&](FillRule v) { property_debug(f, v); });
    debug_option_field(s, f, "stroke", x.stroke, [&](const SmartOptionStroke& v) { property_debug(f, v); });
    // The vertices are not optional, so they print as a plain list, empty or not, without a Some
    // around it.
    s.field("vertices", [&] {
        auto l = f.list();
        for (const RelPoint& p : x.vertices) l.entry([&] { debug_rel_point(p, f); });
        l.finish();
    });
    s.finish();
}

Scope polygon_scope() {
    Scope scope;
    scope_define(scope, "regular", Value(Func::native(polygon_regular_native())));
    return scope;
}

// ---------------------------------------------------------------------------
// polygon.regular

SourceResult<Value> polygon_regular_wrapper(Engine&, Tracked<Context>, Args& args) {
    // The fill rule is not read here and stays unset, so it is left to the style lookup.
    PolygonElem::Fields f;
    f.fill = TRY(args_named_fill(args));
    f.stroke = TRY(args_named_smart_option_stroke(args));
    const std::optional<Length> size = TRY(args_named_length(args, "size"));
    const std::optional<Spanned<Usize>> vertices = TRY(args_named_spanned<Usize>(args, "vertices"));
    // The list holds n + 1 vertices; refuse counts it could not hold before
    // allocating anything.
    if (vertices && vertices->value.value >= kMaxCollectionItems) {
        // One less than kMaxCollectionItems still passes, since the closing vertex then brings the
        // list to exactly that many.
        return err(hinted_error_at(vertices->span, size_limit_message("array")));
    }
    // Has to follow the readers above, which remove the arguments they know; what remains is dealt
    // with before the vertices are computed.
    TRY(args_finish(args));
    const Length diameter = size ? *size : Length{Abs::zero(), Em::of(1.0)};
    f.vertices = regular_polygon_vertices(diameter, vertices ? vertices->value.value : 3);
    return Value(content_new<PolygonElem>(std::move(f), args.span));
}

// This and the next function only describe the defaults. The wrapper spells out 1em and 3 itself,
// so change both places together.
Value polygon_regular_default_size() { return Value(Length{Abs::zero(), Em::of(1.0)}); }
Value polygon_regular_default_vertices() { return Value::integer(3); }

std::vector<ParamInfo> polygon_regular_params() {
    return {
        param_named("fill", "How to fill the polygon.", FieldInput<ShapeFill>::input()),
        param_named("stroke", "How to stroke the polygon.", smart_option_stroke_cast_info()),
        param_named("size", "The diameter of the circumscribed circle of the regular polygon.",
                    CastInfo::of_kind(ValueKind::Length), &polygon_regular_default_size),
        param_named("vertices", "The number of vertices in the polygon.", CastInfo::of_kind(ValueKind::Int),
                    &polygon_regular_default_vertices),
    };
}
CastInfo polygon_regular_returns() { return CastInfo::of_kind(ValueKind::Content); }

// constinit forces constant initialization, so the descriptor is usable from the dynamic
// initializers of other source files.
constinit const NativeFunc kPolygonRegular{
    .name = "regular",
    .title = "Regular Polygon",
    .docs = "A regular polygon, defined by its size and number of vertices.",
    .qualified_name = "PolygonElem::regular",
    .definition_path = __FILE__,
    .wrapper = &polygon_regular_wrapper,
    .build_params = &polygon_regular_params,
    .build_returns = &polygon_regular_returns,
};

} // namespace

const NativeFunc& polygon_regular_native() { return kPolygonRegular; }

// Only this descriptor ties the callbacks above to the element; they have internal linkage and
// cannot be named elsewhere.
constinit const Element PolygonElem::kElement = element_descriptor<PolygonElem>({
    .name = "polygon",
    .title = "Polygon",
    .docs = "A closed polygon.\n\nThe polygon is defined by its corner points and is closed automatically.",
    .definition_path = __FILE__,
    .type_name = "PolygonElem",
    .construct = &polygon_construct,
    .set = &polygon_set,
    .scope = &polygon_scope,
    .debug = &polygon_debug,
});

} // namespace glyve
