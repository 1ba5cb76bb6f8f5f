#pragma once
// The one seam through which element layouters lay out their bodies: the
// engine's `layout_frame` routine (routine 5), which flow layout fills.
// While it is null the call fails with "layout: not available yet" at the
// caller's span, so a layouter reached before flow layout lands reports an
// ordinary error instead of crashing; tests install a stand-in in the
// engine's table.

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/layout/regions.hpp"

namespace glyve {

struct Engine;
struct Locator;
struct StyleChain;

SourceResult<Frame> layout_frame_routine(Engine& engine, const Content& content, Locator& locator,
                                         const StyleChain& styles, const LayoutRegion& region, Span span);

} // namespace glyve
