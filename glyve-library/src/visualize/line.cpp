/*
 * Defines the line element: its five fields, how they are read from arguments, and how they are
 * hashed, compared, printed and turned back into values. The constructor and the set rule share
 * one argument reader; the first stores the fields in an element, the second pushes those that
 * were given as styles. Fields nobody set fall back to the defaults in the FieldStyle table.
 * Stroke differs from the rest in being folded, so values from several rules are combined instead
 * of the innermost one replacing the others. The descriptor at the end ties these functions to the
 * element.
 */
#include "glyve-library/src/visualize/line.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/layout/fold.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/visualize/stroke_cast.hpp"

namespace glyve {

// ---------------------------------------------------------------------------
// Points and strokes as field values

void field_hash(Sip13Hasher128& h, const RelPoint& v) {
    v.x.hash(h);
    v.y.hash(h);
}
bool field_eq(const RelPoint& a, const RelPoint& b) { return a == b; }
// Gives a two-item array, x first, the same kind of value that the start and end arguments are
// read from.
Value field_into_value(const RelPoint& v) {
    Array items;
    items.reserve(2);
    items.push_back(Value(v.x));
    items.push_back(Value(v.y));
    return Value::from_array(std::move(items));
}
// A missing point becomes none, which cast_option_axes_rel reads back as a missing point.
Value field_into_value(const std::optional<RelPoint>& v) { return v ? field_into_value(*v) : Value::none(); }

void debug_rel_point(const RelPoint& v, DebugFormatter& f) {
    f.tuple("Axes").entry([&] { debug_relative(v.x, f); }).entry([&] { debug_relative(v.y, f); }).finish();
}
void property_debug(DebugFormatter& f, const RelPoint& v) { debug_rel_point(v, f); }
void property_hash(Sip13Hasher128& h, const RelPoint& v) { field_hash(h, v); }
void property_debug(DebugFormatter& f, const std::optional<RelPoint>& v) {
    if (!v) {
        f.write("None");
        return;
    }
    f.tuple("Some").entry([&] { debug_rel_point(*v, f); }).finish();
}
void property_hash(Sip13Hasher128& h, const std::optional<RelPoint>& v) {
    // The tag is written in both cases, so a missing point and a point whose coordinates are zero
    // feed different input to the hash.
    h.write_u64(v ? 1 : 0);
    if (v) field_hash(h, *v);
}

// The same words are hashed for a stroke held in a field and for one held in a style, through
// property_hash below.
void field_hash(Sip13Hasher128& h, const Stroke& v) { stroke_hash_words(v, h); }
bool field_eq(const Stroke& a, const Stroke& b) { return a == b; }
Value field_into_value(const Stroke& v) { return stroke_into_value(v); }
void property_debug(DebugFormatter& f, const Stroke& v) { debug_stroke(v, f); }
void property_hash(Sip13Hasher128& h, const Stroke& v) { stroke_hash_words(v, h); }
CastInfo FieldInput<Stroke>::input() { return stroke_cast_info(); }

Stroke Fold<Stroke>::fold(Stroke inner, const Stroke& outer) { return style_fold_stroke(std::move(inner), outer); }

// ---------------------------------------------------------------------------
// Readers

HintedResult<std::optional<RelPoint>> cast_option_axes_rel(Value value) {
    // None is an accepted value here and means no end point. Anything that is neither none nor an
    // array gets an error built from the accepted types; value is still intact there, since it is
    // moved only in the array branch.
    if (value.is(ValueKind::None)) return std::optional<RelPoint>();
    if (value.is(ValueKind::Array)) return std::optional<RelPoint>(TRY(cast_axes_rel(std::move(value))));
    return err(cast_info_error(FieldInput<std::optional<RelPoint>>::input(), value));
}

SourceResult<std::optional<RelPoint>> args_named_line_start(Args& args) {
    return args_named_with<RelPoint>(args, "start", cast_axes_rel);
}
// The two optionals mean different things: the outer one is empty when the argument was not given,
// the inner one when it was given as none.
SourceResult<std::optional<std::optional<RelPoint>>> args_named_line_end(Args& args) {
    return args_named_with<std::optional<RelPoint>>(args, "end", cast_option_axes_rel);
}
SourceResult<std::optional<Stroke>> args_named_stroke(Args& args) {
    return args_named_with<Stroke>(args, "stroke", stroke_from_value);
}

Stroke style_get_folded_stroke(const StyleChain& chain, const Element& elem, uint8_t field_id,
                               const Stroke& fallback) {
    return style_get_folded<Stroke>(chain, elem, field_id, fallback);
}

// ---------------------------------------------------------------------------
// The element

namespace {

// Every part unset: layout completes what no rule set.
const Stroke& line_default_stroke() {
    // Built on first use, so it does not depend on the order in which statics of other files are
    // initialised. The FieldStyle default below returns a copy of it.
    static const Stroke value{};
    return value;
}

} // namespace

// The default comes last and is variadic because it may contain commas outside parentheses: the
// one for length has a comma between the ratio and the length, which the preprocessor would
// otherwise take as a further argument.
#define GLYVE_LINE_FIELD_STYLE(member, id, folded, ...)                                            \
    template <>                                                                                    \
    struct FieldStyle<&LineElem::Fields::member> {                                                 \
        static constexpr bool kEnabled = true;                                                     \
        static constexpr uint8_t kId = id;                                                         \
        static constexpr bool kFolded = folded;                                                    \
        static auto default_value() { return __VA_ARGS__; }                                        \
    };

// These ids must agree with the numbers line_set pushes, or a set rule would style another field.
// With nothing set, a line starts at the zero point, has no end, and is 30pt long at angle zero.
// Stroke alone passes true for folding.
GLYVE_LINE_FIELD_STYLE(start, 0, false, RelPoint{})
GLYVE_LINE_FIELD_STYLE(end, 1, false, std::optional<RelPoint>())
GLYVE_LINE_FIELD_STYLE(length, 2, false, Rel{Ratio::zero(), Length{Abs::pt(30.0), Em::zero()}})
GLYVE_LINE_FIELD_STYLE(angle, 3, false, Angle::zero())
GLYVE_LINE_FIELD_STYLE(stroke, kLineStrokeField, true, line_default_stroke())
#undef GLYVE_LINE_FIELD_STYLE

GLYVE_ELEMENT_IMPL(LineElem, GLYVE_LINE_FIELDS)

namespace {

// Reading stops at the first bad argument, so with several of them the order here decides which
// error is reported. Arguments that were not given leave their field empty.
SourceResult<LineElem::Fields> line_read_args(Args& args) {
    LineElem::Fields f;
    f.start = TRY(args_named_line_start(args));
    f.end = TRY(args_named_line_end(args));
    f.length = TRY(args_named_rel_length(args, "length"));
    f.angle = TRY(args_named_angle(args, "angle"));
    f.stroke = TRY(args_named_stroke(args));
    return f;
}

SourceResult<Content> line_construct(Engine&, Args& args) {
    LineElem::Fields f = TRY(line_read_args(args));
    return content_new<LineElem>(std::move(f));
}

// Only the arguments that were given become styles, so a rule that sets just the length leaves the
// other fields to outer rules or their defaults.
SourceResult<Styles> line_set(Engine&, Args& args) {
    LineElem::Fields f = TRY(line_read_args(args));
    Styles out;
    if (f.start) style_push(out, LineElem::kElement, 0, std::move(*f.start));
    // Tests the outer optional only. An end given as none is therefore pushed as a style of its
    // own and can override a point set by an outer rule.
    if (f.end) style_push(out, LineElem::kElement, 1, std::move(*f.end));
    if (f.length) style_push(out, LineElem::kElement, 2, *f.length);
    if (f.angle) style_push(out, LineElem::kElement, 3, *f.angle);
    if (f.stroke) style_push(out, LineElem::kElement, kLineStrokeField, std::move(*f.stroke));
    return out;
}

void line_debug(const Content& c, DebugFormatter& f) {
    const LineElem::Fields& x = content_fields<LineElem>(c);
    auto s = f.struct_("LineElem");
    debug_option_field(s, f, "start", x.start, [&](const RelPoint& v) { debug_rel_point(v, f); });
    // The callback takes an optional here, unlike the other fields, because an end that was set
    // may itself be none.
    debug_option_field(s, f, "end", x.end, [&](const std::optional<RelPoint>& v) { property_debug(f, v); });
    debug_option_field(s, f, "length", x.length, [&](const Rel& v) { debug_relative(v, f); });
    debug_option_field(s, f, "angle", x.angle, [&](Angle v) { property_debug(f, v); });
    debug_option_field(s, f, "stroke", x.stroke, [&](const Stroke& v) { debug_stroke(v, f); });
    s.finish();
}

} // namespace

// constinit makes the compiler reject any initialiser that needs run time, so the descriptor is
// complete before dynamic initialisation starts and other statics can refer to it.
constinit const Element LineElem::kElement = element_descriptor<LineElem>({
    .name = "line",
    .title = "Line",
    .docs = "A line from one point to another.",
    .definition_path = __FILE__,
    .type_name = "LineElem",
    .construct = &line_construct,
    .set = &line_set,
    .debug = &line_debug,
});

} // namespace glyve
