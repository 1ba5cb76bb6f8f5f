#include "glyve-html/src/placeholders.hpp"

#include <string>


namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DEF(FrameElem, "frame")

GLYVE_ELEMENT_IMPL(HtmlElem, GLYVE_HTML_ELEM_FIELDS)
constinit const Element HtmlElem::kElement = placeholder_element_descriptor<HtmlElem>({
    .name = "elem",
    .title = "Element",
    .definition_path = __FILE__,
    .type_name = "HtmlElem",
});

uint8_t html_tag_kind(std::string_view tag) noexcept {
    if (tag == "p" || tag == "div") return 0;
    if (tag == "span" || tag == "a" || tag == "code" || tag == "strong" || tag == "em") return 1;
    return 255;
}

bool html_tag_is_inline(std::string_view tag) noexcept { return html_tag_kind(tag) == 1; }

SourceResult<Content> html_rule_placeholder(const Content& elem, Engine&, StyleChain) {
    // The element's own name opens the message, as in "elem rule: not available yet" for
    // `HtmlElem`.
    std::string message(elem.elem().name);
    message += " rule: not available yet";
    return err(diagnostics_from_one(SourceDiagnostic::error(elem.span(), Str(message))));
}

const PropertyValue* html_elem_tag_in_set_placeholder(const Content&, StyleChain) { return nullptr; }

} // namespace glyve
