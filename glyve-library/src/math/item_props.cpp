#include "glyve-library/src/math/item_props.hpp"

namespace glyve {

MathItemProps math_size_cramped_in(const StyleChain& styles, uint8_t math_class, Span span) {
    MathItemProps props;
    props.span = span;
    props.math_class = math_class;
    props.size = style_get(styles, EquationElem::kElement, kEquationSizeField, MathSize::Text);
    props.cramped = style_get(styles, EquationElem::kElement, kEquationCrampedField, false);
    return props;
}

} // namespace glyve
