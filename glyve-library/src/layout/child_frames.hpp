#pragma once
// Two reads every container layouter makes of its children: the key a
// child's locator is derived from (the hash of the child's span, so a
// child keeps its locations while content around it changes), and whether
// a laid-out frame holds nothing but introspection tags (in groups too),
// which tells an empty first region of a broken body from one with content.

#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-syntax/src/span.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

Hash128 child_span_key(Span span);
bool frame_holds_only_tags(const Frame& frame);

} // namespace glyve
