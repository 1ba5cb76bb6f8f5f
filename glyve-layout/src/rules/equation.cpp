// The equation rule: a display equation becomes a breakable block whose
// body is the block layouter of math, an equation in text an inline
// element with the inline layouter.

#include "glyve-layout/src/math/equation.hpp"
#include "glyve-layout/src/rules/blocks.hpp"
#include "glyve-layout/src/rules/rules.hpp"

namespace glyve {

SourceResult<Content> equation_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    if (equation_block_in(elem, styles)) return callback_block(elem, &layout_equation_block, Span::detached());
    return inline_new(InlineCallback{elem, &layout_equation_inline}, Span::detached());
}

} // namespace glyve
