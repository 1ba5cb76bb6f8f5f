// The rules of images, shapes and equations. None lays anything out.
// Images and shapes become unbreakable single-region callback blocks;
// images and the four shapes with a width and a height also give the block
// their size (own value, else the innermost set rule on the element, else
// auto), so that the block layouter sizes the region the callback gets and
// the flow shares out a fractional height. Line, polygon and curve leave
// the block's size to the block's own set rules. A display equation becomes
// a breakable callback block whose body is the block layouter of math, an
// equation in text an inline element with the inline layouter. Every
// result has a detached span, which realization replaces by the shown
// element's.

#include "glyve-layout/src/image/image.hpp"
#include "glyve-layout/src/math/equation.hpp"
#include "glyve-layout/src/rules/blocks.hpp"
#include "glyve-layout/src/rules/rules.hpp"
#include "glyve-layout/src/shapes/curve.hpp"
#include "glyve-layout/src/shapes/shape.hpp"
#include "glyve-library/src/visualize/image/image_elem.hpp"
#include "glyve-library/src/visualize/shape.hpp"

namespace glyve {

namespace {

// `width_field` is the element's width index; its height follows it.
template <class E>
SourceResult<Content> sized_callback_block(const Content& elem, const StyleChain& styles, BlockSingleFn layouter,
                                           uint8_t width_field) {
    const typename E::Fields& own = content_fields<E>(elem);
    Content block = callback_block(elem, layouter, Span::detached());
    BlockElem::Fields& f = content_fields_mut<BlockElem>(block);
    f.width = own.width ? *own.width : style_get<Smart<Rel>>(styles, E::kElement, width_field, Smart<Rel>::auto_());
    f.height = own.height ? *own.height : style_get<Sizing>(styles, E::kElement, width_field + 1, Sizing::auto_());
    return block;
}

} // namespace

SourceResult<Content> image_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    return sized_callback_block<ImageElem>(elem, styles, &layout_image, 2);
}

SourceResult<Content> rect_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    return sized_callback_block<RectElem>(elem, styles, &layout_rect, 0);
}

// A square's side length (a circle's radius) was stored as its width and
// height when it was made.
SourceResult<Content> square_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    return sized_callback_block<SquareElem>(elem, styles, &layout_square, 1);
}

SourceResult<Content> ellipse_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    return sized_callback_block<EllipseElem>(elem, styles, &layout_ellipse, 0);
}

SourceResult<Content> circle_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    return sized_callback_block<CircleElem>(elem, styles, &layout_circle, 1);
}

SourceResult<Content> line_rule_paged(const Content& elem, Engine&, StyleChain) {
    return callback_block(elem, &layout_line_elem, Span::detached());
}

SourceResult<Content> polygon_rule_paged(const Content& elem, Engine&, StyleChain) {
    return callback_block(elem, &layout_polygon, Span::detached());
}

SourceResult<Content> curve_rule_paged(const Content& elem, Engine&, StyleChain) {
    return callback_block(elem, &layout_curve, Span::detached());
}

SourceResult<Content> equation_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    if (equation_block_in(elem, styles)) return callback_block(elem, &layout_equation_block, Span::detached());
    return inline_new(InlineCallback{elem, &layout_equation_inline}, Span::detached());
}

} // namespace glyve
