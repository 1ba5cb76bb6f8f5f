#include "glyve-library/src/foundations/raw_elem.hpp"

#include "glyve-library/src/foundations/element_def.hpp"

namespace glyve {

// A tag reads as a string, none as none.
inline Value field_into_value(const RawLang& v) { return v ? Value(*v) : Value::none(); }

GLYVE_ELEMENT_IMPL(RawElem, GLYVE_RAW_FIELDS)

constinit const Element RawElem::kElement = element_descriptor<RawElem>({
    .name = "raw",
    .title = "Raw Text / Code",
    .docs = "Raw text with optional syntax highlighting.",
    .definition_path = __FILE__,
    .type_name = "RawElem",
});

bool raw_block_in(const Content& raw, const StyleChain& styles) {
    if (const std::optional<bool>& own = content_fields<RawElem>(raw).block) return *own;
    return style_get<bool>(styles, RawElem::kElement, kRawBlockField, false);
}

} // namespace glyve
