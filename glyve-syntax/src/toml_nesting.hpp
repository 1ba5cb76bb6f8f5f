#pragma once
// toml++ builds and drops nested tables recursively, one frame per level,
// and dotted keys (`a.a.a… = 1`) nest without bound. Its users bound the
// nesting a document can produce before they parse it.

#include <cstddef>
#include <string_view>

namespace glyve {

// An upper bound of the table and value nesting of a TOML document: the
// deepest a table header reaches plus the deepest a key/value statement
// reaches below it.
std::size_t toml_nesting_bound(std::string_view text);

} // namespace glyve
