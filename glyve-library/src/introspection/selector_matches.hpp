#pragma once
// Whether an element matches a selector. The introspector asks without a
// style chain (fields as the element holds them); show rules pass the chain
// in effect, so that a field filter also sees what set rules give the
// element.

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/foundations/styles.hpp"

namespace glyve {

// Elem: the element's type and every field filter (255: the label; a field
// past the table never matches; an absent value never matches). Location,
// Label, Can: the content's own. Or of nothing matches nothing, And of
// nothing everything. Regex, Before, After and Within never match here.
bool selector_matches_any(const Selector& selector, const Content& content, const StyleChain* chain);

// Every element meets every show rule of its chain, and most rules name
// another element: those are told apart here, without a call.
inline bool selector_matches(const Selector& selector, const Content& content, const StyleChain* chain = nullptr) {
    if (selector.kind() == SelectorKind::Elem && content.elem_ptr() != &selector.element()) return false;
    return selector_matches_any(selector, content, chain);
}

} // namespace glyve
