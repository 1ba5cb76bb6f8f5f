#pragma once
// The built-in show rule that stands in for every rule of the HTML target
// (and the paged rule of its `frame`) until the HTML target lands, and the
// guarded HTML entries of the routines table.

#include "glyve-library/src/foundations/placeholder_elem.hpp"
#include "glyve/src/native_rules.hpp"

namespace glyve {

class Color;
class Module;
class PropertyValue;

// Placeholder descriptors of the HTML target's elements.
GLYVE_PLACEHOLDER_ELEM_DECL(FootnoteMarker)
GLYVE_PLACEHOLDER_ELEM_DECL(FootnoteContainer)
GLYVE_PLACEHOLDER_ELEM_DECL(FrameElem)

SourceResult<Content> html_rule_placeholder(const Content& elem, Engine& engine, StyleChain styles);

// Entry 6: never called, since no library enables the html feature.
Module html_module_scope_placeholder();
// Entry 7: none for anything but an HTML element, and none exists yet.
const PropertyValue* html_elem_tag_in_set_placeholder(const Content& content, StyleChain styles);
// Entry 8: only the HTML target calls it, and no compilation selects it.
Content html_styled_color_elem_placeholder(Content content, const Color& color);

} // namespace glyve
