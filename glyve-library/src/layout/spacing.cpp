#include "glyve-library/src/layout/spacing.hpp"

#include "glyve-library/src/foundations/element_def.hpp"

namespace glyve {

GLYVE_ELEMENT_IMPL(HElem, GLYVE_H_FIELDS)

constinit const Element HElem::kElement = element_descriptor<HElem>({
    .name = "h",
    .title = "Spacing (H)",
    .docs = "Inserts horizontal spacing into a paragraph.",
    .definition_path = __FILE__,
    .type_name = "HElem",
});

Content h_em(double em, std::optional<bool> weak) {
    return content_new<HElem>({.amount = Rel{Ratio::zero(), Length{Abs::zero(), Em::of(em)}}, .weak = weak});
}

} // namespace glyve
