// The rules that only restyle or rewrap their element.

#include "glyve-layout/src/rules/rules.hpp"
#include "glyve-layout/src/rules/text_styling.hpp"
#include "glyve-library/src/model/emph.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/model/strong.hpp"
#include "glyve-library/src/visualize/line.hpp"

namespace glyve {

// The weight is not fixed here: the delta is read from the element and the chain, and the body
// carries it as a style.
SourceResult<Content> strong_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    return style_weight_delta(content_fields<StrongElem>(elem).body, strong_delta_of(elem, styles));
}

SourceResult<Content> emph_rule_paged(const Content& elem, Engine&, StyleChain) {
    return style_italic_toggle(content_fields<EmphElem>(elem).body);
}

SourceResult<Content> link_marker_rule_paged(const Content& elem, Engine&, StyleChain) {
    return content_fields<LinkMarker>(elem).body;
}

SourceResult<Content> direct_link_rule_paged(const Content& elem, Engine&, StyleChain) {
    const DirectLinkElem::Fields& f = content_fields<DirectLinkElem>(elem);
    // An unset alt is passed on as an explicit none value, and a set one is copied out because the
    // fields belong to the element.
    Value alt = f.alt ? Value(*f.alt) : Value::none();
    return rule_content_build(f.body, std::move(alt), LinkDestination{f.loc}, elem.span());
}

// Every field unset, so that set rules on line draw the divider.
SourceResult<Content> divider_rule_paged(const Content& elem, Engine&, StyleChain) {
    return content_new<LineElem>({}, elem.span());
}

SourceResult<Content> cite_group_rule_paged(const Content& elem, Engine& engine, StyleChain) {
    // The header's location counts only while its present flag is set. Without the flag the
    // optional stays empty, so the resolver can tell an unlocated group from a located one, and
    // the span goes along either way.
    std::optional<Location> location;
    if (elem.header().location_present) location = elem.header().location;
    return cite_group_resolve(location, elem.span(), engine);
}

} // namespace glyve
