/*
 * Casts script values to page margins and bleeds, writes them back as values, folds margins, and
 * feeds both to debug output and hashing. The templates are shared: a margin side is a
 * `Smart<Rel>` and may be auto, a bleed side is a plain `Rel`. Dictionaries go through
 * `margin_from_dict`, which stores `inside` in the left slot and `outside` in the right and notes
 * this in `two_sided`. Writing back needs that flag to choose the key names again.
 */
#include "glyve-library/src/layout/margin.hpp"

#include <array>
#include <string_view>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/repr.hpp"

namespace glyve {

namespace {

// Handed to the check for unexpected keys. It has to list the same keys that `margin_from_dict`
// takes.
constexpr std::array<std::string_view, 9> kMarginKeys = {"left",   "top",    "right", "bottom", "outside",
                                                         "inside", "x",      "y",     "rest"};

bool margin_castable_rel(const Value& v) {
    return v.is(ValueKind::Length) || v.is(ValueKind::Ratio) || v.is(ValueKind::Relative);
}

// The cast for one bleed side. Auto is not among the kinds let through, so it fails with an error
// that asks for a relative length.
HintedResult<Rel> margin_cast_rel(Value v) {
    if (!margin_castable_rel(v)) return err(cast_info_error(CastInfo::of_kind(ValueKind::Relative), v));
    return Cast<Rel>::from_value(std::move(v));
}

// A missing key is an empty result, not an error. A key that is present leaves the dictionary, so
// that whatever remains at the end is unexpected.
template <class T, class Cast>
HintedResult<std::optional<T>> margin_take(Dict& dict, std::string_view key, Cast&& cast) {
    if (!dict.get(key)) return std::optional<T>();
    Value v = TRY(dict_take(dict, key));
    T out = TRY(cast(std::move(v)));
    return std::optional<T>(std::move(out));
}

// Being set is all that counts: a side holding auto is set and so beats the fallback `b`.
template <class T>
std::optional<T> margin_first(std::optional<T> a, const std::optional<T>& b) {
    return a ? std::move(a) : b;
}

// The dictionary form both casts share.
template <class T, class Cast>
HintedResult<Margin<T>> margin_from_dict(Dict& dict, Cast&& cast) {
    // Fallbacks run from general to specific: `rest` fills `x` and `y`, and these fill the sides.
    // For `(rest: 1pt, x: 2pt, left: 3pt)` the left is 3pt, the right 2pt, and top and bottom 1pt.
    const std::optional<T> rest = TRY(margin_take<T>(dict, "rest", cast));
    const std::optional<T> x = margin_first(TRY(margin_take<T>(dict, "x", cast)), rest);
    const std::optional<T> y = margin_first(TRY(margin_take<T>(dict, "y", cast)), rest);
    std::optional<T> top = margin_first(TRY(margin_take<T>(dict, "top", cast)), y);
    std::optional<T> bottom = margin_first(TRY(margin_take<T>(dict, "bottom", cast)), y);
    std::optional<T> outside = TRY(margin_take<T>(dict, "outside", cast));
    std::optional<T> inside = TRY(margin_take<T>(dict, "inside", cast));
    std::optional<T> left = TRY(margin_take<T>(dict, "left", cast));
    std::optional<T> right = TRY(margin_take<T>(dict, "right", cast));
    // Asks whether the keys were given, not what they hold, so `left: 0pt` still counts as
    // one-sided.
    const bool two_sided = inside || outside;
    const bool one_sided = left || right;
    if (two_sided && one_sided) {
        return err(hinted_from_message("`inside` and `outside` are mutually exclusive with `left` and `right`"));
    }
    // Has to follow all the takes above, or valid keys would be reported as unexpected.
    TRY(dict_finish_unexpected_keys(dict, std::span<const std::string_view>(kMarginKeys)));
    Margin<T> out;
    // After the exclusion check at most one of `inside` and `left` is set, so their order here
    // decides nothing; `x` fills in when both are missing. The right side works the same way.
    out.sides.left = margin_first(std::move(inside), margin_first(std::move(left), x));
    out.sides.right = margin_first(std::move(outside), margin_first(std::move(right), x));
    out.sides.top = std::move(top);
    out.sides.bottom = std::move(bottom);
    // With only `x`, `y`, `top`, `bottom` or `rest` given, the flag stays unset, which records
    // that no horizontal side was named.
    if (two_sided) out.two_sided = true;
    else if (one_sided) out.two_sided = false;
    return out;
}

Value margin_side_value(const Smart<Rel>& v) { return v.is_auto() ? Value::auto_() : Value(v.get()); }
Value margin_side_value(const Rel& v) { return Value(v); }

// Unset sides are left out of the dictionary, so a margin with no side set becomes an empty one.
// An unset flag is treated like false and gives `left` and `right`.
template <class T>
Value margin_sides_into_value(const Margin<T>& m) {
    const Sides<T>& s = m.sides;
    const bool two_sided = m.two_sided.value_or(false);
    // Four equal sides shrink to one value, but not when two-sided: a plain 1pt could not carry
    // the flag, so the `inside` and `outside` keys are written out. Testing `s.left` rules out
    // sides that are uniform because all are unset.
    if (!two_sided && s.is_uniform() && s.left) return margin_side_value(*s.left);
    Dict out;
    const auto put = [&](std::string_view key, const std::optional<T>& side) {
        if (side) dict_map_insert(out.make_mut(), Str(key), margin_side_value(*side));
    };
    put("top", s.top);
    put("bottom", s.bottom);
    put(two_sided ? "inside" : "left", s.left);
    put(two_sided ? "outside" : "right", s.right);
    return Value(std::move(out));
}

// The three numbers go in as ratio, absolute part and em part; another order would give other
// hashes.
void margin_rel_words(const Rel& r, Sip13Hasher128& h) {
    h.write_f64(r.rel.value.get());
    h.write_f64(r.abs.abs.raw.get());
    h.write_f64(r.abs.em.value.get());
}
// The leading word separates auto from a custom length, and auto adds nothing after it.
void margin_side_words(const Smart<Rel>& v, Sip13Hasher128& h) {
    h.write_u64(v.is_custom() ? 1 : 0);
    if (v.is_custom()) margin_rel_words(v.get(), h);
}
void margin_side_words(const Rel& v, Sip13Hasher128& h) { margin_rel_words(v, h); }

// A presence word comes before each side, so 1pt on the left alone does not feed the same words as
// 1pt on top alone. The flag is written likewise, which means unset and false hash differently
// although they read back as the same value.
template <class T>
void margin_words(const Margin<T>& m, Sip13Hasher128& h) {
    for (const std::optional<T>* side : {&m.sides.left, &m.sides.top, &m.sides.right, &m.sides.bottom}) {
        h.write_u64(*side ? 1 : 0);
        if (*side) margin_side_words(**side, h);
    }
    h.write_u64(m.two_sided ? 1 : 0);
    if (m.two_sided) h.write_bool(*m.two_sided);
}

void margin_debug_side(const Smart<Rel>& v, DebugFormatter& f) {
    if (v.is_auto()) {
        f.write("Auto");
        return;
    }
    // The entry is a callback, so the inner text is written at its place between the brackets.
    f.tuple("Custom").entry([&] { f.write(repr_value(Value(v.get())).view()); }).finish();
}
void margin_debug_side(const Rel& v, DebugFormatter& f) { f.write(repr_value(Value(v)).view()); }

template <class T>
void margin_debug_optional(const std::optional<T>& v, DebugFormatter& f) {
    if (!v) {
        f.write("None");
        return;
    }
    f.tuple("Some").entry([&] { margin_debug_side(*v, f); }).finish();
}

template <class T>
void margin_debug(const Margin<T>& m, DebugFormatter& f) {
    auto s = f.struct_("Margin");
    s.field("sides", [&] {
        const Sides<T>& sides = m.sides;
        // Equal sides are printed once, using the left one for all four. This includes four unset
        // sides, which appear as a splat of `None`.
        if (sides.is_uniform()) {
            f.tuple("Sides::splat").entry([&] { margin_debug_optional(sides.left, f); }).finish();
            return;
        }
        auto st = f.struct_("Sides");
        st.field("left", [&] { margin_debug_optional(sides.left, f); });
        st.field("top", [&] { margin_debug_optional(sides.top, f); });
        st.field("right", [&] { margin_debug_optional(sides.right, f); });
        st.field("bottom", [&] { margin_debug_optional(sides.bottom, f); });
        st.finish();
    });
    s.field("two_sided", [&] {
        if (!m.two_sided) f.write("None");
        else f.tuple("Some").entry([&] { f.write(*m.two_sided ? "true" : "false"); }).finish();
    });
    s.finish();
}

} // namespace

// Auto stands for the whole margin, a relative length is copied to all four sides with the flag
// unset, and a dictionary sets sides one by one.
HintedResult<Smart<PageMargin>> cast_margin(Value value) {
    if (value.is(ValueKind::Auto)) return Smart<PageMargin>::auto_();
    if (margin_castable_rel(value)) {
        return Smart<PageMargin>::custom(PageMargin{Sides<Smart<Rel>>::splat(TRY(cast_smart_rel(std::move(value)))), {}});
    }
    if (value.is(ValueKind::Dict)) {
        // The value was passed by value, so its dictionary can be moved out and emptied key by
        // key.
        Dict dict = std::move(value.dict_mut());
        return Smart<PageMargin>::custom(TRY(margin_from_dict<Smart<Rel>>(dict, cast_smart_rel)));
    }
    // None of the branches above has moved the value when control gets here, so the error can
    // still describe what was given.
    return err(cast_info_error(cast_info_union({CastInfo::of_kind(ValueKind::Relative), CastInfo::of_kind(ValueKind::Auto),
                                                CastInfo::of_kind(ValueKind::Dict)}),
                               value));
}

// Works like `cast_margin` but without auto, neither for the whole bleed nor for one side.
HintedResult<PageBleed> cast_bleed(Value value) {
    if (margin_castable_rel(value)) return PageBleed{Sides<Rel>::splat(TRY(margin_cast_rel(std::move(value)))), {}};
    if (value.is(ValueKind::Dict)) {
        Dict dict = std::move(value.dict_mut());
        return margin_from_dict<Rel>(dict, margin_cast_rel);
    }
    return err(cast_info_error(
        cast_info_union({CastInfo::of_kind(ValueKind::Relative), CastInfo::of_kind(ValueKind::Dict)}), value));
}

// Fills the unset sides of the inner margin from the outer one. Inner left 1pt over outer left 3pt
// and top 2pt gives left 1pt and top 2pt. An inner auto covers the outer margin entirely, and an
// outer auto has no sides to give, so in both cases the inner margin is returned as it is.
Smart<PageMargin> margin_fold(Smart<PageMargin> inner, const Smart<PageMargin>& outer) {
    if (inner.is_auto() || outer.is_auto()) return inner;
    PageMargin in = std::move(inner).take();
    const PageMargin& out = outer.get();
    // A side explicitly set to auto is not empty and therefore keeps its auto.
    const auto side = [](std::optional<Smart<Rel>>& a, const std::optional<Smart<Rel>>& b) {
        if (!a) a = b;
    };
    side(in.sides.left, out.sides.left);
    side(in.sides.top, out.sides.top);
    side(in.sides.right, out.sides.right);
    side(in.sides.bottom, out.sides.bottom);
    // The inner flag wins, also when unset.
    return Smart<PageMargin>::custom(std::move(in));
}

Value margin_into_value(const Smart<PageMargin>& margin) {
    if (margin.is_auto()) return Value::auto_();
    return margin_sides_into_value(margin.get());
}

Value bleed_into_value(const PageBleed& bleed) { return margin_sides_into_value(bleed); }

void property_debug(DebugFormatter& f, const Smart<PageMargin>& v) {
    if (v.is_auto()) {
        f.write("Auto");
        return;
    }
    f.tuple("Custom").entry([&] { margin_debug(v.get(), f); }).finish();
}
// The first word tells an auto margin from a custom one. The bleed overload has no such word, as a
// bleed has no auto form.
void property_hash(Sip13Hasher128& h, const Smart<PageMargin>& v) {
    h.write_u64(v.is_custom() ? 1 : 0);
    if (v.is_custom()) margin_words(v.get(), h);
}
void property_debug(DebugFormatter& f, const PageBleed& v) { margin_debug(v, f); }
void property_hash(Sip13Hasher128& h, const PageBleed& v) { margin_words(v, h); }

} // namespace glyve
