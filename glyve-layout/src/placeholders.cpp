/*
 * Takes the element's name at run time, so one function can answer for different elements, and
 * never returns content.
 */
#include "glyve-layout/src/placeholders.hpp"

#include <string>

namespace glyve {

SourceResult<Content> layout_rule_placeholder(const Content& elem, Engine&, StyleChain) {
    std::string message(elem.elem().name);
    message += " rule: not available yet";
    return err(diagnostics_from_one(SourceDiagnostic::error(elem.span(), Str(message))));
}

} // namespace glyve
