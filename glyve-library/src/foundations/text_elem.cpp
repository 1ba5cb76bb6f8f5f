#include "glyve-library/src/foundations/text_elem.hpp"

#include "glyve-library/src/foundations/element_def.hpp"

namespace glyve {

GLYVE_ELEMENT_IMPL(TextElem, GLYVE_TEXT_FIELDS)

constinit const Element TextElem::kElement = element_descriptor<TextElem>({
    .name = "text",
    .title = "Text",
    .docs = "A run of text.",
    .definition_path = __FILE__,
    .type_name = "TextElem",
});

} // namespace glyve
