#pragma once
// The built-in show rule that stands in for every rule of the HTML target
// (and the paged rule of its `frame`) until the HTML target lands, and the
// guarded HTML entries of the routines table, and the few facts about HTML
// elements that realization asks before the HTML element exists.

#include <cstdint>
#include <string_view>

#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/placeholder_elem.hpp"
#include "glyve/src/native_rules.hpp"

namespace glyve {

class PropertyValue;

// Placeholder descriptors of the HTML target's elements.
GLYVE_PLACEHOLDER_ELEM_DECL(FrameElem)

// `HtmlElem` ("html.elem"): only its tag so far; attributes and body come
// with the HTML target.
#define GLYVE_HTML_ELEM_FIELDS(F) F(HtmlElem, tag, Str, kFieldPositional | kFieldRequired, "The element's tag.")
struct HtmlElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_HTML_ELEM_FIELDS)
    static const Element kElement;
};

// Whether a tag is laid out inline (span, a, code, strong, em).
bool html_tag_is_inline(std::string_view tag) noexcept;
// The tag's class: 0 for the block containers (p, div), 1 for the inline
// tags, 255 for every other tag (br included).
uint8_t html_tag_kind(std::string_view tag) noexcept;

SourceResult<Content> html_rule_placeholder(const Content& elem, Engine& engine, StyleChain styles);

// Entry 7: none for anything but an HTML element, and none exists yet.
// Entries 6 and 8 stay empty until the HTML target lands, so that their
// callers answer "not available yet" instead of stopping the engine.
const PropertyValue* html_elem_tag_in_set_placeholder(const Content& content, StyleChain styles);

} // namespace glyve
