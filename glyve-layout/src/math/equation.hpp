#pragma once
// Equation layout: an inline equation as inline pieces for the paragraph
// (frames split after binary operators and relations, weak spaces as the
// break opportunities) and a block equation as one frame per region, its
// rows broken over the regions, each part with the equation's number.
//
// Both choose the math font of the chain (warning when it has no math
// table), put the font's script scale-downs on top of the chain, resolve
// the body into the math IR and lay it out item by item. The IR is the
// layout's own: stretch targets are written into it.

#include <vector>

#include "glyve-layout/src/math/context.hpp"
#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/regions.hpp"

namespace glyve {

struct Engine;
struct Locator;

// `EquationElem::block`: the element's own, else the chain's, else false.
bool equation_block_in(const Content& equation, const StyleChain& styles);

// The `InlineElem` callback of an inline equation (`EquationElem::block`
// false). The captured content is the equation.
SourceResult<std::vector<InlinePiece>> layout_equation_inline(const Content& equation, Engine& engine,
                                                              Locator& locator, const StyleChain& styles,
                                                              Size region);
// The multi-region callback of a block equation (`EquationElem::block`
// true).
SourceResult<Fragment> layout_equation_block(const Content& equation, Engine& engine, Locator& locator,
                                             const StyleChain& styles, const Regions& regions);

// The fragments of an equation split into inline pieces, each frame fitted
// to the line (see equation.cpp). `font` is the math font.
std::vector<InlinePiece> split_equation_fragments(MathRun fragments, const Font& font, const StyleChain& styles);
// The builder's rows distributed over the regions; one part when nothing
// breaks.
std::vector<MathFrameBuilder> equation_parts(MathFrameBuilder builder, const Regions& regions, bool breakable);

// Where a block equation's number goes and how the equation is aligned.
struct EquationNumberPlacement {
    bool number_left = false;
    VAlignment vertical = VAlignment::Horizon;
    ResolvedAlignment align = ResolvedAlignment::Center; // the equation's, physical
    Abs full_width;                                      // number width + 0.5em
    Abs region_width;
};
// The placement read from the element and the chain; `number_width` the
// laid-out number's width.
EquationNumberPlacement equation_number_placement(const Content& equation, const StyleChain& styles,
                                                  Abs number_width, Abs region_width);
// One part finished with the number beside it.
Frame number_equation_part(MathFrameBuilder part, const Frame& number, const EquationNumberPlacement& placement);
// Every part finished, numbered when it has rows or is the only one.
Fragment number_equation_parts(std::vector<MathFrameBuilder> parts, const Frame& number,
                               const EquationNumberPlacement& placement);

} // namespace glyve
