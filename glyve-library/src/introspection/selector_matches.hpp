#pragma once
// Whether an element matches a selector, read from the content alone. The
// introspector asks this of element selectors only; realization, which
// also reads fields from the style chain in effect, builds on it.

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/selector.hpp"

namespace glyve {

// An element selector matches content of its element whose every field
// filter holds: the field (255: the label) is present on the content and
// equal to the filter's value. Other variants match nothing here.
bool selector_matches(const Selector& selector, const Content& content);

} // namespace glyve
