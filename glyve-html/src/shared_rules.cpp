/*
 * Implements show rules with one shared signature, so that a rule table can point at them for
 * several element types. They either return content directly or hand the work to
 * `ref_elem_realize`.
 */
#include "glyve-html/src/shared_rules.hpp"

#include "glyve-library/src/foundations/raw_elem.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/pdf/accessibility/marker_tag.hpp"
#include "glyve-pdf/src/placeholders.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

SourceResult<Content> show_body_rule(const Content& elem, Engine&, StyleChain) {
    // The element type is identified by the address of its static descriptor, and each comparison
    // guards the `content_fields` call of the matching type. A further type needs its own branch
    // here before it is registered, or it ends in the fault below.
    const Element* e = &elem.elem();
    if (e == &RawLine::kElement) return content_fields<RawLine>(elem).body;
    if (e == &ArtifactElem::kElement) return content_fields<ArtifactElem>(elem).body;
    if (e == &PdfMarkerTag::kElement) return content_fields<PdfMarkerTag>(elem).body;
    // Only the registrations above point here: anything else is a defect of
    // the rule table.
    glyve_fault(std::string("show_body_rule registered for `") + std::string(e->name) + "`");
}

SourceResult<Content> show_nothing_rule(const Content&, Engine&, StyleChain) { return content_empty_static(); }

SourceResult<Content> ref_rule_shared(const Content& elem, Engine& engine, StyleChain styles) {
    return ref_elem_realize(elem, elem.span(), engine, styles);
}

} // namespace glyve
