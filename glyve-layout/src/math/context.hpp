#pragma once
// `MathContext`: the state of one equation's layout. The engine, the region
// the equation is laid out in, the stack of math fonts (the last is the
// current one; never empty while items are laid out) and the fragments
// built so far, which every item layouter appends to.

#include <vector>

#include "glyve-layout/src/math/fragment.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve-library/src/text/font.hpp"

namespace glyve {

struct Engine;

struct MathContext {
    Engine& engine;
    LayoutRegion region;
    std::vector<Font> fonts;
    std::vector<MathFragment> fragments;

    const Font& font() const noexcept { return fonts.back(); }
};

} // namespace glyve
