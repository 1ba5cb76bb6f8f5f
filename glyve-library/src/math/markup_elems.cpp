#include "glyve-library/src/math/markup_elems.hpp"

#include "glyve-library/src/foundations/element_def.hpp"

namespace glyve {

GLYVE_ELEMENT_IMPL(EquationElem, GLYVE_EQUATION_FIELDS)
GLYVE_ELEMENT_IMPL(AlignPointElem, GLYVE_ALIGN_POINT_FIELDS)

constinit const Element EquationElem::kElement = element_descriptor<EquationElem>({
    .name = "equation",
    .title = "Equation",
    .docs = "A mathematical equation.",
    .definition_path = __FILE__,
    .type_name = "EquationElem",
});

constinit const Element AlignPointElem::kElement = element_descriptor<AlignPointElem>({
    .name = "align-point",
    .title = "Alignment Point",
    .docs = "A math alignment point: `&`, `&&`.",
    .definition_path = __FILE__,
    .type_name = "AlignPointElem",
});

} // namespace glyve
