#pragma once
// The two flow entry points that the container layouters hand content to:
// `flow_layout_fragment` lays content out across regions (a grid's cell
// bodies), `flow_layout_fragment_memoized` does so as a flow of `count`
// columns with a gutter (a ratio of the region's width plus an absolute
// part; a region of unbounded width gets one column). Both hand over to
// flow layout's entry points (glyve-layout/src/flow/layout.hpp); the
// layouters take them as function pointers so their tests can lay bodies out
// with stand-ins.

#include <cstdint>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/layout/regions.hpp"

namespace glyve {

struct Engine;
struct Locator;

using FlowFragmentFn = SourceResult<Fragment> (*)(Engine& engine, const Content& content, Locator& locator,
                                                  StyleChain styles, const Regions& regions);
using FlowColumnsFn = SourceResult<Fragment> (*)(Engine& engine, const Content& content, Locator& locator,
                                                 StyleChain styles, const Regions& regions, uint64_t count,
                                                 RelAbs gutter);

SourceResult<Fragment> flow_layout_fragment(Engine& engine, const Content& content, Locator& locator,
                                            StyleChain styles, const Regions& regions);
SourceResult<Fragment> flow_layout_fragment_memoized(Engine& engine, const Content& content, Locator& locator,
                                                     StyleChain styles, const Regions& regions, uint64_t count,
                                                     RelAbs gutter);

} // namespace glyve
