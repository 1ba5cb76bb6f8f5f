#pragma once
// Page flows composed again after an edit take the regions the edit left
// alone from the last composition of the same flow.
//
// A region's frame is a function of the working state it starts from, the
// children it looks at, its size, its locator and what its layouts read
// through the engine. Each region composed here keeps all of that: the
// cursor at its start and end, the furthest cursor it reached (every child
// it looked at lies between the two), its size and locator, the skip set at
// both ends, and a recording of its reads. The next composition of the flow
// (same library, chain, regions, columns and locator) takes region i as it
// was when its state starts clean (no queued floats or footnotes) with the
// same skips and pending tags, every child it looked at stands unchanged at
// the same distance from its start, and its reads give the same answers;
// the reads are replayed into the caller as a memo hit replays them. A block
// broken over the region's start counts as part of that state (the same
// block, as far as it had got, in a region whose predecessor was taken from
// the same composition); one broken over its end is handed on as the region
// left it. This covers the pages before an edit and, once the flow
// meets a region start it had before, the pages after it; a region the edit
// reached, or one that starts or ends in the middle of a queue, is composed
// afresh.
//
// Children are compared by stamps: a line by the address of its item list
// (the log holds the list, so the address stays its own), a tag or block by
// the hashes of its content, chain and locator, a placement never (it
// always counts as changed). The log of the last composition lives in the
// memo cache "page flow regions", so that clearing the memo forgets it.

#include <memory>
#include <span>
#include <vector>

#include "glyve-layout/src/flow/compose.hpp"
#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

struct Engine;
struct RegionLog;
struct RegionLogSlot;

class RegionReuse {
public:
    // A composition of `children` for the flow identified by `key` (all it
    // depends on but its children and locator).
    RegionReuse(Hash128 key, std::span<const FlowChild> children);
    ~RegionReuse();
    RegionReuse(const RegionReuse&) = delete;
    RegionReuse& operator=(const RegionReuse&) = delete;

    // The next region, reused or composed (`compose_region`'s contract).
    SourceResult<Frame> compose(Engine& engine, FlowWork& work, const FlowConfig& config, const Locator& locator,
                                const Regions& regions);
    // Keeps this composition for the next one; a composition that failed
    // keeps nothing.
    void keep();

private:
    Hash128 key_;
    std::unique_ptr<RegionLog> log_;
    IntrusivePtr<RegionLogSlot> slot_;
    std::shared_ptr<const RegionLog> last_[2];
    std::shared_ptr<const RegionLog> dropped_;
    // The composition the region before was taken from; null when it was
    // composed here.
    const RegionLog* taken_from_ = nullptr;
    bool failed_ = false;
};

// How many regions were taken from an earlier composition in this process.
uint64_t flow_regions_reused_for_testing() noexcept;

} // namespace glyve
