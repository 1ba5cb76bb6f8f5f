#pragma once
// The divider element ("divider", "Divider"): a thematic break between
// sections, by default a line across the full width with 2em of space on
// either side. It has no fields and takes no arguments; its look is its
// show-set styles alone, so `show divider: set line(...)` restyles it.

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/styles.hpp"

namespace glyve {

#define GLYVE_DIVIDER_FIELDS(F)
struct DividerElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_DIVIDER_FIELDS)
    static const Element kElement;
};

// Block spacing of 2em above and below, a line of length 100% and a
// stroke of thickness 0.05em with every other part auto.
Styles divider_show_set(const Content& elem, StyleChain styles);

} // namespace glyve
