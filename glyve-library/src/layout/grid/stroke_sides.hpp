#pragma once
// Shared strokes and the per-side stroke settings of tables, grids, their
// cells and their lines: folding an inner setting onto an outer one,
// comparing and showing them as values, and making their lengths absolute.
//
// A stroke here is always shared (`StrokeBox` behind an `IntrusivePtr`), so
// that one set-rule stroke spread over four sides and many cells is one
// record. Operations that consume a stroke and need its content take it
// over when they hold the only reference and copy it otherwise, so a fold
// over a freshly cast stroke never copies a dash array.
//
// Folding: an inner part that is set wins whole (an explicit no-dash is
// set); an inner none wins over an outer stroke; an outer none leaves the
// inner stroke as it is, its auto parts still auto; an unspecified side takes
// the other setting's side.

#include <optional>
#include <utility>

#include "glyve-library/src/foundations/stroke.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/layout/sides.hpp"
#include "glyve-utils/src/counted.hpp"

namespace glyve {

// A stroke whose thickness, dash lengths and dash phase are absolute. Line
// width entries of a dash stay line-width entries: they take the thickness
// only when the stroke is completed for drawing.
struct AbsStroke {
    std::optional<Paint> paint;
    std::optional<Abs> thickness;
    std::optional<LineCap> cap;
    std::optional<LineJoin> join;
    std::optional<std::optional<DashPatternT<Abs>>> dash;
    std::optional<Scalar> miter_limit;
    friend bool operator==(const AbsStroke&, const AbsStroke&) = default;
};

// The counted record of a shared stroke.
template <class S>
struct StrokeBox final : Counted {
    explicit StrokeBox(S s) noexcept : stroke(std::move(s)) {}
    StrokeBox(const StrokeBox& o) : Counted(o), stroke(o.stroke) {}
    S stroke;
};

template <class S>
using SharedStroke = IntrusivePtr<const StrokeBox<S>>;
// Null is none: no line.
template <class S>
using OptSharedStroke = IntrusivePtr<const StrokeBox<S>>;

template <class S>
SharedStroke<S> share_stroke(S stroke) {
    return SharedStroke<S>::adopt(new StrokeBox<S>(std::move(stroke)));
}

// The content, moved out when this is the only reference, else copied; the
// reference is released either way.
template <class S>
S take_stroke(SharedStroke<S> shared) {
    if (shared.is_unique()) return std::move(const_cast<StrokeBox<S>&>(*shared).stroke);
    return S(shared->stroke);
}

// Per side (left, top, right, bottom): nullopt is unspecified, a null
// pointer none, else a shared stroke.
using StrokeSides = Sides<OptSharedStroke<Stroke>>;
using AbsStrokeSides = Sides<OptSharedStroke<AbsStroke>>;
using StrokeSide = std::optional<OptSharedStroke<Stroke>>;
using AbsStrokeSide = std::optional<OptSharedStroke<AbsStroke>>;

OptSharedStroke<Stroke> fold_opt_stroke(OptSharedStroke<Stroke> inner, OptSharedStroke<Stroke> outer);
OptSharedStroke<AbsStroke> fold_opt_stroke(OptSharedStroke<AbsStroke> inner, OptSharedStroke<AbsStroke> outer);
StrokeSides fold_cell_stroke_sides(StrokeSides inner, StrokeSides outer);
// The same with the outer setting borrowed, as chain reads hold it: its
// strokes are referenced or read, never taken.
void fold_cell_stroke_sides_in_place(StrokeSides& inner, const StrokeSides& outer);
AbsStrokeSide fold_resolved_stroke_side(AbsStrokeSide inner, AbsStrokeSide outer);

// The folds of the chain reads of cells and lines (`style_get_folded`).
template <>
struct Fold<StrokeSides> {
    static StrokeSides fold(StrokeSides inner, const StrokeSides& outer) {
        fold_cell_stroke_sides_in_place(inner, outer);
        return inner;
    }
};
template <>
struct Fold<OptSharedStroke<Stroke>> {
    static OptSharedStroke<Stroke> fold(OptSharedStroke<Stroke> inner, const OptSharedStroke<Stroke>& outer) {
        return fold_opt_stroke(std::move(inner), outer);
    }
};

// Left, top, right, bottom, stopping at the first difference: both
// unspecified, both none, or the same record or equal parts.
bool stroke_sides_eq(const StrokeSides& a, const StrokeSides& b);
bool stroke_sides_eq(const AbsStrokeSides& a, const AbsStrokeSides& b);
// Left equals top, top right, right bottom, as `stroke_sides_eq` compares.
bool stroke_sides_are_uniform(const StrokeSides& sides);
bool opt_stroke_eq(const OptSharedStroke<Stroke>& a, const OptSharedStroke<Stroke>& b);

// One value when uniform and the left side is specified; else a dictionary
// of the specified sides in side order (empty when none is).
Value stroke_sides_into_value(StrokeSides sides);
// `none` or a stroke value.
Value opt_stroke_into_value(OptSharedStroke<Stroke> stroke);

// abs + em × the font size in effect: an em part of exactly 0 reads no font
// size; a non-finite product counts as 0, and so does a NaN sum.
Abs resolve_length_guarded(Length length, const StyleChain& styles);
OptSharedStroke<AbsStroke> resolve_shared_stroke(OptSharedStroke<Stroke> stroke, const StyleChain& styles);
// The entries are resolved in the pattern's own block, which the result keeps.
DashPatternT<Abs> dash_pattern_resolve(DashPattern pattern, const StyleChain& styles);
// Paint data shared, the dash array copied.
AbsStroke clone_stroke_abs(const AbsStroke& stroke);
// Every length with its absolute part and an em part of 0; the dash
// entries stay in their block.
Stroke stroke_abs_to_length(AbsStroke stroke);

// Debug forms: a side "None" when unspecified, else "Some(..)" of "None" or
// "Some(Stroke { .. })"; "Sides::splat(..)" when all four are equal.
void debug_stroke_sides(const StrokeSides& sides, DebugFormatter& f);
void debug_stroke_sides(const AbsStrokeSides& sides, DebugFormatter& f);
void debug_abs_stroke(const AbsStroke& stroke, DebugFormatter& f);
// Per side: presence, then 0 for none or 1 and the stroke's words.
void stroke_sides_hash(const StrokeSides& sides, Sip13Hasher128& h);
void stroke_sides_hash(const AbsStrokeSides& sides, Sip13Hasher128& h);
// As style properties of cells and lines: "None" or "Some(Stroke { .. })"
// for one stroke; 0 for none, else 1 and the stroke's words.
void property_debug(DebugFormatter& f, const StrokeSides& v);
void property_hash(Sip13Hasher128& h, const StrokeSides& v);
void property_debug(DebugFormatter& f, const OptSharedStroke<Stroke>& v);
void property_hash(Sip13Hasher128& h, const OptSharedStroke<Stroke>& v);

} // namespace glyve
