#pragma once
// The `direction` type's scope: the four constants, `from` and `to` (called
// on the type with a side), and the methods `start`, `end`, `inv`, `axis`,
// `sign`. And the text direction in effect for a style chain.

#include "glyve-library/src/foundations/dir.hpp"

namespace glyve {

class StyleChain;

// The innermost `dir` property of the text element when it is a direction;
// when it is auto (never looked past) or absent, the direction of the
// innermost `lang` ("en" when none).
Dir text_dir_in_chain(const StyleChain& styles);

class Scope;
void direction_type_scope(Scope& scope);

} // namespace glyve
