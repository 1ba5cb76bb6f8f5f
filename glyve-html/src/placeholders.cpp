#include "glyve-html/src/placeholders.hpp"

#include <string>

#include "glyve-library/src/foundations/module.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DEF(FootnoteMarker, "footnote-marker")
GLYVE_PLACEHOLDER_ELEM_DEF(FootnoteContainer, "footnote-container")
GLYVE_PLACEHOLDER_ELEM_DEF(FrameElem, "frame")

SourceResult<Content> html_rule_placeholder(const Content& elem, Engine&, StyleChain) {
    std::string message(elem.elem().name);
    message += " rule: not available yet";
    return err(diagnostics_from_one(SourceDiagnostic::error(elem.span(), Str(message))));
}

Module html_module_scope_placeholder() { glyve_fault("html module: not available yet"); }

const PropertyValue* html_elem_tag_in_set_placeholder(const Content&, StyleChain) { return nullptr; }

Content html_styled_color_elem_placeholder(Content, const Color&) {
    glyve_fault("html styled colour element: not available yet");
}

} // namespace glyve
