#pragma once
// Short descriptions of what a selector matches, for the subjects of query
// reports ("query for a unique matching heading element").

#include <string>
#include <string_view>

#include "glyve-library/src/foundations/selector.hpp"

namespace glyve {

// "heading element", "matching heading element" (with field filters),
// "element labelled `<intro>`", else "element matching `{repr}`".
std::string selector_description(const Selector& selector, std::string_view noun);

} // namespace glyve
