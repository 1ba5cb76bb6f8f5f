#pragma once
// `TagElem` ("tag"): the start or end marker realization places around a
// located element. Only its label transparency exists so far; the tag
// itself comes with realization.

#include "glyve-library/src/foundations/element.hpp"

namespace glyve {

#define GLYVE_TAG_FIELDS(F)
struct TagElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_TAG_FIELDS)
    static const Element kElement;
};

} // namespace glyve
