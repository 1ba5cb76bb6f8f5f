#include "glyve-library/src/math/markup_elems.hpp"

#include "glyve-library/src/foundations/element_def.hpp"

namespace glyve {

GLYVE_ELEMENT_IMPL(AlignPointElem, GLYVE_ALIGN_POINT_FIELDS)

namespace {

// No fields: every instance equals every other (and hashes to one
// constant); the set rule is the default empty one.
SourceResult<Content> align_point_construct(Engine&, Args&) { return content_new<AlignPointElem>({}); }

} // namespace

GLYVE_MATH_ONLY_CAPABILITY(align_point_capability)

constinit const Element AlignPointElem::kElement = element_descriptor<AlignPointElem>({
    .name = "align-point",
    .title = "Alignment Point",
    .docs = "A math alignment point: `&`, `&&`.",
    .definition_path = __FILE__,
    .type_name = "AlignPointElem",
    .construct = &align_point_construct,
    .capability = &align_point_capability,
});

} // namespace glyve
