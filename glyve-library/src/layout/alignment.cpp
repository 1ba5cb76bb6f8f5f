/*
 * Converts alignments between markup values and the narrower C++ types, and implements the
 * operations on them. Casts first read a value as a general `Alignment` and then narrow it, so a
 * wrong type and an unsuitable alignment give different errors. For layout, a partial alignment is
 * folded onto an outer one and then resolved against the text direction into start, center or end
 * per axis. The last part exposes the constants, `axis` and `inv` to markup through the type's
 * scope.
 */
#include "glyve-library/src/layout/alignment.hpp"

#include <string>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/src/layout/dir.hpp"

namespace glyve {

// ---------------------------------------------------------------------------
// Casts

namespace {

// The alignment of `v` narrowed by `narrow`, or: the type's cast error for
// a value that is no alignment, else `expected` and the alignment's repr.
template <class T, class Narrow>
HintedResult<T> narrowed(Value v, std::string_view expected, Narrow narrow) {
    const std::optional<Alignment> a = alignment_of(v);
    // Fails on the type before narrowing is tried, so the message names the alignment type and not
    // the list in `expected`.
    if (!a) return err(cast_info_error(CastInfo::of_type(kAlignmentType), v));
    if (const std::optional<T> out = narrow(*a)) return *out;
    // An empty `expected` selects this general message; the `Side` cast uses it.
    if (expected.empty()) return err(hinted_from_message(Str("cannot convert this alignment to a side")));
    std::string message(expected);
    message += ", found ";
    message += alignment_repr(*a).view();
    return err(hinted_from_message(Str(message)));
}

std::optional<HAlignment> narrow_h(Alignment a) { return a.as_horizontal(); }
std::optional<VAlignment> narrow_v(Alignment a) { return a.as_vertical(); }
std::optional<OuterHAlignment> narrow_outer_h(Alignment a) {
    // A missing horizontal part is read as `Center`, which has no outer counterpart, so both cases
    // leave the switch and give nullopt.
    switch (a.as_horizontal().value_or(HAlignment::Center)) {
    case HAlignment::Start: return OuterHAlignment::Start;
    case HAlignment::Left: return OuterHAlignment::Left;
    case HAlignment::Right: return OuterHAlignment::Right;
    case HAlignment::End: return OuterHAlignment::End;
    case HAlignment::Center: break;
    }
    return std::nullopt;
}
std::optional<OuterVAlignment> narrow_outer_v(Alignment a) {
    const std::optional<VAlignment> y = a.as_vertical();
    // An empty optional compares unequal to any value, so a missing vertical part falls through to
    // nullopt just as `Horizon` does.
    if (y == VAlignment::Top) return OuterVAlignment::Top;
    if (y == VAlignment::Bottom) return OuterVAlignment::Bottom;
    return std::nullopt;
}
// `start` and `end` alone match no side: which side they mean depends on the text direction, and a
// cast has none at hand. The horizontal tests come before the vertical ones.
std::optional<Side> narrow_side(Alignment a) {
    if (a.as_horizontal() == HAlignment::Left) return Side::Left;
    if (a.as_horizontal() == HAlignment::Right) return Side::Right;
    if (a.as_vertical() == VAlignment::Top) return Side::Top;
    if (a.as_vertical() == VAlignment::Bottom) return Side::Bottom;
    return std::nullopt;
}

CastInfo layout_alignment_alignment_info() { return CastInfo::of_type(kAlignmentType); }

} // namespace

bool Cast<Dir>::castable(const Value& v) { return dyn_cast<DirObj>(v) != nullptr; }
HintedResult<Dir> Cast<Dir>::from_value(Value v) {
    if (const auto* d = dyn_cast<DirObj>(v)) return d->dir();
    return err(cast_failure<Dir>(v));
}
CastInfo Cast<Dir>::info() { return CastInfo::of_type(kDirectionType); }

bool Cast<Alignment>::castable(const Value& v) { return alignment_of(v).has_value(); }
HintedResult<Alignment> Cast<Alignment>::from_value(Value v) {
    if (const std::optional<Alignment> a = alignment_of(v)) return *a;
    return err(cast_failure<Alignment>(v));
}
CastInfo Cast<Alignment>::info() { return layout_alignment_alignment_info(); }

// Accepts `auto` besides any alignment; `from_value` tests for the two in the same order.
bool Cast<Smart<Alignment>>::castable(const Value& v) { return v.is(ValueKind::Auto) || alignment_of(v).has_value(); }
HintedResult<Smart<Alignment>> Cast<Smart<Alignment>>::from_value(Value v) {
    if (v.is(ValueKind::Auto)) return Smart<Alignment>::auto_();
    if (const std::optional<Alignment> a = alignment_of(v)) return Smart<Alignment>::custom(*a);
    return err(cast_failure<Smart<Alignment>>(v));
}
CastInfo Cast<Smart<Alignment>>::info() {
    return cast_info_add(layout_alignment_alignment_info(), CastInfo::of_kind(ValueKind::Auto));
}

// `castable` and `from_value` run the same `narrow` function, so they agree on which values pass:
// `center` is accepted for `HAlignment` but refused for `OuterHAlignment`. `info` still reports
// the whole alignment type, so the narrower choice shows up only in the error text.
#define GLYVE_NARROW_CAST(T, narrow, expected)                                                     \
    bool Cast<T>::castable(const Value& v) {                                                       \
        const std::optional<Alignment> a = alignment_of(v);                                        \
        return a && narrow(*a).has_value();                                                        \
    }                                                                                              \
    HintedResult<T> Cast<T>::from_value(Value v) { return narrowed<T>(std::move(v), expected, narrow); } \
    CastInfo Cast<T>::info() { return layout_alignment_alignment_info(); }

GLYVE_NARROW_CAST(HAlignment, narrow_h, "expected `start`, `left`, `center`, `right`, or `end`")
GLYVE_NARROW_CAST(OuterHAlignment, narrow_outer_h, "expected `start`, `left`, `right`, or `end`")
GLYVE_NARROW_CAST(VAlignment, narrow_v, "expected `top`, `horizon`, or `bottom`")
GLYVE_NARROW_CAST(OuterVAlignment, narrow_outer_v, "expected `top` or `bottom`")
GLYVE_NARROW_CAST(Side, narrow_side, "")
#undef GLYVE_NARROW_CAST

HintedResult<Smart<VAlignment>> cast_smart_valignment(Value value) {
    if (value.is(ValueKind::Auto)) return Smart<VAlignment>::auto_();
    // An alignment on the wrong axis, such as `left`, takes this branch and fails with the
    // `VAlignment` message that lists `top`, `horizon` and `bottom`. The union error below is left
    // for values that are neither `auto` nor an alignment.
    if (alignment_of(value)) return Smart<VAlignment>::custom(TRY(Cast<VAlignment>::from_value(std::move(value))));
    return err(cast_info_error(cast_info_union({layout_alignment_alignment_info(), CastInfo::of_kind(ValueKind::Auto)}), value));
}

SourceResult<std::optional<OuterHAlignment>> named_outer_halignment_arg(Args& args, std::string_view name) {
    return args_named<OuterHAlignment>(args, name);
}

SourceResult<std::optional<OuterVAlignment>> named_outer_valignment_arg(Args& args) {
    return args_named<OuterVAlignment>(args, "position");
}

Value halignment_into_value(HAlignment x) { return alignment_into_value(Alignment::h(x)); }
Value valignment_into_value(VAlignment y) { return alignment_into_value(Alignment::v(y)); }
// Widens to the general enum first, so the value handed to markup is an ordinary alignment and
// casts back through the same path as a user's own.
Value outer_halignment_into_value(OuterHAlignment x) { return halignment_into_value(halignment_of(x)); }
Value outer_valignment_into_value(OuterVAlignment y) { return valignment_into_value(valignment_of(y)); }

void property_debug(DebugFormatter& f, OuterHAlignment v) { f.write(halignment_debug_name(halignment_of(v))); }
void property_hash(Sip13Hasher128& h, OuterHAlignment v) {
    h.write_u8(static_cast<uint8_t>(v));
}
void property_debug(DebugFormatter& f, OuterVAlignment v) { f.write(valignment_debug_name(valignment_of(v))); }
void property_hash(Sip13Hasher128& h, OuterVAlignment v) {
    h.write_u8(static_cast<uint8_t>(v));
}
void property_debug(DebugFormatter& f, const Smart<HAlignment>& v) {
    debug_smart(v, f, [&](HAlignment x) { f.write(halignment_debug_name(x)); });
}
void property_hash(Sip13Hasher128& h, const Smart<HAlignment>& v) {
    // The flag goes in first, so `auto` cannot hash like a custom value; `auto` adds nothing after
    // it.
    h.write_bool(v.is_custom());
    if (v.is_custom()) h.write_u8(static_cast<uint8_t>(v.get()));
}
void property_debug(DebugFormatter& f, const Smart<VAlignment>& v) {
    debug_smart(v, f, [&](VAlignment y) { f.write(valignment_debug_name(y)); });
}
void property_hash(Sip13Hasher128& h, const Smart<VAlignment>& v) {
    h.write_bool(v.is_custom());
    if (v.is_custom()) h.write_u8(static_cast<uint8_t>(v.get()));
}

// ---------------------------------------------------------------------------
// Operations

Alignment alignment_inv(Alignment a) noexcept {
    // Indexed by the enum's numeric value: the entries fit the order start, left, center, right,
    // end, and `kV` fits top, horizon, bottom. Reordering either enum without its table would give
    // wrong inverses.
    static constexpr HAlignment kH[] = {HAlignment::End, HAlignment::Right, HAlignment::Center, HAlignment::Left,
                                        HAlignment::Start};
    static constexpr VAlignment kV[] = {VAlignment::Bottom, VAlignment::Horizon, VAlignment::Top};
    // These are lambdas so that an axis is dereferenced only in a case that has it; evaluating
    // both up front would dereference an empty optional for a one-axis alignment.
    const auto x = [&] { return kH[static_cast<int>(*a.x())]; };
    const auto y = [&] { return kV[static_cast<int>(*a.y())]; };
    switch (a.kind()) {
    case Alignment::Kind::H: return Alignment::h(x());
    case Alignment::Kind::V: return Alignment::v(y());
    case Alignment::Kind::Both: return Alignment::both(x(), y());
    }
    return a;
}

std::optional<Axis> alignment_axis(Alignment a) noexcept {
    switch (a.kind()) {
    case Alignment::Kind::H: return Axis::X;
    case Alignment::Kind::V: return Axis::Y;
    // A two-axis alignment belongs to no single axis; the markup function `axis` returns `none`
    // for it.
    case Alignment::Kind::Both: break;
    }
    return std::nullopt;
}

// Fills the axis `inner` lacks from `outer`: `bottom` over `right + top` gives `right + bottom`.
// When `inner` has both axes, or `outer` has nothing on the missing one, `inner` is returned
// unchanged, so `left` over `right` stays `left`.
Alignment alignment_fold(Alignment inner, Alignment outer) noexcept {
    if (inner.kind() == Alignment::Kind::H && outer.y()) return Alignment::both(*inner.x(), *outer.y());
    if (inner.kind() == Alignment::Kind::V && outer.x()) return Alignment::both(*outer.x(), *inner.y());
    return inner;
}

Alignment style_get_alignment(const StyleChain& styles, const Element& elem, uint8_t field_id, Alignment fallback) {
    return style_get_folded<Alignment>(styles, elem, field_id, fallback);
}

// Only `Start` and `End` depend on the direction: when it is not positive they trade places.
// `Left` and `Right` are fixed to the resolved start and end, so a resolved `Start` means the left
// edge whatever the text direction.
ResolvedAlignment halignment_resolve(HAlignment x, Dir dir) noexcept {
    const bool positive = dir_is_positive(dir);
    switch (x) {
    case HAlignment::Start: return positive ? ResolvedAlignment::Start : ResolvedAlignment::End;
    case HAlignment::Left: return ResolvedAlignment::Start;
    case HAlignment::Center: return ResolvedAlignment::Center;
    case HAlignment::Right: return ResolvedAlignment::End;
    case HAlignment::End: return positive ? ResolvedAlignment::End : ResolvedAlignment::Start;
    }
    return ResolvedAlignment::Start;
}

ResolvedAlignment halignment_resolve(HAlignment x, const StyleChain& styles) {
    return halignment_resolve(x, text_dir_in_chain(styles));
}

Axes<ResolvedAlignment> alignment_resolve(Alignment a, const StyleChain& styles) {
    // Indexed by `VAlignment` in the order top, horizon, bottom, and therefore tied to that enum's
    // numbering.
    static constexpr ResolvedAlignment kV[] = {ResolvedAlignment::Start, ResolvedAlignment::Center,
                                               ResolvedAlignment::End};
    // A missing axis counts as start, but the horizontal default still passes through the
    // direction. `bottom` alone resolves to {Start, End} in a positive direction and to {End, End}
    // otherwise; the vertical result does not depend on direction.
    const ResolvedAlignment x = halignment_resolve(a.x().value_or(HAlignment::Start), styles);
    const ResolvedAlignment y = a.y() ? kV[static_cast<int>(*a.y())] : ResolvedAlignment::Start;
    return Axes<ResolvedAlignment>{x, y};
}

void property_debug(DebugFormatter& f, Alignment v) { alignment_debug(v, f); }
void property_hash(Sip13Hasher128& h, Alignment v) { alignment_hash(v, h); }

// ---------------------------------------------------------------------------
// The type's scope

namespace {

SourceResult<Value> layout_alignment_inv_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Alignment self = TRY(args_expect<Alignment>(args, "self"));
    // Runs after `self` has been taken out, so whatever is still in `args` at this point is
    // surplus.
    TRY(args_finish(args));
    return alignment_into_value(alignment_inv(self));
}

SourceResult<Value> layout_alignment_axis_wrapper(Engine&, Tracked<Context>, Args& args) {
    const Alignment self = TRY(args_expect<Alignment>(args, "self"));
    TRY(args_finish(args));
    const std::optional<Axis> axis = alignment_axis(self);
    if (!axis) return Value::none();
    return Value(Str(axis_name(*axis)));
}

// Shared by `axis` and `inv`, whose wrappers both expect exactly one argument, `self`.
std::vector<ParamInfo> layout_alignment_self_params() { return {param_positional("self", "", layout_alignment_alignment_info())}; }
CastInfo alignment_returns() { return layout_alignment_alignment_info(); }
// Has to match what the axis wrapper returns: a string for one axis, `none` for two.
CastInfo axis_returns() {
    return cast_info_add(CastInfo::of_kind(ValueKind::Str), CastInfo::of_kind(ValueKind::None));
}

constinit const NativeFunc kLayoutAlignmentAxis{.name = "axis",
                                 .title = "Axis",
                                 .docs = "The axis this alignment belongs to.",
                                 .qualified_name = "Alignment::axis",
                                 .wrapper = &layout_alignment_axis_wrapper,
                                 .build_params = &layout_alignment_self_params,
                                 .build_returns = &axis_returns};
constinit const NativeFunc kLayoutAlignmentInv{.name = "inv",
                                .title = "Inverse",
                                .docs = "The inverse alignment.",
                                .qualified_name = "Alignment::inv",
                                .wrapper = &layout_alignment_inv_wrapper,
                                .build_params = &layout_alignment_self_params,
                                .build_returns = &alignment_returns};

} // namespace

void alignment_type_scope(Scope& scope) {
    // The bounds here and in the next loop equal the number of enumerators, which the casts assume
    // to be numbered from 0. An enumerator added to either enum stays undefined in the scope until
    // its bound is raised.
    for (int i = 0; i < 5; ++i) {
        const auto x = static_cast<HAlignment>(i);
        scope_define(scope, halignment_name(x), alignment_into_value(Alignment::h(x)));
    }
    for (int i = 0; i < 3; ++i) {
        const auto y = static_cast<VAlignment>(i);
        scope_define(scope, valignment_name(y), alignment_into_value(Alignment::v(y)));
    }
    // The scope entry takes its key from the function's own `name`, so the two cannot drift apart.
    scope_define(scope, kLayoutAlignmentAxis.name, Value(Func::native(kLayoutAlignmentAxis)));
    scope_define(scope, kLayoutAlignmentInv.name, Value(Func::native(kLayoutAlignmentInv)));
}

} // namespace glyve
