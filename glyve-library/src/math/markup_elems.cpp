#include "glyve-library/src/math/markup_elems.hpp"

#include "glyve-library/src/foundations/element_def.hpp"

namespace glyve {

GLYVE_ELEMENT_IMPL(EquationElem, GLYVE_EQUATION_FIELDS)
GLYVE_ELEMENT_IMPL(AlignPointElem, GLYVE_ALIGN_POINT_FIELDS)
GLYVE_ELEMENT_IMPL(AttachElem, GLYVE_ATTACH_FIELDS)
GLYVE_ELEMENT_IMPL(PrimesElem, GLYVE_PRIMES_FIELDS)
GLYVE_ELEMENT_IMPL(FracElem, GLYVE_FRAC_FIELDS)
GLYVE_ELEMENT_IMPL(RootElem, GLYVE_ROOT_FIELDS)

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

constinit const Element AttachElem::kElement = element_descriptor<AttachElem>({
    .name = "attach",
    .title = "Attachment",
    .docs = "A base with optional attachments.",
    .definition_path = __FILE__,
    .type_name = "AttachElem",
});

constinit const Element PrimesElem::kElement = element_descriptor<PrimesElem>({
    .name = "primes",
    .title = "Primes",
    .docs = "Grouped primes.",
    .definition_path = __FILE__,
    .type_name = "PrimesElem",
});

constinit const Element FracElem::kElement = element_descriptor<FracElem>({
    .name = "frac",
    .title = "Fraction",
    .docs = "A mathematical fraction.",
    .definition_path = __FILE__,
    .type_name = "FracElem",
});

constinit const Element RootElem::kElement = element_descriptor<RootElem>({
    .name = "root",
    .title = "Root",
    .docs = "A general root.",
    .definition_path = __FILE__,
    .type_name = "RootElem",
});

} // namespace glyve
