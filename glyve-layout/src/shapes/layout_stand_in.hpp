#pragma once
// Test-only: a stand-in for flow layout in the engine's `layout_frame`
// routine. It answers a body of a fixed size (the region's size on forced
// axes), with one marker item at the origin and an optional baseline, and
// records every region it was asked to fill.

#include <optional>
#include <vector>

#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/layout/regions.hpp"

namespace glyve::testing {

struct LayoutStandIn {
    Size body{Abs::pt(40), Abs::pt(10)};
    std::optional<Abs> baseline;
    std::vector<LayoutRegion> seen;
};

inline LayoutStandIn& layout_stand_in() {
    static LayoutStandIn state;
    return state;
}

// The marker every stand-in body holds.
inline bool is_body_marker(const FrameItem& item) {
    const Shape* shape = std::get_if<Shape>(&item);
    return shape && std::holds_alternative<LineGeometry>(shape->geometry) && !shape->stroke;
}

inline SourceResult<Frame> layout_stand_in_frame(Engine&, const Content&, Locator&, StyleChain,
                                                 const LayoutRegion& region) {
    LayoutStandIn& s = layout_stand_in();
    s.seen.push_back(region);
    Frame frame = frame_new(Size{region.expand.x ? region.size.width : s.body.width,
                                 region.expand.y ? region.size.height : s.body.height});
    frame.baseline = s.baseline;
    frame_push(frame, Point::zero(), Shape{LineGeometry{Point{Abs::pt(1), Abs::zero()}}});
    return frame;
}

// A test engine whose routine is the stand-in, reset to its defaults.
inline void install_layout_stand_in(TestEngine& t) {
    layout_stand_in() = LayoutStandIn{};
    t.routines.layout_frame = &layout_stand_in_frame;
}

// Runs a block layouter with a fresh locator in an empty chain.
template <class Fn>
SourceResult<Frame> run_layouter(Fn layouter, TestEngine& t, const Content& elem, const LayoutRegion& region) {
    Locator locator;
    return layouter(elem, t.engine, locator, StyleChain(), region);
}

// Where the stand-in's marker ended up; none when it is gone.
inline std::optional<Point> body_marker_at(const Frame& frame) {
    for (const PositionedItem& item : frame_items(frame)) {
        if (is_body_marker(item.second)) return item.first;
    }
    return std::nullopt;
}

} // namespace glyve::testing
