#include "glyve-library/src/model/markup_elems.hpp"

#include "glyve-library/src/foundations/element_def.hpp"

namespace glyve {

std::string_view link_display_text(std::string_view url) noexcept {
    for (std::string_view prefix : {std::string_view("mailto:"), std::string_view("tel:")}) {
        if (url.starts_with(prefix)) return url.substr(prefix.size());
    }
    return url;
}

GLYVE_ELEMENT_IMPL(StrongElem, GLYVE_STRONG_FIELDS)
GLYVE_ELEMENT_IMPL(EmphElem, GLYVE_EMPH_FIELDS)
GLYVE_ELEMENT_IMPL(LinkElem, GLYVE_LINK_FIELDS)
GLYVE_ELEMENT_IMPL(RefElem, GLYVE_REF_FIELDS)
GLYVE_ELEMENT_IMPL(HeadingElem, GLYVE_HEADING_FIELDS)
GLYVE_ELEMENT_IMPL(ListItem, GLYVE_LIST_ITEM_FIELDS)
GLYVE_ELEMENT_IMPL(EnumItem, GLYVE_ENUM_ITEM_FIELDS)
GLYVE_ELEMENT_IMPL(TermItem, GLYVE_TERM_ITEM_FIELDS)

#define GLYVE_MODEL_ELEM(E, markup, ttl, doc, ...)                                                 \
    constinit const Element E::kElement = element_descriptor<E>({                                  \
        .name = markup,                                                                            \
        .title = ttl,                                                                              \
        .docs = doc,                                                                               \
        .definition_path = __FILE__,                                                               \
        .type_name = #E,                                                                           \
        __VA_ARGS__});

GLYVE_MODEL_ELEM(StrongElem, "strong", "Strong Emphasis", "Strongly emphasizes content.")
GLYVE_MODEL_ELEM(EmphElem, "emph", "Emphasis", "Emphasizes content.")
GLYVE_MODEL_ELEM(LinkElem, "link", "Link", "Links to a URL or a location in the document.")
GLYVE_MODEL_ELEM(RefElem, "ref", "Reference", "A reference to a label or bibliography.")
GLYVE_MODEL_ELEM(HeadingElem, "heading", "Heading", "A section heading.")
GLYVE_MODEL_ELEM(ListItem, "item", "List Item", "A bullet list item.")
GLYVE_MODEL_ELEM(EnumItem, "item", "Numbered List Item", "An enumeration item.")
GLYVE_MODEL_ELEM(TermItem, "item", "Term List Item", "A term list item.")

#undef GLYVE_MODEL_ELEM

} // namespace glyve
