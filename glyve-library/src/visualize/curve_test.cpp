#include "glyve-library/src/visualize/curve.hpp"
#include "glyve-library/src/visualize/curve_bounds.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace glyve {
namespace {

Size pt_size(double w, double h) { return Size{Abs::pt(w), Abs::pt(h)}; }
Point pt(double x, double y) { return Point{Abs::pt(x), Abs::pt(y)}; }

void expect_near(Point got, Point want) {
    EXPECT_NEAR(got.x.to_pt(), want.x.to_pt(), 1e-9);
    EXPECT_NEAR(got.y.to_pt(), want.y.to_pt(), 1e-9);
}

TEST(Curve, EllipseRunsClockwiseFromTheLeftSide) {
    const Curve c = ellipse_curve(pt_size(20, 10));
    ASSERT_EQ(c.items.size(), 5u);
    EXPECT_EQ(c.items[0].kind, CurveItemKind::Move);
    expect_near(c.items[0].end, pt(0, 5));
    const Point ends[] = {pt(10, 0), pt(20, 5), pt(10, 10), pt(0, 5)};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(c.items[i + 1].kind, CurveItemKind::Cubic);
        expect_near(c.items[i + 1].end, ends[i]);
    }

    const Curve unit = ellipse_curve(pt_size(2, 2));
    expect_near(unit.items[1].control1, pt(0, 1 - 0.551784));
    expect_near(unit.items[1].control2, pt(1 - 0.551784, 0));
}

TEST(Curve, DegenerateEllipses) {
    for (const CurveItem& item : ellipse_curve(pt_size(0, 0)).items) {
        for (Point p : {item.control1, item.control2, item.end}) EXPECT_EQ(p, pt(0, 0));
    }
    const Size nan_wide{Abs::from_raw(std::numeric_limits<double>::quiet_NaN()), Abs::pt(4)};
    const Curve c = ellipse_curve(nan_wide);
    ASSERT_EQ(c.items.size(), 5u);
    for (const CurveItem& item : c.items) {
        for (Point p : {item.control1, item.control2, item.end}) EXPECT_EQ(p.x.to_raw(), 0.0);
    }
}

TEST(Curve, RectangleCornersThenClose) {
    const Curve c = rect_curve(pt_size(3, 4));
    const Curve want{{CurveItem::move(pt(0, 0)), CurveItem::line(pt(3, 0)), CurveItem::line(pt(3, 4)),
                      CurveItem::line(pt(0, 4)), CurveItem::close()}};
    EXPECT_EQ(c, want);
}

void expect_bounds(const CurveBounds& got, Point min, Point max) {
    expect_near(got.min, min);
    expect_near(got.max, max);
}

TEST(CurveBounds, CubicsCountTheirBulgeNotTheirControls) {
    // Both controls at 100pt high: the arc itself peaks at 75pt.
    expect_bounds(cubic_bounds(pt(0, 0), pt(0, 100), pt(100, 100), pt(100, 0)), pt(0, 0), pt(100, 75));
    // A quadratic in cubic form (the leading term vanishes): the peak at t = 1/2.
    expect_bounds(cubic_bounds(pt(0, 0), pt(20, 40), pt(40, 40), pt(60, 0)), pt(0, 0), pt(60, 30));
    // An S-curve turns twice in x, below and beyond its ends.
    const CurveBounds s = cubic_bounds(pt(0, 0), pt(-30, 10), pt(60, 20), pt(30, 30));
    EXPECT_LT(s.min.x.to_pt(), -5);
    EXPECT_GT(s.max.x.to_pt(), 30);
    // A straight cubic stays within its ends.
    expect_bounds(cubic_bounds(pt(0, 0), pt(10, 10), pt(20, 20), pt(30, 30)), pt(0, 0), pt(30, 30));
}

TEST(CurveBounds, WholeCurves) {
    EXPECT_EQ(curve_bounds(Curve{}), std::nullopt);
    // The ellipse touches its box at the four segment ends.
    const std::optional<CurveBounds> e = curve_bounds(ellipse_curve(pt_size(20, 10)));
    ASSERT_TRUE(e);
    expect_bounds(*e, pt(0, 0), pt(20, 10));
    // Moves count; a cubic after a close starts from the closed path's start.
    const Curve c{{CurveItem::move(pt(10, 10)), CurveItem::line(pt(20, 10)), CurveItem::close(),
                   CurveItem::cubic(pt(10, -10), pt(10, -10), pt(10, 10))}};
    const std::optional<CurveBounds> b = curve_bounds(c);
    ASSERT_TRUE(b);
    expect_bounds(*b, pt(10, -5), pt(20, 10));
}

} // namespace
} // namespace glyve
