/*
 * Defines the move, skew, rotate and scale elements: how their arguments are read, how set rules
 * are stored and which defaults apply. Each element has one reader for its settable fields, shared
 * by its construct function, which adds the body and makes an instance, and its set function,
 * which turns the given fields into style entries. Field ids tie the set functions to the style
 * reads, so the same numbers appear in both places and must change together. The scale axis type
 * also gets its casts, hashing and debug output here.
 */
#include "glyve-library/src/layout/transform_elems.hpp"

#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/layout/field_traits.hpp"

namespace glyve {

// Scans from the front and stops at the first match. With the positionals body, 30deg, 45deg it
// returns 30deg and leaves the body and 45deg for later readers.
std::optional<Angle> args_find_angle(Args& args) {
    for (std::size_t i = 0; i < args.items.size(); ++i) {
        const Arg& item = args.items[i];
        if (item.is_named() || !item.value.is(ValueKind::Angle)) continue;
        // Copied out before the removal, because `item` refers to the slot that `remove` takes
        // away.
        const Angle angle = item.value.angle();
        (void)args.items.remove(i);
        return angle;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Scale axes

bool Cast<ScaleAxis>::castable(const Value& v) {
    // Must accept the same kinds as `from_value` below, or a value would pass the check and then
    // fail to convert.
    return v.is(ValueKind::Auto) || v.is(ValueKind::Length) || v.is(ValueKind::Ratio);
}
HintedResult<ScaleAxis> Cast<ScaleAxis>::from_value(Value v) {
    if (v.is(ValueKind::Auto)) return ScaleAxis::auto_();
    if (v.is(ValueKind::Length)) return ScaleAxis::custom(ScaleMeasure::of_length(v.length()));
    if (v.is(ValueKind::Ratio)) return ScaleAxis::custom(ScaleMeasure::of_ratio(v.ratio()));
    // Reached by a plain number as well: a factor has to be written as a ratio, such as 200%.
    return err(cast_failure<ScaleAxis>(v));
}
// The order given here is the order in which the error message lists the accepted kinds.
CastInfo Cast<ScaleAxis>::info() {
    return cast_info_union({CastInfo::of_kind(ValueKind::Ratio), CastInfo::of_kind(ValueKind::Length),
                            CastInfo::of_kind(ValueKind::Auto)});
}

// Writes the auto flag, then for a custom axis the kind and only the member that kind selects.
// Equality looks at the same parts, so equal axes hash alike; hashing the unused member could
// break that. The kind byte separates a length from a ratio whose own data might hash the same.
void field_hash(Sip13Hasher128& h, const ScaleAxis& v) {
    h.write_u64(v.is_auto() ? 1 : 0);
    if (v.is_auto()) return;
    const ScaleMeasure& m = v.get();
    h.write_u8(static_cast<uint8_t>(m.kind));
    if (m.kind == ScaleMeasure::Kind::Ratio) m.ratio.hash(h);
    else m.length.hash(h);
}
bool field_eq(const ScaleAxis& a, const ScaleAxis& b) { return a == b; }
// The reverse of `from_value`: auto, ratio and length each go back to the value kind they were
// read from.
Value field_into_value(const ScaleAxis& v) {
    if (v.is_auto()) return Value::auto_();
    const ScaleMeasure& m = v.get();
    return m.kind == ScaleMeasure::Kind::Ratio ? Value(m.ratio) : Value(m.length);
}
// Nests the output as `Custom(Ratio(..))` or `Custom(Length(..))`, while auto is the bare word.
// The inner tuple is finished inside the outer entry, so the brackets close in the right order.
void property_debug(DebugFormatter& f, const ScaleAxis& v) {
    if (v.is_auto()) {
        f.write("Auto");
        return;
    }
    const ScaleMeasure& m = v.get();
    auto custom = f.tuple("Custom");
    custom.entry([&] {
        auto t = f.tuple(m.kind == ScaleMeasure::Kind::Ratio ? "Ratio" : "Length");
        t.entry([&] {
            if (m.kind == ScaleMeasure::Kind::Ratio) debug_ratio(m.ratio, f);
            else debug_length(m.length, f);
        });
        t.finish();
    });
    custom.finish();
}
// The property box writes the type identity first.
void property_hash(Sip13Hasher128& h, const ScaleAxis& v) { field_hash(h, v); }

// A specialisation has to be declared before the first use that would instantiate the general
// template, so this one and the next stand ahead of the element definitions.
template <>
struct FieldInput<ScaleAxis> {
    static CastInfo input() { return Cast<ScaleAxis>::info(); }
};
// The factor is not stored on an instance, so its default of 100% is supplied separately here; it
// agrees with the defaults of `x` and `y` below.
template <>
struct ExternalDefault<ScaleElem, ScaleAxis> {
    static constexpr bool kEnabled = true;
    static Value value() { return Value(Ratio::of(1.0)); }
};

// ---------------------------------------------------------------------------
// Field reads

#define GLYVE_TRANSFORM_FIELD_STYLE(E, member, id, folded, T, ...)                                \
    template <>                                                                                    \
    struct FieldStyle<&E::Fields::member> {                                                        \
        static constexpr bool kEnabled = true;                                                     \
        static constexpr uint8_t kId = id;                                                         \
        static constexpr bool kFolded = folded;                                                    \
        static T default_value() { return __VA_ARGS__; }                                           \
    };

// Ids count the fields in the order of the header's field lists. Scale starts at 1 because its
// external `factor` holds id 0. The `origin` entries alone are folded, which lets a one-axis
// origin be completed from outer rules; the other fields take one value whole. The body has no
// entry, since it is required and never comes from styles.
GLYVE_TRANSFORM_FIELD_STYLE(MoveElem, dx, 0, false, Rel, Rel{})
GLYVE_TRANSFORM_FIELD_STYLE(MoveElem, dy, 1, false, Rel, Rel{})
GLYVE_TRANSFORM_FIELD_STYLE(SkewElem, ax, 0, false, Angle, Angle::zero())
GLYVE_TRANSFORM_FIELD_STYLE(SkewElem, ay, 1, false, Angle, Angle::zero())
GLYVE_TRANSFORM_FIELD_STYLE(SkewElem, origin, 2, true, Alignment, kTransformOrigin)
GLYVE_TRANSFORM_FIELD_STYLE(SkewElem, reflow, 3, false, bool, false)
GLYVE_TRANSFORM_FIELD_STYLE(RotateElem, angle, 0, false, Angle, Angle::zero())
GLYVE_TRANSFORM_FIELD_STYLE(RotateElem, origin, 1, true, Alignment, kTransformOrigin)
GLYVE_TRANSFORM_FIELD_STYLE(RotateElem, reflow, 2, false, bool, false)
GLYVE_TRANSFORM_FIELD_STYLE(ScaleElem, x, 1, false, ScaleAxis, ScaleAxis::custom(ScaleMeasure::of_ratio(Ratio::of(1.0))))
GLYVE_TRANSFORM_FIELD_STYLE(ScaleElem, y, 2, false, ScaleAxis, ScaleAxis::custom(ScaleMeasure::of_ratio(Ratio::of(1.0))))
GLYVE_TRANSFORM_FIELD_STYLE(ScaleElem, origin, 3, true, Alignment, kTransformOrigin)
GLYVE_TRANSFORM_FIELD_STYLE(ScaleElem, reflow, 4, false, bool, false)
#undef GLYVE_TRANSFORM_FIELD_STYLE

GLYVE_ELEMENT_IMPL(MoveElem, GLYVE_MOVE_FIELDS)
GLYVE_ELEMENT_IMPL(SkewElem, GLYVE_SKEW_FIELDS)
GLYVE_ELEMENT_IMPL(RotateElem, GLYVE_ROTATE_FIELDS)
GLYVE_ELEMENT_IMPL(ScaleElem, GLYVE_SCALE_FIELDS)

namespace {

// Pushes nothing for an absent value, so a set rule that names one field leaves the others to
// outer rules or the default.
template <class T>
void transform_push(Styles& out, const Element& elem, uint8_t id, const std::optional<T>& v) {
    if (v) style_push<T>(out, elem, id, *v);
}

// ---------------------------------------------------------------------------
// Move

struct MoveSettable {
    // Empty means not given, which differs from an explicit zero: a zero overrides an outer set
    // rule, an empty field lets it through.
    std::optional<Rel> dx, dy;
};

// The first argument that fails to convert ends the read, so with both `dx` and `dy` wrong the
// error is about `dx`.
SourceResult<MoveSettable> move_read_settable(Args& args) {
    MoveSettable s;
    s.dx = TRY(args_named_rel_length(args, "dx"));
    s.dy = TRY(args_named_rel_length(args, "dy"));
    return s;
}

// The values are listed in the field order of the element, with the body last. Fields that were
// not given stay empty on the instance and are filled from the style chain when read.
SourceResult<Content> move_construct(Engine&, Args& args) {
    const MoveSettable s = TRY(move_read_settable(args));
    Content body = TRY(args_expect_content(args, "body"));
    return content_new<MoveElem>({s.dx, s.dy, std::move(body)});
}

// Reads no body, so a positional argument is left in `args` and not consumed here.
SourceResult<Styles> move_set(Engine&, Args& args) {
    const MoveSettable s = TRY(move_read_settable(args));
    Styles out;
    transform_push(out, MoveElem::kElement, 0, s.dx);
    transform_push(out, MoveElem::kElement, 1, s.dy);
    return out;
}

// ---------------------------------------------------------------------------
// Skew

struct SkewSettable {
    // Both angles are optional on their own, so a skew along one axis leaves the other to the
    // styles.
    std::optional<Angle> ax, ay;
    std::optional<Alignment> origin;
    std::optional<bool> reflow;
};

// Everything is read by name, unlike rotate and scale, which also take a positional value.
SourceResult<SkewSettable> skew_read_settable(Args& args) {
    SkewSettable s;
    s.ax = TRY(args_named_angle(args, "ax"));
    s.ay = TRY(args_named_angle(args, "ay"));
    s.origin = TRY(named_alignment_arg(args, "origin"));
    s.reflow = TRY(args_named_bool(args, "reflow"));
    return s;
}

SourceResult<Content> skew_construct(Engine&, Args& args) {
    const SkewSettable s = TRY(skew_read_settable(args));
    Content body = TRY(args_expect_content(args, "body"));
    return content_new<SkewElem>({s.ax, s.ay, s.origin, s.reflow, std::move(body)});
}

// The literal ids must match those of the `SkewElem` field styles above; a swapped pair of the
// same type, such as 0 and 1, would still compile and exchange the axes.
SourceResult<Styles> skew_set(Engine&, Args& args) {
    const SkewSettable s = TRY(skew_read_settable(args));
    Styles out;
    transform_push(out, SkewElem::kElement, 0, s.ax);
    transform_push(out, SkewElem::kElement, 1, s.ay);
    transform_push(out, SkewElem::kElement, 2, s.origin);
    transform_push(out, SkewElem::kElement, 3, s.reflow);
    return out;
}

// ---------------------------------------------------------------------------
// Rotate

struct RotateSettable {
    std::optional<Angle> angle;
    std::optional<Alignment> origin;
    std::optional<bool> reflow;
};

// The angle is taken by type and cannot fail, hence no `TRY`: without an angle the field is just
// empty. A named `angle` is not picked up and stays in `args`.
SourceResult<RotateSettable> rotate_read_settable(Args& args) {
    RotateSettable s;
    s.angle = args_find_angle(args);
    s.origin = TRY(named_alignment_arg(args, "origin"));
    s.reflow = TRY(args_named_bool(args, "reflow"));
    return s;
}

// The angle has already been removed when the body is expected, so it may stand before or after
// the body in the call.
SourceResult<Content> rotate_construct(Engine&, Args& args) {
    const RotateSettable s = TRY(rotate_read_settable(args));
    Content body = TRY(args_expect_content(args, "body"));
    return content_new<RotateElem>({s.angle, s.origin, s.reflow, std::move(body)});
}

// Shares the reader with the constructor, so a set rule also gives its angle as a positional
// argument.
SourceResult<Styles> rotate_set(Engine&, Args& args) {
    const RotateSettable s = TRY(rotate_read_settable(args));
    Styles out;
    transform_push(out, RotateElem::kElement, 0, s.angle);
    transform_push(out, RotateElem::kElement, 1, s.origin);
    transform_push(out, RotateElem::kElement, 2, s.reflow);
    return out;
}

// ---------------------------------------------------------------------------
// Scale

struct ScaleSettable {
    // Each axis has three states: empty for not given, auto, or a custom length or ratio. Auto is
    // a given value and is stored like the others.
    std::optional<ScaleAxis> x, y;
    std::optional<Alignment> origin;
    std::optional<bool> reflow;
};

// `x` and `y` fall back to the factor.
SourceResult<ScaleSettable> scale_read_settable(Args& args) {
    // Taken out before the body is expected, so that it is not mistaken for it. Unlike the search
    // for an angle, this one can return an error.
    const std::optional<ScaleAxis> factor = TRY(args_find<ScaleAxis>(args));
    ScaleSettable s;
    s.x = TRY(args_named<ScaleAxis>(args, "x"));
    s.y = TRY(args_named<ScaleAxis>(args, "y"));
    s.origin = TRY(named_alignment_arg(args, "origin"));
    s.reflow = TRY(args_named_bool(args, "reflow"));
    // Filled in only after both names were read, so a named axis wins over the factor: 50% with
    // `x: 200%` gives x = 200% and y = 50%. Without a factor both assignments copy an empty value
    // and change nothing.
    if (!s.x) s.x = factor;
    if (!s.y) s.y = factor;
    return s;
}

// The factor has already been merged into `x` and `y`, so the instance gets five values and no
// trace of the shorthand.
SourceResult<Content> scale_construct(Engine&, Args& args) {
    const ScaleSettable s = TRY(scale_read_settable(args));
    Content body = TRY(args_expect_content(args, "body"));
    return content_new<ScaleElem>({s.x, s.y, s.origin, s.reflow, std::move(body)});
}

// A lone factor of 50% becomes two entries, ids 1 and 2, and none for id 0. A later rule can
// therefore replace one axis and keep the other.
SourceResult<Styles> scale_set(Engine&, Args& args) {
    const ScaleSettable s = TRY(scale_read_settable(args));
    Styles out;
    transform_push(out, ScaleElem::kElement, 1, s.x);
    transform_push(out, ScaleElem::kElement, 2, s.y);
    transform_push(out, ScaleElem::kElement, 3, s.origin);
    transform_push(out, ScaleElem::kElement, 4, s.reflow);
    return out;
}

} // namespace

// `constinit` has the descriptor ready before any dynamic initialisation, so other static objects
// may refer to `kElement` without depending on the order of source files. The same holds for the
// three below.
constinit const Element MoveElem::kElement = element_descriptor<MoveElem>({
    .name = "move",
    .title = "Move",
    .docs = "Moves content without affecting layout.\n\nThe `move` function allows you to move content while the "
            "layout still 'sees' it at the original positions. Containers will still be sized as if the content "
            "was not moved.",
    .definition_path = __FILE__,
    .type_name = "MoveElem",
    .construct = &move_construct,
    .set = &move_set,
});

constinit const Element SkewElem::kElement = element_descriptor<SkewElem>({
    .name = "skew",
    .title = "Skew",
    .docs = "Skews content.\n\nSkews an element in horizontal and/or vertical direction. The layout will act as "
            "if the element was not skewed unless you specify `reflow: true`.",
    .definition_path = __FILE__,
    .type_name = "SkewElem",
    .construct = &skew_construct,
    .set = &skew_set,
});

// The title and docs are data carried by the descriptor, while the behaviour comes in through the
// two function pointers.
constinit const Element RotateElem::kElement = element_descriptor<RotateElem>({
    .name = "rotate",
    .title = "Rotate",
    .docs = "Rotates content without affecting layout.\n\nRotates an element by a given angle. The layout will act "
            "as if the element was not rotated unless you specify `reflow: true`.",
    .definition_path = __FILE__,
    .type_name = "RotateElem",
    .construct = &rotate_construct,
    .set = &rotate_set,
});

constinit const Element ScaleElem::kElement = element_descriptor<ScaleElem>({
    .name = "scale",
    .title = "Scale",
    .docs = "Scales content without affecting layout.\n\nLets you mirror content by specifying a negative scale on "
            "a single axis.",
    .definition_path = __FILE__,
    .type_name = "ScaleElem",
    .construct = &scale_construct,
    .set = &scale_set,
});

} // namespace glyve
