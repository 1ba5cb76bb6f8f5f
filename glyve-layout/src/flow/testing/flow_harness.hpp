/*
 * Drives composition over a `FlowChildren` list and turns the resulting frames into text that
 * tests can compare. A test fills `fc` and `config`, then calls `compose` for a run of regions or
 * `distribute` for a single column; both start from a fresh `work`. Frames go to `test_dump` for a
 * nested listing or to `rows_of` for a compact one.
 */
#pragma once
// Test-only: runs composition over hand-built children (flow_children.hpp)
// region after region, and dumps frames one item per line.

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "glyve-layout/src/flow/compose.hpp"
#include "glyve-layout/src/flow/distribute.hpp"
#include "glyve-layout/src/flow/testing/flow_children.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-realize/src/realize.hpp"

namespace glyve::testing {

// `h` is both the first region's height and the full height; the backlog does not change the
// latter. By default the width expands and the height does not.
inline Regions test_regions(double w, double h, std::vector<double> backlog = {},
                            std::optional<double> last = std::nullopt, Axes<bool> expand = {true, false}) {
    Regions r{Size{Abs::pt(w), Abs::pt(h)}, Abs::pt(h), {}, std::nullopt, expand};
    for (double b : backlog) r.backlog.push_back(Abs::pt(b));
    if (last) r.last = Abs::pt(*last);
    return r;
}

// Rounds to thousandths so that conversion noise does not show: 12.3456 prints as 12.346. The
// stream's default of six significant digits also applies, so 1234.567 prints as 1234.57.
inline std::string test_pt(Abs a) {
    std::ostringstream s;
    s << std::round(a.to_raw() / Abs::kRawPerPt * 1000) / 1000;
    return s.str();
}

// "frame WxH" then one line per item: "y=Y h=H" for frames (with "x=X"
// when not 0), "tag y=Y", "shape" for drawn boxes, nested frames indented.
inline void test_dump_into(const Frame& frame, int depth, std::string& out) {
    for (const PositionedItem& item : frame_items(frame)) {
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ');
        const Point at = item.first;
        if (const auto* g = std::get_if<GroupItem>(&item.second)) {
            out += "frame";
            if (!at.x.is_zero()) out += " x=" + test_pt(at.x);
            out += " y=" + test_pt(at.y) + " " + test_pt(g->frame.size.width) + "x" + test_pt(g->frame.size.height);
            if (g->parent) out += g->parent->flag ? " note" : " float";
            out += "\n";
            test_dump_into(g->frame, depth + 1, out);
        } else if (std::holds_alternative<Tag>(item.second)) {
            out += "tag y=" + test_pt(at.y) + "\n";
        } else {
            out += "shape\n";
        }
    }
}

inline std::string test_dump(const Frame& frame, bool shapes = false) {
    std::string out = "size " + test_pt(frame.size.width) + "x" + test_pt(frame.size.height) + "\n";
    test_dump_into(frame, 0, out);
    // Boxes from `test_box` draw a shape, which would clutter the listing. Matching on the word
    // works because no other line of the dump contains it.
    if (!shapes) {
        std::string kept;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            if (line.find("shape") == std::string::npos) kept += line + "\n";
        }
        return kept;
    }
    return out;
}

// Only the outer items, each as "y:h" (frames) or "t" (tags).
inline std::string test_rows(const Frame& frame) {
    std::string out;
    for (const PositionedItem& item : frame_items(frame)) {
        if (!out.empty()) out += " ";
        if (const auto* g = std::get_if<GroupItem>(&item.second)) {
            out += test_pt(item.first.y) + ":" + test_pt(g->frame.size.height);
        } else if (std::holds_alternative<Tag>(item.second)) {
            out += "t";
        } else {
            out += "s";
        }
    }
    return out;
}

// One bracketed row list per frame.
inline std::string rows_of(const Fragment& frames) {
    std::string out;
    // A frame with no items still shows, as [], so the brackets give the number of frames.
    for (const Frame& f : frames) out += "[" + test_rows(f) + "]";
    return out;
}

struct FlowHarness {
    TestEngine te;
    FlowChildren fc;
    FlowConfig config;
    FlowWork work;

    explicit FlowHarness(FlowKind kind = FlowKind::Block) {
        // The memo cache outlives a harness; clearing it keeps results of earlier tests from
        // answering for this one.
        memo::clear();
        te.routines.realize = &realize;
        config.kind = kind;
    }
    Engine& engine() { return te.engine; }

    // One frame per region until the work is done, at most `limit`.
    SourceResult<Fragment> compose(Regions regions, std::size_t limit = 8) {
        work = FlowWork();
        work.children = fc.children;
        // Derives an even column width when none was set: 210pt with two columns and a 10pt gutter
        // gives 100pt. The result stays in `config`, so a later call keeps it.
        if (config.columns.count > 1 && config.columns.width.is_zero()) {
            const double count = static_cast<double>(config.columns.count);
            config.columns.width = Abs::from_raw(
                (regions.size.width.to_raw() - config.columns.gutter.to_raw() * (count - 1)) / count);
        }
        Fragment frames;
        // Composes before asking `done`, so an empty flow still gives one frame. Reaching `limit`
        // is no error: the frames made so far are returned.
        for (std::size_t i = 0; i < limit; ++i) {
            SourceResult<Frame> frame = compose_region(te.engine, work, config, locator_root(), regions);
            if (!frame) return err(std::move(frame).error());
            frames.push_back(std::move(*frame));
            if (work.done()) break;
            regions_next(regions);
        }
        return frames;
    }
    // One column's distribution alone.
    FlowFrameStep distribute(const Regions& regions) {
        work = FlowWork();
        work.children = fc.children;
        // Builds the composer directly instead of going through `compose_region`. No column width
        // is derived here, so `regions` must already have the width of one column.
        FlowComposer c{te.engine, work, config, {}, {}, {}, std::nullopt, 0, Size{regions.size.width, regions.full}};
        return distribute_column(c, regions);
    }
};

} // namespace glyve::testing
