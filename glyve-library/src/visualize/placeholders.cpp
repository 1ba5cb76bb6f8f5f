/*
 * Supplies the definition behind the image element's placeholder, named "image".
 */
#include "glyve-library/src/visualize/placeholders.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DEF(ImageElem, "image")

} // namespace glyve
