#include "glyve-library/src/visualize/curve.hpp"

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

} // namespace
} // namespace glyve
