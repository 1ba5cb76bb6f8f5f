#pragma once
// The fragments math layout collects: a glyph run from the math font
// (`GlyphFragment`, fragment/glyph.hpp), a laid-out frame with its math
// metrics (`FrameFragment`), a space that has only a width, and an
// introspection tag. A fragment's ascent is a glyph's baseline (its height
// without one), a frame's baseline (its height without one), 0 for the
// others; its descent is its height minus the ascent.

#include <variant>

#include "glyve-layout/src/math/fragment/glyph.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/math/equation_elem.hpp"
#include "glyve-syntax/src/math_class.hpp"

namespace glyve {

struct FrameFragment {
    Frame frame;
    Abs font_size; // the text size where the fragment was made
    Abs base_ascent;
    Abs base_descent;
    Abs italics_correction;
    AccentAttach accent_attach;
    bool text_like = false;
    MathSize math_size = MathSize::Text;
    MathClass math_class = MathClass::Normal;
};

struct SpaceFragment {
    Abs width;
};

struct TagFragment {
    Tag tag;
};

using MathFragment = std::variant<GlyphFragment, FrameFragment, SpaceFragment, TagFragment>;

inline Abs fragment_width(const MathFragment& f) noexcept {
    if (const auto* g = std::get_if<GlyphFragment>(&f)) return g->size.width;
    if (const auto* fr = std::get_if<FrameFragment>(&f)) return fr->frame.size.width;
    if (const auto* s = std::get_if<SpaceFragment>(&f)) return s->width;
    return Abs::zero();
}
inline Abs fragment_height(const MathFragment& f) noexcept {
    if (const auto* g = std::get_if<GlyphFragment>(&f)) return g->size.height;
    if (const auto* fr = std::get_if<FrameFragment>(&f)) return fr->frame.size.height;
    return Abs::zero();
}
inline Abs fragment_ascent(const MathFragment& f) noexcept {
    if (const auto* g = std::get_if<GlyphFragment>(&f)) return g->ascent();
    if (const auto* fr = std::get_if<FrameFragment>(&f)) {
        return fr->frame.baseline ? *fr->frame.baseline : fr->frame.size.height;
    }
    return Abs::zero();
}
inline Abs fragment_descent(const MathFragment& f) noexcept {
    return Abs::from_raw(fragment_height(f).to_raw() - fragment_ascent(f).to_raw());
}

} // namespace glyve
