#pragma once
// `layout_flow`: lays realized pairs out as a flow into regions, one frame
// per region used. A page body is a page flow, the body of a container a
// block flow, and content that realization found inline-level an inline
// flow (its lines with no paragraph spacing around them).

#include <cstdint>
#include <span>

#include <optional>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/dir.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve-realize/src/arenas.hpp"

namespace glyve {

struct Engine;
class SplitLocator;

enum class FlowKind : uint8_t { Page = 0, Block = 1, Inline = 2 };

// The columns of a flow: a first region of unbounded width has one.
struct FlowColumns {
    uint64_t count = 1;
    Abs width;
    Abs gutter;
    // Right to left puts the first column at the right edge.
    Dir dir = Dir::Ltr;
};

// The footnote listing of a page flow: the separator above the entries,
// the clearance between the flow and the separator, the gap before each
// entry, and whether the separator's region expands horizontally.
struct FlowFootnotes {
    std::optional<Content> separator;
    Abs clearance;
    Abs gap;
    bool expand = true;
};

struct FlowConfig {
    FlowKind kind = FlowKind::Block;
    StyleChain shared;
    FlowColumns columns;
    FlowFootnotes footnotes;
};

FlowConfig flow_config(FlowKind kind, StyleChain shared, const Regions& regions, uint64_t columns, RelAbs gutter);

// Collects the children, then composes one region after the other until
// the work is done and, for vertically expanding regions, the backlog is
// used up.
SourceResult<Fragment> layout_flow(Engine& engine, std::span<const Pair> children, SplitLocator& locator,
                                   StyleChain shared, const Regions& regions, uint64_t columns, RelAbs gutter,
                                   FlowKind kind);

} // namespace glyve
