#pragma once
// The cached layouts of a flow's block and placed children, as composition
// asks for them again on every attempt at a region. Two levels: the child's
// own cell (cache_cell.hpp) answers a repeated input at once; below it,
// block layout is memoised across children, flows and passes (caches
// "layout single block" and "layout multi block", keyed on the library,
// the block, its chain and the region or regions; host, introspector,
// traced span, route, sink and the child's locator tracked).
//
// Around block layout the flow adds two rules. A block keeps the region's
// vertical expansion only when it is its flow's only child. And a block or
// placed element inside an active link is laid out with the link cleared
// and gets one link item over each whole frame, so a click anywhere on it
// follows the link and nothing inside carries it twice. Hidden content
// keeps its size and draws nothing, its fill and border included.
//
// A placed element is laid out at its own alignment (horizontally centred
// when automatic) in a region of the base size that does not expand; a
// floating one carries its location as parent marker.

#include "glyve-layout/src/flow/child.hpp"
#include "glyve-library/src/diag/diag.hpp"

namespace glyve {

struct Engine;

SourceResult<Frame> layout_single_block_memoized(FlowBlock& child, Engine& engine, const LayoutRegion& region);
SourceResult<Fragment> layout_multi_block_memoized(FlowBreakable& child, Engine& engine, const Regions& regions);
SourceResult<Frame> layout_placed_child(FlowPlacement& child, Engine& engine, Size base);

} // namespace glyve
