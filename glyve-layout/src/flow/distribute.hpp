#pragma once
// Distribution: fills one column with the flow's remaining children and
// turns them into one soft frame. It decides what fits, collapses weak
// spacing, gives fractions the space left, breaks breakable blocks across
// regions, keeps sticky blocks with what follows them and positions every
// item by its alignment. Floats and footnotes met on the way go to the
// composer; one that adds an insertion stops distribution with a relayout.

#include <cstdint>
#include <optional>
#include <vector>

#include "glyve-layout/src/flow/compose.hpp"

namespace glyve {

struct DistItem {
    enum class Kind : uint8_t { Tag = 0, Space = 1, FrSpace = 2, Frame = 3, Placement = 4 };
    Kind kind = Kind::Tag;
    uint8_t weakness = 0;     // Space, FrSpace: 0 is strong, larger is weaker
    double amount = 0;        // Space: height (raw); FrSpace: the fraction
    const Tag* tag = nullptr; // Tag
    FlowBlock* block = nullptr; // FrSpace: the block whose height it gives
    Frame frame;              // Frame, Placement
    Axes<ResolvedAlignment> align{ResolvedAlignment::Start, ResolvedAlignment::Start}; // Frame
    const FlowPlacement* placement = nullptr; // Placement
};

// A clone of the work and the number of items at that moment.
struct DistributionCheckpoint {
    FlowWork work;
    std::size_t items = 0;
};

struct ColumnDistributor {
    FlowComposer& composer;
    Regions regions;
    std::vector<DistItem> items;
    std::optional<DistributionCheckpoint> sticky;
    std::optional<bool> stickable;
};

// The column's frame, or a relayout or error; never a finish.
FlowFrameStep distribute_column(FlowComposer& composer, const Regions& regions);

// Removes the last weak spacing (giving its height back) or weak fraction
// before the trailing tags, placements and strong spacing.
void trim_weak_spacing(ColumnDistributor& d);

// Whether an item may move on to the next region with the rest.
bool dist_item_migratable(const DistItem& item);

} // namespace glyve
