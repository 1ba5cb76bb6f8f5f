#pragma once
// Folding of per-side, per-corner and stroke settings across set rules: an
// inner setting wins only for what it names, so a rule that gives the left
// inset keeps an outer rule's top inset, and a rule that gives a stroke's
// colour keeps an outer rule's thickness.
//
// Sides and corners fold part by part (a part set on one side only is taken
// from there). A set relative length is taken whole. An explicit none on a
// side's stroke is never filled in from outside, and an inner stroke over an
// outer none keeps its unset parts unset: none means "no stroke", not "an
// empty stroke to complete". Two strokes fold part by part.
//
// Readers walk the chain innermost first (`style_get_folded`), fold every
// match under the ones before it and finally onto the caller's default. An
// element holding its own value folds it, as the innermost, onto the read.
// Relative lengths fold by copying; strokes clone dash arrays and share
// paints, so reads of sides and corners of lengths never allocate.

#include <optional>
#include <utility>

#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/layout/sides.hpp"

namespace glyve {

// Part by part, in the order paint, thickness, cap, join, dash, miter limit:
// the inner part when set, else the outer. An explicit no-dash (solid) is a
// set part; nothing is merged inside a part. Serves every stroke type with
// these six parts (strokes as set and with resolved lengths); the outer
// stroke is moved from when given as an rvalue.
template <class S, class O>
S fold_stroke_parts(S inner, O&& outer) {
    const auto part = [](auto& in, auto&& out) { return in ? std::move(in) : std::forward<decltype(out)>(out); };
    S folded;
    folded.paint = part(inner.paint, std::forward<O>(outer).paint);
    folded.thickness = part(inner.thickness, std::forward<O>(outer).thickness);
    folded.cap = part(inner.cap, std::forward<O>(outer).cap);
    folded.join = part(inner.join, std::forward<O>(outer).join);
    folded.dash = part(inner.dash, std::forward<O>(outer).dash);
    folded.miter_limit = part(inner.miter_limit, std::forward<O>(outer).miter_limit);
    return folded;
}

Stroke style_fold_stroke(Stroke inner, const Stroke& outer);
// One side of a stroke record (unset, none or a stroke).
std::optional<SideStroke> style_fold_sides_stroke(std::optional<SideStroke> inner,
                                                  const std::optional<SideStroke>& outer);

template <>
struct Fold<Sides<Rel>> {
    static Sides<Rel> fold(Sides<Rel> inner, const Sides<Rel>& outer) noexcept {
        return Sides<Rel>{inner.left ? inner.left : outer.left, inner.top ? inner.top : outer.top,
                          inner.right ? inner.right : outer.right, inner.bottom ? inner.bottom : outer.bottom};
    }
};

template <>
struct Fold<Corners<Rel>> {
    static Corners<Rel> fold(Corners<Rel> inner, const Corners<Rel>& outer) noexcept {
        return Corners<Rel>{inner.top_left ? inner.top_left : outer.top_left,
                            inner.top_right ? inner.top_right : outer.top_right,
                            inner.bottom_right ? inner.bottom_right : outer.bottom_right,
                            inner.bottom_left ? inner.bottom_left : outer.bottom_left};
    }
};

template <>
struct Fold<Sides<SideStroke>> {
    // Sides in the order left, top, right, bottom.
    static Sides<SideStroke> fold(Sides<SideStroke> inner, const Sides<SideStroke>& outer);
};

Sides<Rel> style_get_folded_sides_rel(const StyleChain& chain, const Element& elem, uint8_t field_id,
                                      const Sides<Rel>& fallback);
Corners<Rel> style_get_folded_corners_rel(const StyleChain& chain, const Element& elem, uint8_t field_id,
                                          const Corners<Rel>& fallback);
// The default is consumed.
Sides<SideStroke> style_get_folded_sides_stroke(const StyleChain& chain, const Element& elem, uint8_t field_id,
                                                Sides<SideStroke> fallback);

// How the per-side, per-corner and paint values are written in property
// Debug forms and hashes (after the type identity).
void property_debug(DebugFormatter& f, const Sides<Rel>& v);
void property_hash(Sip13Hasher128& h, const Sides<Rel>& v);
void property_debug(DebugFormatter& f, const Corners<Rel>& v);
void property_hash(Sip13Hasher128& h, const Corners<Rel>& v);
void property_debug(DebugFormatter& f, const Sides<SideStroke>& v);
void property_hash(Sip13Hasher128& h, const Sides<SideStroke>& v);
// Presence, then the paint's hash.
void property_debug(DebugFormatter& f, const std::optional<Paint>& v);
void property_hash(Sip13Hasher128& h, const std::optional<Paint>& v);

} // namespace glyve
