/*
 * Runs each case there and back: it computes the pod for a base size, makes a frame of the pod's
 * size, grows it by the same inset and checks size and content position.
 */
#include "glyve-layout/src/shapes/box_geometry.hpp"

#include <gtest/gtest.h>

namespace glyve::box_geometry_test {

RelAbs pt(double v) { return RelAbs{Ratio::zero(), Abs::pt(v)}; }
// Takes 10 for 10%, stored as the ratio 0.1.
RelAbs percent(double v) { return RelAbs{Ratio::of(v / 100), Abs::zero()}; }
Sizing full_width() { return Sizing::of_rel(Rel{Ratio::one(), Length{}}); }

TEST(BoxGeometry, PodAndGrowth) {
    struct Case {
        const char* name;
        Sizing width, height;
        Sides<RelAbs> inset;
        Size base;
        Size pod;
        Axes<bool> expand;
        Size grown; // of a frame of the pod's size
        Point moved;
    };
    // With 10pt on all sides, 400 × 300 shrinks by 20pt per axis to 380 × 280 and grows back. With
    // 10% left and right, 500 - 500 × 0.2 = 400, and 400 / 0.8 = 500. With 50% on all sides the
    // pod is 0 × 0, and growing it divides 0 by 0, which counts as 0.
    const std::vector<Case> cases = {
        {"width 100%, inset 10pt", full_width(), Sizing::auto_(), Sides<RelAbs>::splat(pt(10)),
         Size{Abs::pt(400), Abs::pt(300)}, Size{Abs::pt(380), Abs::pt(280)}, {true, false},
         Size{Abs::pt(400), Abs::pt(300)}, Point{Abs::pt(10), Abs::pt(10)}},
        {"inset 10% left and right", full_width(), Sizing::auto_(), Sides<RelAbs>{percent(10), {}, percent(10), {}},
         Size{Abs::pt(500), Abs::pt(100)}, Size{Abs::pt(400), Abs::pt(100)}, {true, false},
         Size{Abs::pt(500), Abs::pt(100)}, Point{Abs::pt(50), Abs::zero()}},
        {"fractional height", Sizing::auto_(), Sizing::of_fr(Fraction::of(1)), Sides<RelAbs>{},
         Size{Abs::pt(100), Abs::pt(80)}, Size{Abs::pt(100), Abs::pt(80)}, {false, true},
         Size{Abs::pt(100), Abs::pt(80)}, Point{}},
        // Ratios of 100 % on an axis leave nothing to grow back into.
        {"inset 50%", Sizing::auto_(), Sizing::auto_(), Sides<RelAbs>::splat(percent(50)),
         Size{Abs::pt(100), Abs::pt(80)}, Size{}, {false, false}, Size{}, Point{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LayoutRegion pod = single_region_pod(c.width, c.height, c.inset, StyleChain(), c.base);
        EXPECT_NEAR(pod.size.width.to_pt(), c.pod.width.to_pt(), 1e-9);
        EXPECT_NEAR(pod.size.height.to_pt(), c.pod.height.to_pt(), 1e-9);
        EXPECT_EQ(pod.expand, c.expand);
        Frame frame = frame_new(pod.size);
        // An item at the origin, so that its position after growing is exactly the offset applied.
        frame_push(frame, Point::zero(), Shape{LineGeometry{Point{Abs::pt(1), Abs::zero()}}});
        frame_grow_by_inset(frame, c.inset);
        // Compared with a tolerance, since ratios such as 0.1 have no exact binary form.
        EXPECT_NEAR(frame.size.width.to_pt(), c.grown.width.to_pt(), 1e-9);
        EXPECT_NEAR(frame.size.height.to_pt(), c.grown.height.to_pt(), 1e-9);
        EXPECT_NEAR(frame_items(frame)[0].first.x.to_pt(), c.moved.x.to_pt(), 1e-9);
        EXPECT_NEAR(frame_items(frame)[0].first.y.to_pt(), c.moved.y.to_pt(), 1e-9);
    }
}

} // namespace glyve::box_geometry_test
