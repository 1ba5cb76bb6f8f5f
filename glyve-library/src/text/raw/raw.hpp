#pragma once
// The raw element's construction, set rule and synthesis: `align`, then
// `syntaxes` and `theme` (loaded and parsed when the call or the set rule is
// evaluated, memoised on the bytes' hash alone, failures included), then
// `tab-size` (at most 256); synthesis highlights the lines under the theme
// and tab size in effect.

#include "glyve-highlight/src/syntax.hpp"
#include "glyve-library/src/foundations/raw_elem.hpp"

namespace glyve {

// Makes the raw element's constructor, set rule and synthesis the real
// ones; called once when the library is built.
void raw_install();

// The definitions a loaded syntax holds.
const hl::SyntaxSetPtr* raw_loaded_syntax_set(const RawSyntax& syntax);

} // namespace glyve
