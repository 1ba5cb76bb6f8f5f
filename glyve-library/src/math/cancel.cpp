/*
 * Turns the arguments of a cancel call or set rule into element fields or style entries, and reads
 * the settings back against a style chain. `cancel_construct` and `cancel_set` share
 * `read_settings`, so both accept the same named arguments; the first stores the optionals in the
 * element, the second pushes a property for each one given. The `_in` functions at the end resolve
 * a setting from the element's own value, then the chain, then a default. Those defaults appear
 * both there and in the `FieldStyle` specialisations, so a change has to be made in both places.
 * The angle needs its own cast, hash, equality and Debug functions because it can hold a function.
 */
#include "glyve-library/src/math/cancel.hpp"

#include <utility>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/math/elem_fields.hpp"
#include "glyve-library/src/visualize/line.hpp"

namespace glyve {

// Once the indices agree, `b` holds the same alternative as `a`, so the `std::get` calls on `b`
// cannot throw. Functions go through `func_eq`.
bool operator==(const CancelLineAngle& a, const CancelLineAngle& b) {
    if (a.value.index() != b.value.index()) return false;
    if (const Angle* x = std::get_if<Angle>(&a.value)) return *x == std::get<Angle>(b.value);
    return func_eq(std::get<Func>(a.value), std::get<Func>(b.value));
}

// The state word (0 auto, 1 angle, 2 function), then the angle's float or
// the function's hash.
void field_hash(Sip13Hasher128& h, const CancelAngleSetting& v) {
    if (v.is_auto()) {
        h.write_u64(0);
        return;
    }
    const auto& value = v.get().value;
    // The variant index is shifted by one because 0 already stands for auto: an `Angle` at index 0
    // writes 1, a `Func` at index 1 writes 2. Without the shift, an angle would start with the
    // same word as auto.
    h.write_u64(value.index() + 1);
    if (const Angle* a = std::get_if<Angle>(&value)) a->hash(h);
    else func_hash(std::get<Func>(value), h);
}
bool field_eq(const CancelAngleSetting& a, const CancelAngleSetting& b) { return a == b; }
Value field_into_value(const CancelAngleSetting& v) {
    if (v.is_auto()) return Value::auto_();
    if (const Angle* a = std::get_if<Angle>(&v.get().value)) return Value(*a);
    return Value(std::get<Func>(v.get().value));
}
// `cancel_angle_from_value` builds its error from this same union, so an alternative added here
// also shows up in that message.
CastInfo FieldInput<CancelAngleSetting>::input() {
    return cast_info_union(
        {CastInfo::of_kind(ValueKind::Angle), CastInfo::of_kind(ValueKind::Func), CastInfo::of_kind(ValueKind::Auto)});
}
void property_debug(DebugFormatter& f, const CancelAngleSetting& v) {
    if (v.is_auto()) {
        f.write("Auto");
        return;
    }
    // Two levels are written, the outer for the setting and the inner for the alternative held, as
    // in `Custom(Angle(..))`; auto has no inner level.
    f.tuple("Custom")
        .entry([&] {
            if (const Angle* a = std::get_if<Angle>(&v.get().value)) {
                f.tuple("Angle").entry([&] { debug_angle(*a, f); }).finish();
            } else {
                f.tuple("Func").entry([&] { debug_func(std::get<Func>(v.get().value), f); }).finish();
            }
        })
        .finish();
}
void property_hash(Sip13Hasher128& h, const CancelAngleSetting& v) { field_hash(h, v); }

HintedResult<CancelAngleSetting> cancel_angle_from_value(Value value) {
    switch (value.kind()) {
    case ValueKind::Auto: return CancelAngleSetting::auto_();
    case ValueKind::Angle: return CancelAngleSetting::custom(CancelLineAngle{value.angle()});
    case ValueKind::Func:
    case ValueKind::Symbol:
    case ValueKind::Type: {
        // The value is moved from only in this branch; the default branch still needs it intact to
        // describe it in the error.
        Func func = TRY(func_from_value(std::move(value)));
        return CancelAngleSetting::custom(CancelLineAngle{std::move(func)});
    }
    default: return err(cast_info_error(FieldInput<CancelAngleSetting>::input(), value));
    }
}

// A ratio of one plus a font-relative part: for a diagonal of 20pt at a font size of 10pt, the
// line is 20pt + 3pt = 23pt long.
Rel cancel_default_length() { return Rel{Ratio::one(), Length{Abs::zero(), Em::of(0.3)}}; }

// Only the thickness is set, which gives 0.5pt at a font size of 10pt. The other parts stay unset,
// so folding leaves them open.
Stroke cancel_default_stroke() {
    Stroke s;
    s.thickness = Length{Abs::zero(), Em::of(0.05)};
    return s;
}

// Ties a member of `Fields` to its property id, its default and whether it folds. The id has to be
// the one `cancel_set` pushes under and the `_in` reads look up.
#define GLYVE_CANCEL_STYLE(member, id, T, folded, dflt)                                            \
    template <>                                                                                    \
    struct FieldStyle<&CancelElem::Fields::member> {                                               \
        static constexpr bool kEnabled = true;                                                     \
        static constexpr uint8_t kId = id;                                                         \
        static constexpr bool kFolded = folded;                                                    \
        static T default_value() { return dflt; }                                                  \
    };
// The stroke alone is marked as folded, in line with `cancel_stroke_in`, which is the one read
// here that merges values along the chain.
GLYVE_CANCEL_STYLE(length, kCancelLengthField, Rel, false, cancel_default_length())
GLYVE_CANCEL_STYLE(inverted, kCancelInvertedField, bool, false, false)
GLYVE_CANCEL_STYLE(cross, kCancelCrossField, bool, false, false)
GLYVE_CANCEL_STYLE(angle, kCancelAngleField, CancelAngleSetting, false, CancelAngleSetting::auto_())
GLYVE_CANCEL_STYLE(stroke, kCancelStrokeField, Stroke, true, cancel_default_stroke())
#undef GLYVE_CANCEL_STYLE

GLYVE_ELEMENT_IMPL(CancelElem, GLYVE_CANCEL_FIELDS)

namespace {

SourceResult<std::optional<CancelAngleSetting>> args_named_cancel_angle(Args& args) {
    return args_named_with<CancelAngleSetting>(args, "angle", cancel_angle_from_value);
}

// The settable fields in their order; the first failure ends the read.
struct CancelSettings {
    // An empty optional means the argument was not given, which differs from a given false or
    // auto.
    std::optional<Rel> length;
    std::optional<bool> inverted;
    std::optional<bool> cross;
    std::optional<CancelAngleSetting> angle;
    std::optional<Stroke> stroke;
};

// The order decides which error is reported: with both a bad `length` and a bad `stroke`, the call
// fails on `length` and the stroke is not looked at.
SourceResult<CancelSettings> read_settings(Args& args) {
    CancelSettings s;
    s.length = TRY(args_named_rel_length(args, "length"));
    s.inverted = TRY(args_named_bool(args, "inverted"));
    s.cross = TRY(args_named_bool(args, "cross"));
    s.angle = TRY(args_named_cancel_angle(args));
    s.stroke = TRY(args_named_stroke(args));
    return s;
}

SourceResult<Content> cancel_construct(Engine&, Args& args) {
    // The body comes first, so a failure to get it ends the call before any named setting is read.
    Content body = TRY(args_expect_content(args, "body"));
    CancelSettings s = TRY(read_settings(args));
    // The initialisers are positional and follow `GLYVE_CANCEL_FIELDS`. `inverted` and `cross`
    // have the same type, so swapping them would still compile.
    return content_new<CancelElem>({std::move(body), s.length, s.inverted, s.cross, std::move(s.angle),
                                    std::move(s.stroke)});
}

// An absent argument adds no entry, which lets values from outer set rules show through. A present
// value is moved out, so the settings must not be read again afterwards.
template <class T>
void push_cancel_property(Styles& styles, uint8_t id, std::optional<T>& v, Span span) {
    if (v) styles.push_back(StyleEntry(Property{&CancelElem::kElement, id, PropertyValue::of(std::move(*v)), span}));
}

// The entries carry the span of the arguments. With `cross: true` as the sole argument, the result
// is a single entry, under id 3.
SourceResult<Styles> cancel_set(Engine&, Args& args) {
    CancelSettings s = TRY(read_settings(args));
    Styles styles;
    push_cancel_property(styles, kCancelLengthField, s.length, args.span);
    push_cancel_property(styles, kCancelInvertedField, s.inverted, args.span);
    push_cancel_property(styles, kCancelCrossField, s.cross, args.span);
    push_cancel_property(styles, kCancelAngleField, s.angle, args.span);
    push_cancel_property(styles, kCancelStrokeField, s.stroke, args.span);
    return styles;
}

// The six fields in order, unset ones as "None" (the math elements' form).
template <class T, class W>
void debug_cancel_field(DebugFormatter::Shape& s, DebugFormatter& f, std::string_view name, const std::optional<T>& v,
                        W&& write) {
    s.field(name, [&] {
        if (!v) return f.write("None");
        f.tuple("Some").entry([&] { write(*v); }).finish();
    });
}

// The shared `math_debug_write` overloads cover neither an angle setting nor a stroke, so the
// optional fields here bring their own writer. `s.finish()` has to come last, after the six
// fields.
void cancel_debug(const Content& c, DebugFormatter& f) {
    const CancelElem::Fields& x = content_fields<CancelElem>(c);
    auto s = f.struct_("CancelElem");
    s.field("body", [&] { debug_content(x.body, f); });
    debug_cancel_field(s, f, "length", x.length, [&](const Rel& v) { property_debug(f, v); });
    debug_cancel_field(s, f, "inverted", x.inverted, [&](bool v) { f.write(v ? "true" : "false"); });
    debug_cancel_field(s, f, "cross", x.cross, [&](bool v) { f.write(v ? "true" : "false"); });
    debug_cancel_field(s, f, "angle", x.angle, [&](const CancelAngleSetting& v) { property_debug(f, v); });
    debug_cancel_field(s, f, "stroke", x.stroke, [&](const Stroke& v) { property_debug(f, v); });
    s.finish();
}

} // namespace

GLYVE_MATH_ONLY_CAPABILITY(cancel_capability)

constinit const Element CancelElem::kElement = element_descriptor<CancelElem>({
    .name = "cancel",
    .title = "Cancel",
    .docs = "Displays a diagonal line over a part of an equation.",
    .definition_path = __FILE__,
    .type_name = "CancelElem",
    .construct = &cancel_construct,
    .set = &cancel_set,
    .capability = &cancel_capability,
    .debug = &cancel_debug,
});

Rel cancel_length_in(const Content& elem, const StyleChain& styles) {
    const std::optional<Rel>& own = content_fields<CancelElem>(elem).length;
    return own ? *own : style_get<Rel>(styles, CancelElem::kElement, kCancelLengthField, cancel_default_length());
}

// The test is on the optional, not on the bool inside it: an element with `inverted: false`
// answers false even under a set rule that says true.
bool cancel_inverted_in(const Content& elem, const StyleChain& styles) {
    const std::optional<bool>& own = content_fields<CancelElem>(elem).inverted;
    return own ? *own : style_get<bool>(styles, CancelElem::kElement, kCancelInvertedField, false);
}

bool cancel_cross_in(const Content& elem, const StyleChain& styles) {
    const std::optional<bool>& own = content_fields<CancelElem>(elem).cross;
    return own ? *own : style_get<bool>(styles, CancelElem::kElement, kCancelCrossField, false);
}

// An own auto counts as a value and hides an angle from a set rule; only an unset field goes on to
// the chain.
CancelAngleSetting cancel_angle_in(const Content& elem, const StyleChain& styles) {
    const std::optional<CancelAngleSetting>& own = content_fields<CancelElem>(elem).angle;
    return own ? *own
               : style_get<CancelAngleSetting>(styles, CancelElem::kElement, kCancelAngleField,
                                               CancelAngleSetting::auto_());
}

// The chain is folded down to the default first, then the own stroke is laid over it. An own
// stroke that sets just a paint keeps the thickness from the chain, or 0.05em if no rule sets one.
Stroke cancel_stroke_in(const Content& elem, const StyleChain& styles) {
    Stroke outer = style_get_folded_stroke(styles, CancelElem::kElement, kCancelStrokeField, cancel_default_stroke());
    const std::optional<Stroke>& own = content_fields<CancelElem>(elem).stroke;
    if (!own) return outer;
    return Fold<Stroke>::fold(*own, outer);
}

} // namespace glyve
