#pragma once
// Region composition: floats, footnotes and columns around distribution.
//
// `FlowWork` is the flow's working state over its children, shared by
// composition and distribution. Placing a float or a footnote takes height
// from the flow that is already distributed, so composition works in
// attempts: it copies the work first (`clone_flow_work`: a few counts and
// shared lists, nothing of the children), records the insertion, stops the
// attempt with a relayout, and lays the area out again from the copy with
// the insertion in place. A placed insertion is remembered by location and
// skipped when its element comes round again. Each attempt uses the same
// locators, so what is laid out again keeps its locations.
//
// Two areas have insertions of their own: the region (floats of parent
// scope) and the current column (floats of column scope and footnotes).

#include <cstddef>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "glyve-layout/src/flow/child.hpp"
#include "glyve-layout/src/flow/flow.hpp"
#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/introspection/paged_introspector.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve-utils/src/cow_vec.hpp"
#include "glyve-utils/src/small_vec.hpp"

namespace glyve {

struct Engine;

// The rest of a breakable block that broke at the end of a region: the
// heights of the regions that took a further frame of it, the block, the
// first and full heights of the regions it was first laid out into, and the
// shortest backlog its later layouts keep.
struct BlockSpill {
    SmallVec<Abs, 2> committed;
    FlowBreakable* child = nullptr;
    Abs first;
    Abs full;
    std::size_t min_backlog = 0;
};

// The locations of insertions already placed. Copies share one set until
// one of them changes it; the count is plain because a flow is composed on
// one thread, and debug builds check that the set never leaves it. Kept as
// a sorted list: a long flow's set holds a hundred and more placed
// footnotes, which a changed copy and every region the log hands back make
// again (a hash set took an allocation for each).
class FlowSkips {
public:
    FlowSkips() = default;
    FlowSkips(const FlowSkips& o) noexcept : p_(o.p_) { retain(); }
    FlowSkips(FlowSkips&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    FlowSkips& operator=(const FlowSkips& o) noexcept {
        FlowSkips copy(o);
        std::swap(p_, copy.p_);
        return *this;
    }
    FlowSkips& operator=(FlowSkips&& o) noexcept {
        FlowSkips moved(std::move(o));
        std::swap(p_, moved.p_);
        return *this;
    }
    ~FlowSkips() { release(); }

    // The set of `locations()` of another set, with its digest.
    static FlowSkips of(std::vector<Location> sorted, Hash128 digest);

    bool contains(Location loc) const;
    void insert(Location loc);
    // In the set's own order.
    std::vector<Location> locations() const;
    std::size_t size() const noexcept { return p_ ? p_->sorted.size() : 0; }
    // A digest of the set, whatever the order its locations came in: the
    // region log compares sets of a hundred placed footnotes at every page.
    Hash128 digest() const noexcept { return p_ ? p_->digest : Hash128{}; }

private:
    struct Shared {
        std::size_t count = 1;
        std::vector<Location> sorted;
        Hash128 digest;
        // Checked in debug builds.
        std::thread::id owner = std::this_thread::get_id();
    };
    void retain() const noexcept;
    void release() noexcept;
    Shared* p_ = nullptr;
};

struct FlowWork {
    std::span<const FlowChild> children;
    std::size_t cursor = 0;
    std::optional<BlockSpill> spill;
    // Floats that did not fit, or that came while others waited, in order.
    CowVec<const FlowPlacement*> floats;
    // Footnotes not placed in an earlier column, in order.
    CowVec<Content> footnotes;
    // The frames of a footnote entry still to be placed.
    std::optional<std::vector<Frame>> footnote_spill;
    // Start and end tags met but not yet attached to an in-flow frame.
    CowVec<const Tag*> tags;
    FlowSkips skips;
    // When set, the furthest cursor any copy of this work has reached: the
    // children a region looked at end there.
    std::size_t* reach = nullptr;

    bool has_child() const noexcept { return cursor < children.size(); }
    const FlowChild& child() const noexcept { return children[cursor]; }
    // Moves past the first remaining child; there must be one.
    void advance();
    bool done() const noexcept {
        return !has_child() && !spill && floats.empty() && !footnote_spill && footnotes.empty();
    }
};

FlowWork clone_flow_work(const FlowWork& work);

// The key of the child locators a flow splits off for its regions and
// columns: the hash of the unit value.
Hash128 flow_unit_key();

// Why a step stopped early: the region is finished (forced when the flow
// asked for it), an area must be laid out again, or layout failed.
struct FlowStop {
    enum class Kind : uint8_t { RegionDone = 0, Redo = 1, Failed = 2 };
    Kind kind = Kind::RegionDone;
    bool forced = false;
    PlacementScope scope = PlacementScope::Column;
    Diagnostics diagnostics;

