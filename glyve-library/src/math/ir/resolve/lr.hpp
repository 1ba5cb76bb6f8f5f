#pragma once
// Left-right groups: the delimiters at the two ends of an `lr` body, and
// every `mid` glyph between them, are asked to grow to the height of the
// body (or the `lr` size of it).
//
// The body is resolved straight onto the working list; of the pieces it
// pushed, those from the first to the last one that is not ignorable (a
// tag or an ignorant component) are replaced in place by the result, so
// tags and placed content at either end stay where they were. A single
// piece is re-sized rather than wrapped: an inner group gets the outer
// size, a lone glyph only the absolute part of it. A body with line breaks
// or alignment points becomes one `Delimited` per segment, all sharing one
// record of the segments (their delimiters are sized from the whole), with
// the row and segment markers between them left for the enclosing body.

#include "glyve-library/src/math/ir/resolve/resolver.hpp"

namespace glyve {

SourceResult<std::monostate> resolve_lr(MathResolver& r, const Content& elem, StyleChain styles);

} // namespace glyve
