#pragma once
// The `query` function, and short descriptions of what a selector matches
// for the subjects of query reports ("query for a unique matching heading
// element").

#include <string>
#include <string_view>

#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/introspection/introspector.hpp"

namespace glyve {

struct Engine;
struct NativeFunc;

// `query(target)`: the elements matching a locatable selector in the last
// layout, in document order; needs a known context and logs a
// `QueryIntrospection`.
const NativeFunc& query_native();

// "heading element", "matching heading element" (with field filters),
// "element labelled `<intro>`", else "element matching `{repr}`".
std::string selector_description(const Selector& selector, std::string_view noun);

} // namespace glyve
