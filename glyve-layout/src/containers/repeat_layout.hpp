#pragma once
// `layout_repeat`: the layout callback of the repeat element's block (the
// outline's dot leaders). The body is laid out once, unforced, and that one
// frame is placed as often as whole copies fit into the region's width,
// the gap widened to fill the width when `justify`; a region of unbounded
// width has no count to fill and is an error. The copies share the piece's
// item list; at most 1000 are placed, however small the piece.

#include "glyve-layout/src/containers/flow_entry.hpp"

namespace glyve {

inline constexpr std::size_t kRepeatMaxCopies = 1000;

// The block callback (the signature of `BlockSingleFn`).
SourceResult<Frame> layout_repeat(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                  const LayoutRegion& region);
// The same through a given flow entry, which lays the piece out into the
// one region.
SourceResult<Frame> layout_repeat_with(const Content& elem, Engine& engine, Locator& locator,
                                       const StyleChain& styles, const LayoutRegion& region, FlowFragmentFn flow);

} // namespace glyve