    static FlowStop region_done(bool forced) { return FlowStop{Kind::RegionDone, forced, {}, {}}; }
    static FlowStop redo(PlacementScope scope) { return FlowStop{Kind::Redo, false, scope, {}}; }
    static FlowStop failed(Diagnostics d) { return FlowStop{Kind::Failed, false, {}, std::move(d)}; }
};

// Success, or the stop.
class [[nodiscard]] FlowStep {
public:
    FlowStep() = default;
    FlowStep(FlowStop stop) : stop_(std::move(stop)) {}
    static FlowStep ok() { return FlowStep(); }
    bool is_ok() const noexcept { return !stop_; }
    explicit operator bool() const noexcept { return is_ok(); }
    FlowStop& stop() & { return *stop_; }
    FlowStop&& stop() && { return std::move(*stop_); }

private:
    std::optional<FlowStop> stop_;
};

// A step that yields a frame.
using FlowFrameStep = Result<Frame, FlowStop>;

// The floats and footnotes of one area. Its insertions are top size +
// bottom size high.
struct FlowInsertions {
    struct Placed {
        const FlowPlacement* child = nullptr;
        Frame frame;
    };
    std::optional<Frame> separator;
    std::vector<Placed> top_floats;
    std::vector<Placed> bottom_floats;
    std::vector<Frame> footnotes;
    std::vector<Location> skips;
    Abs top_size;
    Abs bottom_size;
    Abs width;

    double height() const noexcept { return top_size.to_raw() + bottom_size.to_raw(); }
    bool contains(Location loc) const noexcept;
};

void insertions_push_separator(FlowInsertions& ins, const FlowConfig& config, Frame separator);
void insertions_push_footnote(FlowInsertions& ins, const FlowConfig& config, Frame entry);

// The composition of one region.
struct FlowComposer {
    Engine& engine;
    FlowWork& work;
    const FlowConfig& config;
    FlowInsertions region_insertions;
    FlowInsertions column_insertions;
    // Footnotes that came while the column took no new ones.
    std::vector<Content> footnote_queue;
    // The remaining frames of an entry placed in this column.
    std::optional<std::vector<Frame>> footnote_spill;
    std::size_t column = 0;
    Size region_base;

    double insertion_width() const noexcept {
        return std::max(region_insertions.width.to_raw(), column_insertions.width.to_raw());
    }
    bool skipped(Location loc) const;
};

// The region's frame, or the error.
SourceResult<Frame> compose_region(Engine& engine, FlowWork& work, const FlowConfig& config, const Locator& locator,
                                   const Regions& regions);

FlowFrameStep compose_columns(FlowComposer& composer, const Locator& locator, const Regions& regions);
FlowFrameStep flow_compose(FlowComposer& composer, const Locator& locator, const Regions& regions);
FlowStep place_float(FlowComposer& composer, const FlowPlacement& placed, const Regions& regions, bool clearance,
                     bool migratable);
FlowStep place_frame_footnotes(FlowComposer& composer, const Regions& regions, const Frame& frame, Abs flow_need,
                               bool breakable, bool migratable);
FlowStep place_footnote(FlowComposer& composer, const Content& note, Regions& regions, Abs flow_need, bool migratable);
Frame finalize_insertions(FlowInsertions insertions, FlowWork& work, const FlowConfig& config, Frame inner);

// The height a parent-scoped float in column `column` of `count` sees: the
// first count − column heights of the regions, divided by count.
double parent_float_remaining(const Regions& regions, std::size_t column, std::size_t count);
// Whether an automatic float whose need lies `used` below the top of a
// base height goes to the top.
bool float_auto_top(double base_height, double remaining, double need);
// The start tags of `elem`'s elements in a frame, depth first in item
// order, with their vertical offset (group transforms not applied); the
// footnotes among them.
std::vector<std::pair<double, Content>> find_frame_starts(const Frame& frame, const Element& elem);
std::vector<std::pair<double, Content>> find_frame_footnotes(const Frame& frame);

} // namespace glyve
