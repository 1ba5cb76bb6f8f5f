#pragma once
// The built-in rules that the paged and the HTML target share: an element
// that only delimits shows its body, one that leaves no trace shows
// nothing, and a reference shows what its target makes of it.

#include "glyve/src/native_rules.hpp"

namespace glyve {

// The body of a raw line, an artifact or a marker tag, unchanged.
SourceResult<Content> show_body_rule(const Content& elem, Engine& engine, StyleChain styles);
// The shared empty content.
SourceResult<Content> show_nothing_rule(const Content& elem, Engine& engine, StyleChain styles);
// The reference realized at its own span.
SourceResult<Content> ref_rule_shared(const Content& elem, Engine& engine, StyleChain styles);

} // namespace glyve
