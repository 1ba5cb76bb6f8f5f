#pragma once
// The two flow entry points that the container layouters hand content to:
// `flow_layout_fragment` lays content out across regions (a grid's cell
// bodies, a stack's children, a list's item bodies), and
// `flow_layout_fragment_memoized` does so as a flow of `count` columns with
// a gutter (a ratio of the region's width plus an absolute part; a region
// of unbounded width gets one column). Both are the flow layout's memoised
// entries (glyve-layout/src/flow/layout.hpp); the layouters take them as
// function pointers so that their tests can lay bodies out with stand-ins
// that no font decides.

#include <cstdint>
#include <vector>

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

// `layout_fragment`.
SourceResult<Fragment> flow_layout_fragment(Engine& engine, const Content& content, Locator& locator,
                                            StyleChain styles, const Regions& regions);
// `layout_fragment_sizes`: what `flow_layout_fragment` gives, as the sizes
// of its frames.
SourceResult<std::vector<Size>> flow_fragment_sizes(Engine& engine, const Content& content, Locator& locator,
                                                    StyleChain styles, const Regions& regions);
// `layout_fragment_memoized` with the engine's tracked parts.
SourceResult<Fragment> flow_layout_fragment_memoized(Engine& engine, const Content& content, Locator& locator,
                                                     StyleChain styles, const Regions& regions, uint64_t count,
                                                     RelAbs gutter);

} // namespace glyve
