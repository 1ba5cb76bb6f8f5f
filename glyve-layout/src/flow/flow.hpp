#pragma once
// `layout_flow`: lays realized pairs out as a flow into regions, one frame
// per region used. A page body is a page flow, the body of a container a
// block flow, and content that realization found inline-level an inline
// flow (its lines with no paragraph spacing around them).

#include <cstdint>
#include <span>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve-realize/src/arenas.hpp"

namespace glyve {

struct Engine;
class SplitLocator;

enum class FlowKind : uint8_t { Page = 0, Block = 1, Inline = 2 };

// Until child collection and composition land, a flow gives one frame for
// the first region: as large as the region along its expanding axes, empty
// otherwise.
SourceResult<Fragment> layout_flow(Engine& engine, std::span<const Pair> children, SplitLocator& locator,
                                   StyleChain shared, const Regions& regions, uint64_t columns, RelAbs gutter,
                                   FlowKind kind);

} // namespace glyve
