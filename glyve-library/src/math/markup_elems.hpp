#pragma once
// The math elements that markup produces directly: `EquationElem`
// ("equation") and `AlignPointElem` ("align-point"). Only the fields markup
// sets exist so far; the math subsystem grows them in place.

#include <optional>

#include "glyve-library/src/foundations/element.hpp"

namespace glyve {

#define GLYVE_EQUATION_FIELDS(F)                                                                   \
    F(EquationElem, block, std::optional<bool>, kFieldSettable, "Whether the equation is displayed as a block.") \
    F(EquationElem, body, Content, kFieldPositional | kFieldRequired, "The contents of the equation.")
struct EquationElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_EQUATION_FIELDS)
    static const Element kElement;
};

#define GLYVE_ALIGN_POINT_FIELDS(F)
struct AlignPointElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_ALIGN_POINT_FIELDS)
    static const Element kElement;
};

} // namespace glyve
