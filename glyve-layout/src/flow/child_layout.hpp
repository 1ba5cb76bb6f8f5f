#pragma once
// The layout of a flow's block and placed children, as composition and
// distribution call it: an unbreakable block into one region, a breakable
// block over regions, a placed element for a base size.
//
// Until the cached block layouters land, child_layout_stand_in.cpp lays the
// body out directly: content through the layout entry points, callbacks by
// calling them, no body as an empty hard frame; a block keeps vertical
// expansion only when it is its flow's only child, and a floating placed
// element's frame gets the element as parent marker.

#include "glyve-layout/src/flow/child.hpp"
#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/layout/regions.hpp"

namespace glyve {

struct Engine;

SourceResult<Frame> layout_single_block_memoized(FlowBlock& child, Engine& engine, const LayoutRegion& region);
SourceResult<Fragment> layout_multi_block_memoized(FlowBreakable& child, Engine& engine, const Regions& regions);
SourceResult<Frame> layout_placed_child(FlowPlacement& child, Engine& engine, Size base);

} // namespace glyve
