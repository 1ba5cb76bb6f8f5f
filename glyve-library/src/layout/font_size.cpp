#include "glyve-library/src/layout/font_size.hpp"

#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"

namespace glyve {

// FIXME(math-size): the factor reads the equation element's math size
// (field 6) and script-scale pair (field 11), which arrive with the math
// elements; until then no style chain can hold them and every level is 1.
double math_size_factor(const StyleChain&) { return 1.0; }

Abs resolve_text_size(const StyleChain& styles) {
    const Abs size = style_get_text_size(styles);
    return Abs{size.raw * Scalar(math_size_factor(styles))};
}

} // namespace glyve
