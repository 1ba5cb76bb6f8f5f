#pragma once
// `FlowChild`: one prepared child of a flow, a small tagged value; the
// larger payloads live in the call's `FlowArena` (one stable list per
// payload type: stable addresses, destructors run, all released when the
// flow returns). Payloads borrow their content and chains from the realized
// pairs, which outlive the flow call.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "glyve-layout/src/flow/cache_cell.hpp"
#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/layout/place.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve-utils/src/stable_list.hpp"

namespace glyve {

// One line of a paragraph: its frame, its alignment and the height that
// must still be free to place it (more than its own where lines keep
// together against orphans and widows).
struct FlowLine {
    Frame frame;
    Axes<ResolvedAlignment> align;
    Abs need;
};

// An unbreakable block (or one of fractional height, then `fr`); `cell`
// keeps its last layout.
struct FlowBlock {
    Axes<ResolvedAlignment> align;
    bool sticky = false;
    bool alone = false; // the flow's only pair
    std::optional<Fraction> fr;
    const Content* elem = nullptr;
    StyleChain styles;
    Locator locator;
    ChildCache<Frame> cell;
};

// A breakable block; `cell` keeps its last layout.
struct FlowBreakable {
    Axes<ResolvedAlignment> align;
    bool sticky = false;
    bool alone = false;
    const Content* elem = nullptr;
    StyleChain styles;
    Locator locator;
    ChildCache<Fragment> cell;
};

// A placed element: where it goes (align_y unset for automatic, and none
// when the alignment is horizontal only), its scope and float, clearance
// and displacement, and its own alignment setting as given; `cell` keeps
// its last layout.
struct FlowPlacement {
    enum class YAlign : uint8_t { Auto, None, Fixed };
    ResolvedAlignment align_x = ResolvedAlignment::Start;
    YAlign y_kind = YAlign::None;
    ResolvedAlignment align_y = ResolvedAlignment::Start; // when Fixed
    PlacementScope scope = PlacementScope::Column;
    bool float_ = false;
    Abs clearance;
    Axes<RelAbs> delta;
    const Content* elem = nullptr;
    StyleChain styles;
    Locator locator;
    Smart<Alignment> alignment = Smart<Alignment>::auto_();
    ChildCache<Frame> cell;
};

struct FlowChild {
    enum class Kind : uint8_t { Tag = 0, Spacing = 1, FrSpacing = 2, Line = 3, Block = 4, Breakable = 5,
                                Placement = 6, Flush = 7, ColBreak = 8 };
    Kind kind = Kind::Flush;
    // Spacing: the weakness level; FrSpacing: 0, 1 (weak `v`) or 2 (a
    // block's fractional side); ColBreak: the weak flag.
    uint8_t byte = 0;
    // Spacing: the ratio (as a fraction of the region) and the absolute
    // part; FrSpacing: the fraction in `amount`.
    double ratio = 0;
    union {
        double amount;
        const Tag* tag;
        FlowLine* line;
        FlowBlock* block;
        FlowBreakable* breakable;
        FlowPlacement* placement;
    };

    FlowChild() : amount(0) {}
    static FlowChild of_tag(const Tag& t) {
        FlowChild c;
        c.kind = Kind::Tag;
        c.tag = &t;
        return c;
    }
    static FlowChild of_spacing(RelAbs r, uint8_t weakness) {
        FlowChild c;
        c.kind = Kind::Spacing;
        c.byte = weakness;
        c.ratio = r.rel.get();
        c.amount = r.abs.to_raw();
        return c;
    }
    static FlowChild of_fr(Fraction f, uint8_t byte) {
        FlowChild c;
        c.kind = Kind::FrSpacing;
        c.byte = byte;
        c.amount = f.get();
        return c;
    }
    static FlowChild of_line(FlowLine& l) {
        FlowChild c;
        c.kind = Kind::Line;
        c.line = &l;
        return c;
    }
    static FlowChild of_block(FlowBlock& b) {
        FlowChild c;
        c.kind = Kind::Block;
        c.block = &b;
        return c;
    }
    static FlowChild of_breakable(FlowBreakable& b) {
        FlowChild c;
        c.kind = Kind::Breakable;
        c.breakable = &b;
        return c;
    }
    static FlowChild of_placement(FlowPlacement& p) {
        FlowChild c;
        c.kind = Kind::Placement;
        c.placement = &p;
        return c;
    }
    static FlowChild of_flush() { return FlowChild(); }
    static FlowChild of_colbreak(bool weak) {
        FlowChild c;
        c.kind = Kind::ColBreak;
        c.byte = weak ? 1 : 0;
        return c;
    }
    RelAbs spacing() const noexcept { return RelAbs{Ratio::of(ratio), Abs::from_raw(amount)}; }
};

struct FlowArena {
    StableList<FlowLine> lines;
    StableList<FlowBlock> blocks;
    StableList<FlowBreakable> breakables;
    StableList<FlowPlacement> placements;
    // The stores of children collected on other threads, which live as
    // long as these.
    std::vector<std::unique_ptr<FlowArena>> parts;
};

} // namespace glyve
