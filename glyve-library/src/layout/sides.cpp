/*
 * Converts sides, corners, sizings, spacings, strokes and paints between dynamic values and typed
 * structs, and gives the structs their hashes and debug output. The argument readers at the end
 * hand a cast to the shared named-argument reader. A cast looks at the kind of the value, then
 * takes a dictionary apart by key or spreads a single value over all sides, and otherwise reports
 * the kinds it accepts. The opposite conversions fold uniform sides back into one value. An empty
 * optional means that a side or corner was not given, which the hashes and debug output keep apart
 * from a given zero or none.
 */
#include "glyve-library/src/layout/sides.hpp"

#include <array>
#include <mutex>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/layout/sides_dict.hpp"
#include "glyve-library/src/visualize/stroke_cast.hpp"

namespace glyve {

namespace {

CastInfo kind(ValueKind k) { return CastInfo::of_kind(k); }

// The casts below ask this before they move the value into cast_rel, so that a refused value is
// still whole when the error describes it.
bool castable_rel(const Value& v) {
    return v.is(ValueKind::Length) || v.is(ValueKind::Ratio) || v.is(ValueKind::Relative);
}

HintedResult<Rel> cast_rel(Value v) {
    // Needed for dictionary entries, which reach this function without an earlier check by the
    // caller.
    if (!castable_rel(v)) return err(cast_info_error(kind(ValueKind::Relative), v));
    return Cast<Rel>::from_value(std::move(v));
}

Err<HintedString> fail_with(const CastInfo& info, const Value& found) { return err(cast_info_error(info, found)); }

using sides_dict::first_of;
using sides_dict::has_any_key;
using sides_dict::kSideKeys;
using sides_dict::sides_from_dict;
using sides_dict::take;

// Serves twice: to recognise a dictionary that describes corners, and as the list of expected keys
// when unknown ones are left over.
constexpr std::array<std::string_view, 9> kCornerKeys = {"top-left", "top-right", "bottom-right", "bottom-left",
                                                         "left",     "top",       "right",        "bottom",
                                                         "rest"};

// The result refers to one of the arguments, which may be a temporary, so it has to be copied
// within the same full expression, as the assignments in corners_from_dict do. When all three are
// empty, the empty `c` is returned.
template <class T>
const std::optional<T>& first_of3(const std::optional<T>& a, const std::optional<T>& b, const std::optional<T>& c) {
    return a ? a : b ? b : c;
}

// A corner takes its own key first, then the top or bottom edge, then the left or right edge. With
// top-left 1pt, top 2pt and right 3pt, the top left is 1pt, the top right 2pt, the bottom right
// 3pt, and the bottom left stays unset.
HintedResult<Corners<Rel>> corners_from_dict(Dict& dict) {
    const std::optional<Rel> rest = TRY(take<Rel>(dict, "rest", cast_rel));
    // The edges fall back to `rest` before the corners are formed, so `rest` by way of top or
    // bottom outranks an explicit left or right. With left 3pt and rest 4pt, `bottom` is already
    // 4pt and the bottom left corner becomes 4pt, not 3pt.
    const std::optional<Rel> left = first_of(TRY(take<Rel>(dict, "left", cast_rel)), rest);
    const std::optional<Rel> top = first_of(TRY(take<Rel>(dict, "top", cast_rel)), rest);
    const std::optional<Rel> right = first_of(TRY(take<Rel>(dict, "right", cast_rel)), rest);
    const std::optional<Rel> bottom = first_of(TRY(take<Rel>(dict, "bottom", cast_rel)), rest);
    Corners<Rel> out;
    out.top_left = first_of3(TRY(take<Rel>(dict, "top-left", cast_rel)), top, left);
    out.top_right = first_of3(TRY(take<Rel>(dict, "top-right", cast_rel)), top, right);
    out.bottom_right = first_of3(TRY(take<Rel>(dict, "bottom-right", cast_rel)), bottom, right);
    out.bottom_left = first_of3(TRY(take<Rel>(dict, "bottom-left", cast_rel)), bottom, left);
    // Has to come after the last take: keys that were read are gone from the dictionary by now,
    // and whatever remains is unknown.
    TRY(dict_finish_unexpected_keys(dict, std::span<const std::string_view>(kCornerKeys)));
    return out;
}

CastInfo build_stroke_input_info() {
    return cast_info_union({kind(ValueKind::Length), kind(ValueKind::Color), kind(ValueKind::Gradient),
                            kind(ValueKind::Tiling), kind(ValueKind::Dict), CastInfo::of_type(kStrokeType),
                            kind(ValueKind::None)});
}

void rel_words(const Rel& r, Sip13Hasher128& h) {
    h.write_f64(r.rel.value.get());
    h.write_f64(r.abs.abs.raw.get());
    h.write_f64(r.abs.em.value.get());
}

template <class T, class W>
void optional_words(const std::optional<T>& v, Sip13Hasher128& h, W&& write) {
    // The presence word comes first so that an unset part and a part made of zeros hash
    // differently, and neighbouring parts cannot run into each other.
    h.write_u64(v ? 1 : 0);
    if (v) write(*v);
}

Value rel_value(const Rel& r) { return Value(r); }

// A side given as none becomes the none value; a side not given never gets here, because
// keyed_into_value skips it.
Value stroke_side_value(const SideStroke& side) { return side ? stroke_into_value(*side) : Value::none(); }

// Builds a dictionary of the parts that are set, in the order of the entries. Leaving the others
// out keeps them unset when the result is cast back: sides with only top at 2pt become `(top:
// 2pt)`. The entries point at the caller's optionals, which must outlive the call.
template <class T, class F>
Value keyed_into_value(std::initializer_list<std::pair<std::string_view, const std::optional<T>*>> entries, F&& make) {
    Dict out;
    for (const auto& [key, part] : entries) {
        if (*part) dict_map_insert(out.make_mut(), Str(key), make(**part));
    }
    return Value(std::move(out));
}

void debug_repr(const Value& v, DebugFormatter& f) { f.write(repr_value(v).view()); }

template <class T, class W>
void debug_optional(const std::optional<T>& v, DebugFormatter& f, W&& write) {
    if (!v) {
        f.write("None");
        return;
    }
    auto t = f.tuple("Some");
    t.entry([&] { write(*v); });
    t.finish();
}

template <class T, class W>
void debug_four(const std::optional<T>* const (&parts)[4], const std::string_view (&names)[4], bool uniform,
                std::string_view splat, std::string_view name, DebugFormatter& f, W&& write) {
    // Only the first part is printed in the uniform form, so `uniform` must mean that all four are
    // equal. Four sides of 1pt print as `Sides::splat(Some(1pt))`.
    if (uniform) {
        auto t = f.tuple(splat);
        t.entry([&] { debug_optional(*parts[0], f, write); });
        t.finish();
        return;
    }
    auto st = f.struct_(name);
    for (int i = 0; i < 4; ++i) st.field(names[i], [&] { debug_optional(*parts[i], f, write); });
    st.finish();
}

void debug_side_stroke(const SideStroke& side, DebugFormatter& f) {
    // Within debug_optional, a side given as none reads `Some(None)`, while a side not given reads
    // plain `None`.
    if (side) debug_stroke(*side, f);
    else f.write("None");
}

void debug_rel_or_fr(const Rel& rel, Fraction fr, bool is_fr, DebugFormatter& f) {
    auto t = f.tuple(is_fr ? "Fr" : "Rel");
    t.entry([&] { debug_repr(is_fr ? Value(fr) : Value(rel), f); });
    t.finish();
}

// Names and parts are matched by index, so both lists must keep the order of the parts arrays
// below. The corner names carry underscores like the struct members, unlike the hyphenated
// dictionary keys.
constexpr std::string_view kSideNames[4] = {"left", "top", "right", "bottom"};
constexpr std::string_view kCornerNames[4] = {"top_left", "top_right", "bottom_right", "bottom_left"};

} // namespace

void debug_sides_rel(const Sides<Rel>& s, DebugFormatter& f) {
    const std::optional<Rel>* const parts[4] = {&s.left, &s.top, &s.right, &s.bottom};
    debug_four(parts, kSideNames, s.is_uniform(), "Sides::splat", "Sides", f,
               [&](const Rel& r) { debug_repr(Value(r), f); });
}

void debug_corners_rel(const Corners<Rel>& c, DebugFormatter& f) {
    const std::optional<Rel>* const parts[4] = {&c.top_left, &c.top_right, &c.bottom_right, &c.bottom_left};
    debug_four(parts, kCornerNames, c.is_uniform(), "Corners::splat", "Corners", f,
               [&](const Rel& r) { debug_repr(Value(r), f); });
}

void debug_sides_stroke(const Sides<SideStroke>& s, DebugFormatter& f) {
    const std::optional<SideStroke>* const parts[4] = {&s.left, &s.top, &s.right, &s.bottom};
    debug_four(parts, kSideNames, s.is_uniform(), "Sides::splat", "Sides", f,
               [&](const SideStroke& side) { debug_side_stroke(side, f); });
}

void debug_sizing(const Sizing& sizing, DebugFormatter& f) {
    if (sizing.kind == Sizing::Kind::Auto) {
        f.write("Auto");
        return;
    }
    debug_rel_or_fr(sizing.rel, sizing.fr, sizing.kind == Sizing::Kind::Fr, f);
}

void debug_spacing(const Spacing& spacing, DebugFormatter& f) {
    debug_rel_or_fr(spacing.rel, spacing.fr, spacing.kind == Spacing::Kind::Fr, f);
}

HintedResult<Sides<Rel>> cast_sides_rel(Value value) {
    if (value.is(ValueKind::Dict)) {
        Dict dict = std::move(value.dict_mut());
        // An empty dictionary is valid and leaves all four sides unset, which is not the same as
        // setting them to zero.
        if (dict.empty()) return Sides<Rel>{};
        if (has_any_key(dict, kSideKeys)) return sides_from_dict<Rel>(dict, cast_rel);
        // The dictionary is neither empty nor has a side key, so all its keys are unexpected and
        // the error returns from here.
        TRY(dict_finish_unexpected_keys(dict));
    }
    if (castable_rel(value)) return Sides<Rel>::splat(TRY(cast_rel(std::move(value))));
    return fail_with(cast_info_union({kind(ValueKind::Relative), kind(ValueKind::Dict)}), value);
}

HintedResult<Corners<Rel>> cast_corners_rel(Value value) {
    if (value.is(ValueKind::Dict)) {
        Dict dict = std::move(value.dict_mut());
        if (dict.empty()) return Corners<Rel>{};
        // The edge names count as corner keys too: `(top: 2pt)` sets both top corners and leaves
        // the bottom ones unset.
        if (has_any_key(dict, kCornerKeys)) return corners_from_dict(dict);
        TRY(dict_finish_unexpected_keys(dict));
    }
    if (castable_rel(value)) return Corners<Rel>::splat(TRY(cast_rel(std::move(value))));
    return fail_with(cast_info_union({kind(ValueKind::Relative), kind(ValueKind::Dict)}), value);
}

HintedResult<Sides<SideStroke>> cast_sides_stroke(Value value) {
    if (value.is(ValueKind::Dict)) {
        if (value.dict().empty()) return Sides<SideStroke>{};
        // Tested while the dictionary is still inside the value: one without a side key can
        // describe a single stroke, such as `(thickness: 2pt)`, and must reach the stroke cast
        // below intact.
        if (has_any_key(value.dict(), kSideKeys)) {
            Dict dict = std::move(value.dict_mut());
            return sides_from_dict<SideStroke>(dict, cast_option_stroke);
        }
    }
    switch (value.kind()) {
    case ValueKind::None:
    case ValueKind::Length:
    case ValueKind::Color:
    case ValueKind::Gradient:
    case ValueKind::Tiling:
    case ValueKind::Dict: break;
    default:
        // A stroke value has none of the kinds listed above, so it is recognised here. Anything
        // else fails with the full list of accepted inputs.
        if (!stroke_of(value)) return fail_with(stroke_input_cast_info(), value);
    }
    // Each side gets its own copy of the stroke.
    return Sides<SideStroke>::splat(TRY(cast_option_stroke(std::move(value))));
}

HintedResult<std::optional<Paint>> cast_option_paint(Value value) {
    // None is a successful result holding no paint, not an error.
    if (value.is(ValueKind::None)) return std::optional<Paint>();
    if (std::optional<Paint> paint = Paint::from_value(value)) return paint;
    return fail_with(cast_info_union({kind(ValueKind::Color), kind(ValueKind::Gradient), kind(ValueKind::Tiling),
                                      kind(ValueKind::None)}),
                     value);
}

HintedResult<Sizing> cast_sizing(Value value) {
    // Auto and fractions keep kinds of their own, while a length, a ratio and a relative length
    // all end up as a Rel: `50%` gives the Rel kind, `1fr` the Fr kind.
    if (value.is(ValueKind::Auto)) return Sizing::auto_();
    if (castable_rel(value)) return Sizing::of_rel(TRY(cast_rel(std::move(value))));
    if (value.is(ValueKind::Fraction)) return Sizing::of_fr(value.fraction());
    return fail_with(cast_info_union({kind(ValueKind::Auto), kind(ValueKind::Relative), kind(ValueKind::Fraction)}),
                     value);
}

HintedResult<Spacing> cast_spacing(Value value) {
    if (castable_rel(value)) return Spacing::of_rel(TRY(cast_rel(std::move(value))));
    if (value.is(ValueKind::Fraction)) return Spacing::of_fr(value.fraction());
    return fail_with(cast_info_union({kind(ValueKind::Relative), kind(ValueKind::Fraction)}), value);
}

HintedResult<Smart<Rel>> cast_smart_rel(Value value) {
    if (value.is(ValueKind::Auto)) return Smart<Rel>::auto_();
    if (castable_rel(value)) return Smart<Rel>::custom(TRY(cast_rel(std::move(value))));
    return fail_with(cast_info_union({kind(ValueKind::Relative), kind(ValueKind::Auto)}), value);
}

HintedResult<Smart<Spacing>> cast_smart_spacing(Value value) {
    if (value.is(ValueKind::Auto)) return Smart<Spacing>::auto_();
    // Both kinds are checked before delegating because the error of cast_spacing does not mention
    // auto, which is accepted here.
    if (castable_rel(value) || value.is(ValueKind::Fraction)) {
        return Smart<Spacing>::custom(TRY(cast_spacing(std::move(value))));
    }
    return fail_with(
        cast_info_union({kind(ValueKind::Relative), kind(ValueKind::Fraction), kind(ValueKind::Auto)}), value);
}

const CastInfo& stroke_input_cast_info() {
    static std::once_flag once;
    static const CastInfo* info = nullptr;
    // Concurrent first calls build the list once and the others wait for it. The object is never
    // deleted, so the returned reference stays valid until the process ends, even while static
    // objects are being destroyed.
    std::call_once(once, [] { info = new CastInfo(build_stroke_input_info()); });
    return *info;
}

Value sides_rel_into_value(const Sides<Rel>& s) {
    // Four unset sides are uniform as well but have no value to return, hence the second test.
    // They become an empty dictionary, which cast_sides_rel reads back as four unset sides.
    if (s.is_uniform() && s.left) return rel_value(*s.left);
    return keyed_into_value<Rel>({{"left", &s.left}, {"top", &s.top}, {"right", &s.right}, {"bottom", &s.bottom}},
                                 rel_value);
}

Value corners_rel_into_value(const Corners<Rel>& c) {
    if (c.is_uniform() && c.top_left) return rel_value(*c.top_left);
    return keyed_into_value<Rel>({{"top-left", &c.top_left},
                                  {"top-right", &c.top_right},
                                  {"bottom-right", &c.bottom_right},
                                  {"bottom-left", &c.bottom_left}},
                                 rel_value);
}

Value sides_stroke_into_value(const Sides<SideStroke>& s) {
    if (s.is_uniform() && s.left) return stroke_side_value(*s.left);
    return keyed_into_value<SideStroke>(
        {{"left", &s.left}, {"top", &s.top}, {"right", &s.right}, {"bottom", &s.bottom}}, stroke_side_value);
}

Value sizing_into_value(const Sizing& sizing) {
    switch (sizing.kind) {
    case Sizing::Kind::Auto: return Value::auto_();
    case Sizing::Kind::Rel: return Value(sizing.rel);
    case Sizing::Kind::Fr: return Value(sizing.fr);
    }
    // Each case above returns, so only a kind outside them gets here.
    return Value::auto_();
}

// Returns the narrowest kind that holds the spacing: 0% + 10pt becomes the length 10pt, 50% + 0pt
// the ratio 50%, and 50% + 10pt stays relative. The ratio is tested first, so a spacing of zero
// comes back as a length. An em part counts as length, so 50% + 1em stays relative.
Value spacing_into_value(const Spacing& spacing) {
    if (spacing.kind == Spacing::Kind::Fr) return Value(spacing.fr);
    const Rel& r = spacing.rel;
    if (r.rel.value.get() == 0.0) return Value(r.abs);
    if (r.abs.abs.raw.get() == 0.0 && r.abs.em.value.get() == 0.0) return Value(r.rel);
    return Value(r);
}

void sides_rel_hash(const Sides<Rel>& s, Sip13Hasher128& h) {
    for (const std::optional<Rel>* side : {&s.left, &s.top, &s.right, &s.bottom}) {
        optional_words(*side, h, [&](const Rel& r) { rel_words(r, h); });
    }
}

void corners_rel_hash(const Corners<Rel>& c, Sip13Hasher128& h) {
    for (const std::optional<Rel>* corner : {&c.top_left, &c.top_right, &c.bottom_right, &c.bottom_left}) {
        optional_words(*corner, h, [&](const Rel& r) { rel_words(r, h); });
    }
}

void sides_stroke_hash(const Sides<SideStroke>& s, Sip13Hasher128& h) {
    for (const std::optional<SideStroke>* side : {&s.left, &s.top, &s.right, &s.bottom}) {
        optional_words(*side, h, [&](const SideStroke& stroke) {
            // A second flag inside the presence word gives three distinct beginnings: 0 for a side
            // not given, 1 0 for none, and 1 1 followed by the stroke's words.
            h.write_u64(stroke ? 1 : 0);
            if (stroke) stroke_hash_words(*stroke, h);
        });
    }
}

void sizing_hash(const Sizing& sizing, Sip13Hasher128& h) {
    // The kind goes in first and only the member it selects follows, so whatever the unused member
    // holds has no effect on the hash.
    h.write_u64(static_cast<uint64_t>(sizing.kind));
    if (sizing.kind == Sizing::Kind::Rel) rel_words(sizing.rel, h);
    if (sizing.kind == Sizing::Kind::Fr) h.write_f64(sizing.fr.get());
}

void smart_spacing_hash(const Smart<Spacing>& spacing, Sip13Hasher128& h) {
    h.write_u64(spacing.is_custom() ? 1 : 0);
    // The custom value may be read only when there is one, so auto ends here with the single word
    // 0.
    if (spacing.is_auto()) return;
    const Spacing& s = spacing.get();
    h.write_u64(static_cast<uint64_t>(s.kind));
    if (s.kind == Spacing::Kind::Rel) rel_words(s.rel, h);
    else h.write_f64(s.fr.get());
}

SourceResult<std::optional<Smart<Rel>>> args_named_smart_rel(Args& args, std::string_view name) {
    return args_named_with<Smart<Rel>>(args, name, cast_smart_rel);
}
SourceResult<std::optional<Sizing>> args_named_sizing(Args& args, std::string_view name) {
    return args_named_with<Sizing>(args, name, cast_sizing);
}
SourceResult<std::optional<Sides<Rel>>> args_named_sides_rel(Args& args, std::string_view name) {
    return args_named_with<Sides<Rel>>(args, name, cast_sides_rel);
}
SourceResult<std::optional<Corners<Rel>>> args_named_corners_rel(Args& args) {
    return args_named_with<Corners<Rel>>(args, "radius", cast_corners_rel);
}
SourceResult<std::optional<Sides<SideStroke>>> args_named_sides_stroke(Args& args) {
    return args_named_with<Sides<SideStroke>>(args, "stroke", cast_sides_stroke);
}
// The two optionals answer different questions: the outer one is empty when `fill` was not passed,
// the inner one when it was passed as none.
SourceResult<std::optional<std::optional<Paint>>> args_named_fill(Args& args) {
    return args_named_with<std::optional<Paint>>(args, "fill", cast_option_paint);
}
SourceResult<std::optional<Smart<Spacing>>> args_named_smart_spacing(Args& args, std::string_view name) {
    return args_named_with<Smart<Spacing>>(args, name, cast_smart_spacing);
}

// Takes the first positional argument of a kind that can be a body and leaves the rest for later
// readers. From `10pt, "a", [b]` it removes "a" and keeps the other two. The outer optional is
// empty when no argument fits, the inner one when the body is none.
SourceResult<std::optional<std::optional<Content>>> args_find_body(Args& args) {
    using Out = std::optional<std::optional<Content>>;
    for (std::size_t i = 0; i < args.items.size(); ++i) {
        const Arg& item = args.items[i];
        if (item.is_named()) continue;
        const ValueKind k = item.value.kind();
        if (k != ValueKind::None && k != ValueKind::Symbol && k != ValueKind::Str && k != ValueKind::Content) continue;
        // Removal invalidates `item`, which refers into the list, so everything after this line
        // works on the removed argument.
        Arg arg = args.items.remove(i);
        HintedResult<std::optional<Content>> body = cast_option_content(std::move(arg.value));
        // Only the value was moved out of `arg`; its span is still there to point the error at the
        // argument.
        if (!body) return err(hinted_error_at(arg.value_span, std::move(body).error()));
        return Out(std::move(body).value());
    }
    return Out();
}

} // namespace glyve
