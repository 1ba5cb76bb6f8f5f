/*
 * Combines, compares, converts, resolves, prints and hashes the strokes set on the sides of grid
 * cells. A side has three states that the code keeps apart throughout: unset, set to no stroke (a
 * null reference), and set to a shared stroke record. Folding lets the inner value win and fills
 * its gaps from the outer one; resolving then turns font-relative lengths into absolute ones,
 * giving the AbsStroke variants. Templates hold the logic common to both variants, and the
 * functions after the unnamed namespace instantiate them. Debug output and hashing of resolved
 * strokes go back through the Length form, so both variants share one printer and one hash
 * routine.
 */
#include "glyve-library/src/layout/grid/stroke_sides.hpp"

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/layout/fold.hpp"
#include "glyve-library/src/layout/font_size.hpp"

namespace glyve {

namespace {

// Whether folding `inner` onto `outer` gives `inner` again: every part the
// inner stroke leaves auto is auto outside too. The table's default stroke
// is all auto, so most folds end here, without a new record.
template <class S>
bool fold_adds_nothing(const S& inner, const S& outer) {
    // Only presence matters, not values, because a part set inside wins anyway. With inner
    // {thickness} and outer {thickness, paint} the paint test fails and a real fold follows. A
    // stroke part left out of this test could be lost through the early return in the fold.
    return (inner.paint || !outer.paint) && (inner.thickness || !outer.thickness) && (inner.cap || !outer.cap) &&
           (inner.join || !outer.join) && (inner.dash || !outer.dash) && (inner.miter_limit || !outer.miter_limit);
}

// The outer stroke's content for a fold: taken over when the fold owns the
// reference, read in place when it borrows it.
template <class S>
S outer_content(OptSharedStroke<S>&& outer) {
    return take_stroke(std::move(outer));
}
template <class S>
const S& outer_content(const OptSharedStroke<S>& outer) {
    // The result points into the outer record, so the caller's reference has to outlive its use.
    return outer->stroke;
}

template <class S, class Outer>
OptSharedStroke<S> fold_opt_stroke_of(OptSharedStroke<S> inner, Outer&& outer) {
    // A null inner is an explicit "no stroke" and stays null whatever the outer holds; a null
    // outer has nothing to contribute.
    if (!inner || !outer) return inner;
    // Returning the existing reference keeps the record shared. Past this check the two are
    // different records, so taking over the inner content cannot disturb the outer one.
    if (inner == outer || fold_adds_nothing(inner->stroke, outer->stroke)) return inner;
    S folded = fold_stroke_parts(take_stroke(std::move(inner)), outer_content<S>(std::forward<Outer>(outer)));
    return share_stroke(std::move(folded));
}

template <class S, class Outer>
void fold_side_into(std::optional<OptSharedStroke<S>>& inner, Outer&& outer) {
    // An unset outer side leaves the inner one as it is, whether set or not.
    if (!outer) return;
    // An unset inner side takes the outer one whole, including an explicit "no stroke". This
    // differs from a null inner, which blocks the outer stroke.
    if (!inner) {
        inner = std::forward<Outer>(outer);
        return;
    }
    *inner = fold_opt_stroke_of<S>(std::move(*inner), *std::forward<Outer>(outer));
}

template <class S, class Outer>
void fold_sides_into(Sides<OptSharedStroke<S>>& inner, Outer&& outer) {
    // Each forward gives up just the one member named after it, so the remaining sides of an owned
    // outer are still intact for the next lines.
    fold_side_into<S>(inner.left, std::forward<Outer>(outer).left);
    fold_side_into<S>(inner.top, std::forward<Outer>(outer).top);
    fold_side_into<S>(inner.right, std::forward<Outer>(outer).right);
    fold_side_into<S>(inner.bottom, std::forward<Outer>(outer).bottom);
}

template <class S>
bool side_eq(const std::optional<OptSharedStroke<S>>& a, const std::optional<OptSharedStroke<S>>& b) {
    // Unset and set to no stroke compare unequal here, since they fold differently.
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    const OptSharedStroke<S>& x = *a;
    const OptSharedStroke<S>& y = *b;
    if (!x || !y) return !x && !y;
    // Sides sharing one record are equal without comparing contents.
    return x == y || x->stroke == y->stroke;
}

template <class S>
bool sides_eq(const Sides<OptSharedStroke<S>>& a, const Sides<OptSharedStroke<S>>& b) {
    return side_eq(a.left, b.left) && side_eq(a.top, b.top) && side_eq(a.right, b.right) &&
           side_eq(a.bottom, b.bottom);
}

template <class S>
bool sides_uniform(const Sides<OptSharedStroke<S>>& s) {
    // Three neighbouring comparisons cover all four sides, as equality carries over. Four unset
    // sides also count as uniform.
    return side_eq(s.left, s.top) && side_eq(s.top, s.right) && side_eq(s.right, s.bottom);
}

// A zero em part makes the length independent of the font size.
Length abs_length(Abs abs) { return Length{abs, Em::zero()}; }

// Prints both levels of the option: "None" for unset, "Some(None)" for no stroke, and
// "Some(Some(...))" around a stroke.
template <class S, class W>
void debug_side(const std::optional<OptSharedStroke<S>>& side, DebugFormatter& f, W&& write) {
    if (!side) {
        f.write("None");
        return;
    }
    f.tuple("Some").entry([&] {
        if (!*side) {
            f.write("None");
            return;
        }
        f.tuple("Some").entry([&] { write((*side)->stroke); }).finish();
    }).finish();
}

template <class S, class W>
void debug_sides(const Sides<OptSharedStroke<S>>& s, DebugFormatter& f, W&& write) {
    if (sides_uniform(s)) {
        f.tuple("Sides::splat").entry([&] { debug_side(s.left, f, write); }).finish();
        return;
    }
    auto st = f.struct_("Sides");
    st.field("left", [&] { debug_side(s.left, f, write); });
    st.field("top", [&] { debug_side(s.top, f, write); });
    st.field("right", [&] { debug_side(s.right, f, write); });
    st.field("bottom", [&] { debug_side(s.bottom, f, write); });
    st.finish();
}

// Writes the sides in a fixed order with presence words ahead of any content: 0 for unset, 1 0 for
// no stroke, 1 1 and then the stroke otherwise. The tags keep a stroke on the left from hashing
// like the same stroke on top.
template <class S, class W>
void hash_sides(const Sides<OptSharedStroke<S>>& s, Sip13Hasher128& h, W&& write) {
    for (const std::optional<OptSharedStroke<S>>* side : {&s.left, &s.top, &s.right, &s.bottom}) {
        h.write_u64(*side ? 1 : 0);
        if (!*side) continue;
        h.write_u64(**side ? 1 : 0);
        if (**side) write((**side)->stroke);
    }
}

} // namespace

OptSharedStroke<Stroke> fold_opt_stroke(OptSharedStroke<Stroke> inner, OptSharedStroke<Stroke> outer) {
    return fold_opt_stroke_of<Stroke>(std::move(inner), std::move(outer));
}

OptSharedStroke<AbsStroke> fold_opt_stroke(OptSharedStroke<AbsStroke> inner, OptSharedStroke<AbsStroke> outer) {
    return fold_opt_stroke_of<AbsStroke>(std::move(inner), std::move(outer));
}

StrokeSides fold_cell_stroke_sides(StrokeSides inner, StrokeSides outer) {
    fold_sides_into<Stroke>(inner, std::move(outer));
    return inner;
}

// The outer sides are only borrowed: an unset inner side copies the reference and shares the
// record, and a real fold reads the outer content in place.
void fold_cell_stroke_sides_in_place(StrokeSides& inner, const StrokeSides& outer) {
    fold_sides_into<Stroke>(inner, outer);
}

AbsStrokeSide fold_resolved_stroke_side(AbsStrokeSide inner, AbsStrokeSide outer) {
    fold_side_into<AbsStroke>(inner, std::move(outer));
    return inner;
}

bool stroke_sides_eq(const StrokeSides& a, const StrokeSides& b) { return sides_eq(a, b); }
bool stroke_sides_eq(const AbsStrokeSides& a, const AbsStrokeSides& b) { return sides_eq(a, b); }
bool stroke_sides_are_uniform(const StrokeSides& sides) { return sides_uniform(sides); }

bool opt_stroke_eq(const OptSharedStroke<Stroke>& a, const OptSharedStroke<Stroke>& b) {
    return side_eq(StrokeSide(a), StrokeSide(b));
}

Value opt_stroke_into_value(OptSharedStroke<Stroke> stroke) {
    if (!stroke) return Value::none();
    return stroke_into_value(take_stroke(std::move(stroke)));
}

Value stroke_sides_into_value(StrokeSides sides) {
    // With the left side set, uniformity means all four are set, so a single value can stand for
    // them. Four unset sides fail the first test and end as an empty dictionary.
    if (sides.left && stroke_sides_are_uniform(sides)) {
        OptSharedStroke<Stroke> left = std::move(*sides.left);
        // Drops the other three sides' references, which may point to the same record, so that
        // `left` can be its last holder when the content is taken.
        sides = StrokeSides{};
        return opt_stroke_into_value(std::move(left));
    }
    Dict out;
    const std::pair<std::string_view, StrokeSide*> entries[] = {
        {"left", &sides.left}, {"top", &sides.top}, {"right", &sides.right}, {"bottom", &sides.bottom}};
    for (const auto& [key, side] : entries) {
        // Unset sides get no key, while a side set to no stroke is entered as none.
        if (!*side) continue;
        // Release the side first, so that the last holder of a stroke takes
        // its content over.
        OptSharedStroke<Stroke> stroke = std::move(**side);
        side->reset();
        dict_map_insert(out.make_mut(), Str(key), opt_stroke_into_value(std::move(stroke)));
    }
    return Value(std::move(out));
}

// Adds the absolute part to the em part at the current font size: 2pt + 0.5em with 10pt text gives
// 7pt.
Abs resolve_length_guarded(Length length, const StyleChain& styles) {
    // `resolve_em` reads no font size for 0 and turns a non-finite product
    // into 0; `Scalar` turns a NaN sum into 0.
    return Abs{length.abs.raw + resolve_em(styles, length.em).raw};
}

DashPatternT<Abs> dash_pattern_resolve(DashPattern pattern, const StyleChain& styles) {
    DashPatternT<Abs> out;
    out.array = std::move(pattern.array).convert<Abs>([&](const DashItem& item) {
        // A dot carries no length of its own, so it gets a zero placeholder and its length field
        // is not resolved.
        return DashItemT<Abs>{item.dot, item.dot ? Abs{} : resolve_length_guarded(item.length, styles)};
    });
    out.phase = resolve_length_guarded(pattern.phase, styles);
    return out;
}

OptSharedStroke<AbsStroke> resolve_shared_stroke(OptSharedStroke<Stroke> shared, const StyleChain& styles) {
    if (!shared) return nullptr;
    Stroke s = take_stroke(std::move(shared));
    AbsStroke out;
    out.paint = std::move(s.paint);
    // An auto thickness stays auto after resolving; no default is filled in here.
    if (s.thickness) out.thickness = resolve_length_guarded(*s.thickness, styles);
    out.cap = s.cap;
    out.join = s.join;
    // Dash has two levels as well: auto leaves `out.dash` unset, an explicit "no dash" becomes a
    // set but empty option, and a pattern is resolved. Merging the first two would let a later
    // fold replace an explicit "no dash".
    if (s.dash) {
        if (*s.dash) out.dash = std::optional<DashPatternT<Abs>>(dash_pattern_resolve(std::move(**s.dash), styles));
        else out.dash = std::optional<DashPatternT<Abs>>();
    }
    out.miter_limit = s.miter_limit;
    return share_stroke(std::move(out));
}

AbsStroke clone_stroke_abs(const AbsStroke& stroke) { return stroke; }

// Inverse direction of resolving, without styles: each absolute length gets a zero em part, and
// the auto and "no dash" states carry over unchanged.
Stroke stroke_abs_to_length(AbsStroke s) {
    Stroke out;
    out.paint = std::move(s.paint);
    if (s.thickness) out.thickness = abs_length(*s.thickness);
    out.cap = s.cap;
    out.join = s.join;
    if (s.dash) {
        if (!*s.dash) {
            out.dash = std::optional<DashPattern>();
        } else {
            DashPattern pattern;
            pattern.array = std::move((*s.dash)->array).convert<Length>([](const DashItemT<Abs>& item) {
                return DashItem{item.dot, item.dot ? Length{} : abs_length(item.length)};
            });
            pattern.phase = abs_length((*s.dash)->phase);
            out.dash = std::optional<DashPattern>(std::move(pattern));
        }
    }
    out.miter_limit = s.miter_limit;
    return out;
}

void debug_abs_stroke(const AbsStroke& stroke, DebugFormatter& f) {
    debug_stroke(stroke_abs_to_length(clone_stroke_abs(stroke)), f);
}

void debug_stroke_sides(const StrokeSides& sides, DebugFormatter& f) {
    debug_sides(sides, f, [&](const Stroke& s) { debug_stroke(s, f); });
}

void debug_stroke_sides(const AbsStrokeSides& sides, DebugFormatter& f) {
    debug_sides(sides, f, [&](const AbsStroke& s) { debug_abs_stroke(s, f); });
}

void stroke_sides_hash(const StrokeSides& sides, Sip13Hasher128& h) {
    hash_sides(sides, h, [&](const Stroke& s) { stroke_hash_words(s, h); });
}

// Going through the Length form makes resolved sides hash the same as unresolved ones with equal
// absolute lengths and no em part.
void stroke_sides_hash(const AbsStrokeSides& sides, Sip13Hasher128& h) {
    hash_sides(sides, h, [&](const AbsStroke& s) { stroke_hash_words(stroke_abs_to_length(clone_stroke_abs(s)), h); });
}

void property_debug(DebugFormatter& f, const StrokeSides& v) { debug_stroke_sides(v, f); }
void property_hash(Sip13Hasher128& h, const StrokeSides& v) { stroke_sides_hash(v, h); }

void property_debug(DebugFormatter& f, const OptSharedStroke<Stroke>& v) {
    if (!v) {
        f.write("None");
        return;
    }
    f.tuple("Some").entry([&] { debug_stroke(v->stroke, f); }).finish();
}
// The presence tag is one byte here, unlike the 64-bit tags used for sides; changing either width
// changes the resulting hashes.
void property_hash(Sip13Hasher128& h, const OptSharedStroke<Stroke>& v) {
    h.write_u8(v ? 1 : 0);
    if (v) stroke_hash_words(v->stroke, h);
}

} // namespace glyve
