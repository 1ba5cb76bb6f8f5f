#include "glyve-layout/src/math/cancel/cancel.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"

namespace glyve::cancel_test {
namespace {

struct Line {
    Point start; // the end below the midpoint before turning
    Point end;
};

// The drawn line's two ends in the frame's coordinates.
Line line_of(const Frame& frame) {
    const auto items = frame_items(frame);
    EXPECT_EQ(items.size(), 1u);
    const GroupItem& group = std::get<GroupItem>(items[0].second);
    const auto inner = frame_items(group.frame);
    EXPECT_EQ(inner.size(), 1u);
    const Shape& shape = std::get<Shape>(inner[0].second);
    const Point at = inner[0].first;
    const Point to = std::get<LineGeometry>(shape.geometry).to;
    return Line{group.transform.get().apply(at), group.transform.get().apply(at + to)};
}

SourceResult<Frame> draw(testing::TestEngine& t, bool invert, CancelAngle angle, RelAbs length, Size body,
                         Span span = Span::detached()) {
    return draw_cancel_line(t.engine, FixedStroke{}, invert, angle, StyleChain(), span, length, body);
}

RelAbs full(double extra_pt = 0) { return RelAbs{Ratio::one(), Abs::pt(extra_pt)}; }

void expect_point(Point p, double x, double y) {
    EXPECT_NEAR(p.x.to_pt(), x, 1e-6);
    EXPECT_NEAR(p.y.to_pt(), y, 1e-6);
}

TEST(CancelLine, DiagonalsAndLengths) {
    testing::TestEngine t;
    const Size body{Abs::pt(30), Abs::pt(40)};
    // From the centre: the default runs from the lower left to the upper
    // right corner, inverted from the upper left to the lower right.
    const Line plain = line_of(*draw(t, false, std::monostate{}, full(), body));
    expect_point(plain.start, -15, 20);
    expect_point(plain.end, 15, -20);
    const Line inverted = line_of(*draw(t, true, std::monostate{}, full(), body));
    expect_point(inverted.start, 15, 20);
    expect_point(inverted.end, -15, -20);
    // 100 % + 2pt overshoots the diagonal (50 pt) by 1 pt at each end.
    const Line longer = line_of(*draw(t, false, std::monostate{}, full(2), body));
    expect_point(longer.start, -15 * 26.0 / 25, 20 * 26.0 / 25);
    // A given angle is used as it is: 90° is horizontal.
    const Line given = line_of(*draw(t, false, Angle::from_deg(90), RelAbs{Ratio::zero(), Abs::pt(10)}, body));
    expect_point(given.start, -5, 0);
    expect_point(given.end, 5, 0);
}

TEST(CancelLine, DegenerateBodies) {
    testing::TestEngine t;
    // Zero height: arctan(+inf), the horizontal line; zero size: angle 0.
    const Line flat = line_of(*draw(t, false, std::monostate{}, full(), Size{Abs::pt(10), Abs::zero()}));
    expect_point(flat.start, -5, 0);
    expect_point(flat.end, 5, 0);
    const Line dot = line_of(*draw(t, false, std::monostate{}, RelAbs{Ratio::one(), Abs::pt(4)}, Size{}));
    expect_point(dot.start, 0, 2);
    expect_point(dot.end, 0, -2);
}

SourceResult<Value> returns_int(Engine&, Tracked<Context>, Args& args) {
    TRY(args_expect<Angle>(args, "angle"));
    return Value::integer(1);
}
SourceResult<Value> doubles(Engine&, Tracked<Context>, Args& args) {
    const Angle a = TRY(args_expect<Angle>(args, "angle"));
    return Value(Angle::from_rad(2 * a.to_rad()));
}
SourceResult<Value> fails(Engine&, Tracked<Context>, Args& args) {
    TRY(args_expect<Angle>(args, "angle"));
    return err(diagnostics_from_one(SourceDiagnostic::error(args.span, Str("angle failed"))));
}
constinit const NativeFunc kReturnsInt{.name = "returns-int", .wrapper = &returns_int};
constinit const NativeFunc kDoubles{.name = "doubles", .wrapper = &doubles};
constinit const NativeFunc kFails{.name = "fails", .wrapper = &fails};

TEST(CancelLine, AngleFunctions) {
    testing::TestEngine t;
    const Size body{Abs::pt(10), Abs::pt(10)};
    // Called with the default angle: twice 45° is horizontal.
    const SourceResult<Frame> doubled = draw(t, false, Value(Func::native(kDoubles)), RelAbs{Ratio::zero(), Abs::pt(10)}, body);
    ASSERT_TRUE(doubled) << testing::only_error(doubled);
    const Line twice = line_of(*doubled);
    expect_point(twice.end, 5, 0);
    const Span at = Span::detached();
    EXPECT_EQ(testing::only_error(draw(t, false, Value(Func::native(kReturnsInt)), full(), body, at)),
              "expected angle, found integer");
    EXPECT_EQ(testing::only_error(draw(t, false, Value(Func::native(kFails)), full(), body)), "angle failed");
}

} // namespace
} // namespace glyve::cancel_test
