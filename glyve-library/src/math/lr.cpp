#include "glyve-library/src/math/lr.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/math/elem_fields.hpp"

namespace glyve {

GLYVE_ELEMENT_IMPL(MidElem, GLYVE_MID_FIELDS)

namespace {

SourceResult<Content> mid_construct(Engine&, Args& args) {
    return content_new<MidElem>({TRY(args_expect_content(args, "body"))});
}

GLYVE_MATH_ELEM_DEBUG(mid_debug, MidElem, GLYVE_MID_FIELDS)

} // namespace

GLYVE_MATH_ONLY_CAPABILITY(mid_capability)

constinit const Element MidElem::kElement = element_descriptor<MidElem>({
    .name = "mid",
    .title = "Mid",
    .docs = "Scales a delimiter to the height of the nearest surrounding left/right pair.",
    .definition_path = __FILE__,
    .type_name = "MidElem",
    .construct = &mid_construct,
    .capability = &mid_capability,
    .debug = &mid_debug,
});

} // namespace glyve
