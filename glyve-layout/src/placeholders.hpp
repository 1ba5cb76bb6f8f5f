#pragma once
// The built-in show rule that stands in for every layout rule until layout
// lands: the ordinary error "{element} rule: not available yet" at the
// element's span.

#include "glyve/src/native_rules.hpp"

namespace glyve {

SourceResult<Content> layout_rule_placeholder(const Content& elem, Engine& engine, StyleChain styles);

} // namespace glyve
