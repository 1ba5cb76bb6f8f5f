#pragma once
// Region composition. `FlowWork` is the flow's working state over its
// children; `compose_region` lays the next region out of it.
//
// Until columns, floats, footnotes and distribution land, the stand-in
// (compose_stand_in.cpp) stacks every remaining tag, spacing, line and
// block (the first frame of a breakable one) top to bottom into the first
// region's frame, dropping weak spacing at its top and bottom, puts placed
// elements at their alignment, and finishes the work there.

#include <span>

#include "glyve-layout/src/flow/child.hpp"
#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/layout/regions.hpp"

namespace glyve {

struct Engine;

struct FlowWork {
    std::span<const FlowChild> children;
    std::size_t cursor = 0;

    bool done() const noexcept { return cursor >= children.size(); }
};

SourceResult<Frame> compose_region(Engine& engine, FlowWork& work, const Locator& locator, const Regions& regions);

} // namespace glyve
