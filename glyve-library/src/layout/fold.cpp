/*
 * Combines a nearer setting with a farther one for strokes and stroke records, and offers typed
 * reads of sides and corners through the style chain. The reads go through style_get_folded; for
 * stroke records the fold handles each side alone, and where both sides hold a real stroke it ends
 * in the part-by-part fold. The debug and hash overloads let these types be stored as style
 * properties.
 */
#include "glyve-library/src/layout/fold.hpp"

#include "glyve-library/src/foundations/debug.hpp"

namespace glyve {

// The outer stroke is a const lvalue here, so its parts are copied and it can be folded again for
// another reader.
Stroke style_fold_stroke(Stroke inner, const Stroke& outer) { return fold_stroke_parts(std::move(inner), outer); }

std::optional<SideStroke> style_fold_sides_stroke(std::optional<SideStroke> inner,
                                                  const std::optional<SideStroke>& outer) {
    // There are two levels of optional: the first says whether the side was named, the second
    // whether it is a stroke or none. An unnamed side takes over the other's state, an explicit
    // none included.
    if (!inner) return outer;
    if (!outer) return inner;
    // An inner none stays none; over an outer none the inner stroke is kept
    // as given.
    if (!*inner || !*outer) return inner;
    // Both levels are known to be filled on both sides here, so the double dereferences are valid.
    return SideStroke(style_fold_stroke(std::move(**inner), **outer));
}

Sides<SideStroke> Fold<Sides<SideStroke>>::fold(Sides<SideStroke> inner, const Sides<SideStroke>& outer) {
    Sides<SideStroke> out;
    // Only one member of inner is moved from per line, so the sides still to come are intact.
    out.left = style_fold_sides_stroke(std::move(inner.left), outer.left);
    out.top = style_fold_sides_stroke(std::move(inner.top), outer.top);
    out.right = style_fold_sides_stroke(std::move(inner.right), outer.right);
    out.bottom = style_fold_sides_stroke(std::move(inner.bottom), outer.bottom);
    return out;
}

Sides<Rel> style_get_folded_sides_rel(const StyleChain& chain, const Element& elem, uint8_t field_id,
                                      const Sides<Rel>& fallback) {
    return style_get_folded<Sides<Rel>>(chain, elem, field_id, fallback);
}

Corners<Rel> style_get_folded_corners_rel(const StyleChain& chain, const Element& elem, uint8_t field_id,
                                          const Corners<Rel>& fallback) {
    return style_get_folded<Corners<Rel>>(chain, elem, field_id, fallback);
}

Sides<SideStroke> style_get_folded_sides_stroke(const StyleChain& chain, const Element& elem, uint8_t field_id,
                                                Sides<SideStroke> fallback) {
    return style_get_folded<Sides<SideStroke>>(chain, elem, field_id, fallback);
}

void property_debug(DebugFormatter& f, const Sides<Rel>& v) { debug_sides_rel(v, f); }
void property_hash(Sip13Hasher128& h, const Sides<Rel>& v) { sides_rel_hash(v, h); }
void property_debug(DebugFormatter& f, const Corners<Rel>& v) { debug_corners_rel(v, f); }
void property_hash(Sip13Hasher128& h, const Corners<Rel>& v) { corners_rel_hash(v, h); }
void property_debug(DebugFormatter& f, const Sides<SideStroke>& v) { debug_sides_stroke(v, f); }
void property_hash(Sip13Hasher128& h, const Sides<SideStroke>& v) { sides_stroke_hash(v, h); }

void property_debug(DebugFormatter& f, const std::optional<Paint>& v) {
    if (!v) {
        f.write("None");
        return;
    }
    f.tuple("Some").entry([&] { debug_paint(*v, f); }).finish();
}
void property_hash(Sip13Hasher128& h, const std::optional<Paint>& v) {
    // The word is written even for an absent paint, which keeps none distinct from a custom paint
    // and from auto in hashes built on this one.
    h.write_u64(v ? 1 : 0);
    if (v) paint_hash_dyn(*v, h);
}

} // namespace glyve
