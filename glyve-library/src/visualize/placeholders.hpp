#pragma once
// Placeholder descriptors of the image element, for the table of built-in
// show rules until its own work grows it in place
// (glyve-library/src/foundations/placeholder_elem.hpp). The shape elements
// that have landed are included from their own headers.

#include "glyve-library/src/foundations/placeholder_elem.hpp"
#include "glyve-library/src/visualize/curve_elem.hpp"
#include "glyve-library/src/visualize/line.hpp"
#include "glyve-library/src/visualize/polygon.hpp"
#include "glyve-library/src/visualize/shape.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DECL(ImageElem)

} // namespace glyve
