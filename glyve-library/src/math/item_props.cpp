/*
 * Reads size and crampedness from the style chain, while span and class come straight from the
 * caller.
 */
#include "glyve-library/src/math/item_props.hpp"

namespace glyve {

MathItemProps math_size_cramped_in(const StyleChain& styles, uint8_t math_class, Span span) {
    MathItemProps props;
    props.span = span;
    props.math_class = math_class;
    props.size = equation_size_in(styles);
    props.cramped = equation_cramped_in(styles);
    return props;
}

} // namespace glyve
