/*
 * Checks the drawing of styled rectangles by building shapes for small inputs and comparing them
 * with curves worked out by hand. Small builders make strokes, sizes and radii, and `describe`
 * reduces the resulting shapes to a string, so one table can pin which case is chosen, how many
 * shapes come out and in what order. The tests after the table look at coordinates: the middle
 * line, the outline of a band, caps, clamped radii, mirroring and the cubic behind an arc. They
 * share only the two constant paints.
 */
#include "glyve-layout/src/shapes/styled_rect.hpp"

#include <gtest/gtest.h>

#include <string>

#include "glyve-library/src/foundations/test_values.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::styled_rect_test {

const Paint kRed = *Paint::from_value(test::color(ProcessColor::rgb(1, 0, 0)));
const Paint kBlue = *Paint::from_value(test::color(ProcessColor::rgb(0, 0, 1)));

FixedStroke solid(double thickness, LineCap cap = LineCap::Butt) {
    FixedStroke s;
    s.paint = kRed;
    s.thickness = Abs::pt(thickness);
    s.cap = cap;
    return s;
}

// Differs from `solid` in nothing but the dash, so a row using it shows what the dash alone
// changes. No test measures the 2pt and 1pt lengths.
FixedStroke dashed(double thickness) {
    FixedStroke s = solid(thickness);
    FixedDashPattern dash;
    dash.array.push_back({false, Abs::pt(2)});
    dash.array.push_back({false, Abs::pt(1)});
    s.dash = std::move(dash);
    return s;
}

// Negative lengths pass through unchanged, which the mirroring test needs.
Size size(double w, double h) { return Size{Abs::pt(w), Abs::pt(h)}; }
Corners<RelAbs> radii(double r) { return Corners<RelAbs>::splat(RelAbs{Ratio::zero(), Abs::pt(r)}); }
Sides<FixedStroke> all(const FixedStroke& s) { return Sides<FixedStroke>::splat(s); }

// "rect" or the curve's items (M, L, C, Z), then "+fill" and "+stroke".
std::string describe(const Shape& shape) {
    std::string out;
    if (std::holds_alternative<Size>(shape.geometry)) {
        out = "rect";
    } else {
        for (const CurveItem& item : std::get<Curve>(shape.geometry).items) {
            // The item kind indexes the string, so the letters must stay in the order of the
            // `CurveItemKind` values. Reordering that enum would mislabel items without a compile
            // error.
            out += "MLCZ"[static_cast<int>(item.kind)];
        }
    }
    // Only the presence of a paint or stroke is recorded. Which paint it is has to be compared
    // separately.
    if (shape.fill) out += "+fill";
    if (shape.stroke) out += "+stroke";
    return out;
}

// Keeps the order of the list, so an expected string also fixes the drawing order: a fill listed
// after its border would fail.
std::string describe(const SmallVec<Shape, 4>& shapes) {
    std::string out;
    for (const Shape& s : shapes) out += (out.empty() ? "" : " ") + describe(s);
    return out;
}

const Curve& curve_of(const Shape& s) { return std::get<Curve>(s.geometry); }

// Points must agree to 0.001pt on each axis. `what` names the point in a failure, whose reported
// line is in this helper and not at the caller.
void expect_point(Point p, double x, double y, const char* what) {
    EXPECT_NEAR(p.x.to_pt(), x, 0.001) << what;
    EXPECT_NEAR(p.y.to_pt(), y, 0.001) << what;
}

TEST(StyledRect, ShapesByCase) {
    Sides<FixedStroke> top_only;
    top_only.top = solid(1);
    Sides<FixedStroke> top_dashed;
    top_dashed.top = dashed(1);
    struct Row {
        const char* what;
        Corners<RelAbs> radius;
        std::optional<Paint> fill;
        Sides<FixedStroke> stroke;
        const char* expected;
    };
    const Row rows[] = {
        {"equal strokes, square corners", {}, kBlue, all(solid(1)), "rect+fill+stroke"},
        {"no fill, no strokes", {}, std::nullopt, {}, "rect"},
        {"rounded, strokes as thick as the radius allows", radii(5), kBlue, all(solid(1)),
         "MCLCLCLCZ+fill MLCLCLCLC+stroke"},
        // The middle radius (0.2pt − 0.5pt) is below the half thickness.
        {"rounded less than the stroke is thick", radii(0.2), kBlue, all(solid(1)),
         "MLLLZ+fill MLLCLCLCLCLLLLZ+fill"},
        {"a fill without strokes", radii(5), kBlue, {}, "MCLCLCLCZ+fill"},
        {"only the top stroked", {}, std::nullopt, top_only, "MLLLLZ+fill"},
        {"a dashed top is stroked", {}, std::nullopt, top_dashed, "ML+stroke"},
        {"dashed all round is stroked", radii(0.2), std::nullopt, all(dashed(1)), "MLLLL+stroke"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(describe(styled_rect_shapes(size(100, 40), r.radius, r.fill, r.stroke)), r.expected) << r.what;
    }
}

TEST(StyledRect, PlainCaseCarriesFillAndStroke) {
    const SmallVec<Shape, 4> shapes = styled_rect_shapes(size(100, 40), {}, kBlue, all(solid(1)));
    // Asserted, not expected: a failure leaves the test before `shapes[0]` is read from a list
    // that may be empty.
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(std::get<Size>(shapes[0].geometry), size(100, 40));
    EXPECT_EQ(shapes[0].fill, kBlue);
    EXPECT_EQ(shapes[0].stroke, solid(1));
}

TEST(StyledRect, RoundedBorderIsOneStrokedLoopFromTheTopLeft) {
    const SmallVec<Shape, 4> shapes = styled_rect_shapes(size(100, 40), radii(5), kBlue, all(solid(1)));
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[1].stroke, solid(1));
    EXPECT_FALSE(shapes[1].fill);
    const Curve& line = curve_of(shapes[1]);
    // Along the middle of the stroke: the middle radius is 5pt − 0.5pt.
    expect_point(line.items.front().end, 4.5, 0, "starts at the top-left middle end");
    // The loop closes by returning to its first coordinates. Its string in the table, MLCLCLCLC,
    // has no Z.
    expect_point(line.items.back().end, 4.5, 0, "ends there");
    // 100pt − 4.5pt, the middle radius measured back from the right edge.
    expect_point(line.items[1].end, 95.5, 0, "top-right middle start");
    // The fill follows the same middle line.
    expect_point(curve_of(shapes[0]).items[0].end, 0, 4.5, "fill starts at the top-left middle start");
}

TEST(StyledRect, TopOnlyIsOneBand) {
    Sides<FixedStroke> stroke;
    stroke.top = solid(1);
    const SmallVec<Shape, 4> shapes = styled_rect_shapes(size(100, 40), {}, std::nullopt, stroke);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].fill, kRed);
    EXPECT_FALSE(shapes[0].stroke);
    const Curve& band = curve_of(shapes[0]);
    // The 1pt stroke straddles the top edge, so the band spans y from −0.5 to 0.5. With the left
    // side unstroked, x stays at 0. The repeated {0, −0.5} is intended: at a square corner two
    // successive outline points coincide, and dropping one would shift the later indices.
    const double expected[][2] = {{0, 0.5}, {0, -0.5}, {0, -0.5}, {100, -0.5}, {100, 0.5}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        expect_point(band.items[i].end, expected[i][0], expected[i][1], "band point");
    }
}

TEST(StyledRect, CapsAtAnOpenEnd) {
    Sides<FixedStroke> round;
    round.top = solid(1, LineCap::Round);
    // Copied by value on purpose: the shape list is a temporary that dies at the end of this
    // statement, so a reference from `curve_of` would dangle.
    const Curve rounded = curve_of(styled_rect_shapes(size(100, 40), {}, std::nullopt, round)[0]);
    EXPECT_EQ(describe(styled_rect_shapes(size(100, 40), {}, std::nullopt, round)), "MCLLLCLZ+fill");
    // One cubic from the inner to the outer middle point, bulging outwards
    // by about 4/3 of the half thickness (its centre sits one unit inside
    // the band).
    const CurveItem& cap = rounded.items[1];
    expect_point(cap.end, 0, -0.5, "the cap ends at the outer corner");
    EXPECT_NEAR(cap.control1.x.to_pt(), -0.656, 0.001);
    EXPECT_NEAR(cap.control2.x.to_pt(), -0.656, 0.001);
    // The end cap mirrors it at the top-right.
    EXPECT_NEAR(rounded.items[5].control1.x.to_pt(), 100.656, 0.001);

    Sides<FixedStroke> square;
    square.top = solid(1, LineCap::Square);
    const Curve squared = curve_of(styled_rect_shapes(size(100, 40), {}, std::nullopt, square)[0]);
    // A square cap pushes both edges of the band out by the half thickness, 0.5pt, before the
    // outline reaches the corner at x = 0.
    const double expected[][2] = {{0, 0.5}, {-0.5, 0.5}, {-0.5, -0.5}, {0, -0.5}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        expect_point(squared.items[i].end, expected[i][0], expected[i][1], "square cap");
    }
}

TEST(StyledRect, RadiusIsClamped) {
    const std::optional<RelAbs> big = RelAbs{Ratio::zero(), Abs::pt(80)};
    const std::optional<RelAbs> half = RelAbs{Ratio::of(0.5), Abs::zero()};
    const RectSides none = rect_sides({});
    const RectSides four = rect_sides(all(solid(4)));
    Sides<FixedStroke> top_only;
    top_only.top = solid(4);
    const RectSides one = rect_sides(top_only);
    const Abs h = Abs::pt(20);
    EXPECT_NEAR(rect_corner_radius(big, h, none, RectCornerKind::TopLeft).to_pt(), 20, 1e-9);
    // Both sides at the corner are 4pt thick, so the limit is 20 + 2 = 22pt.
    EXPECT_NEAR(rect_corner_radius(big, h, four, RectCornerKind::BottomRight).to_pt(), 22, 1e-9);
    // At the top-left only the top is stroked. One stroked side adds nothing, and the limit stays
    // 20pt.
    EXPECT_NEAR(rect_corner_radius(big, h, one, RectCornerKind::TopLeft).to_pt(), 20, 1e-9);
    // Half of 2m, with m = 22pt: 0.5 × 44 = 22pt.
    EXPECT_NEAR(rect_corner_radius(half, h, four, RectCornerKind::TopLeft).to_pt(), 22, 1e-9);
    EXPECT_NEAR(rect_corner_radius(std::nullopt, h, four, RectCornerKind::TopLeft).to_pt(), 0, 1e-9);
    const std::optional<RelAbs> infinite = RelAbs{Ratio::of(1e308), Abs::pt(3)};
    // Doubling 1e308 overflows to infinity, so the relative part counts as 0 and the absolute 3pt
    // remains.
    EXPECT_NEAR(rect_corner_radius(infinite, Abs::from_raw(1e308), none, RectCornerKind::TopLeft).to_pt(), 3, 1e-9);
}

TEST(StyledRect, NegativeWidthMirrors) {
    Sides<FixedStroke> stroke;
    stroke.top = solid(1, LineCap::Round);
    stroke.left = solid(2);
    Corners<RelAbs> r = radii(6);
    r.top_right = RelAbs{};
    const SmallVec<Shape, 4> right = styled_rect_shapes(size(100, 40), r, kBlue, stroke);
    const SmallVec<Shape, 4> left = styled_rect_shapes(size(-100, 40), r, kBlue, stroke);
    // Equal strings mean equal shape counts and item kinds, which keeps the indexing of `left` and
    // `b` below within bounds.
    ASSERT_EQ(describe(right), describe(left));
    for (std::size_t i = 0; i < right.size(); ++i) {
        const Curve& a = curve_of(right[i]);
        const Curve& b = curve_of(left[i]);
        for (std::size_t j = 0; j < a.items.size(); ++j) {
            // A close item only leads back to the start and has no point of its own to mirror.
            if (a.items[j].kind == CurveItemKind::Close) continue;
            for (auto member : {&CurveItem::control1, &CurveItem::control2, &CurveItem::end}) {
                // The width's sign multiplies x alone: a point at x = 94 lands at −94, with y
                // unchanged.
                EXPECT_NEAR((b.items[j].*member).x.to_raw(), -(a.items[j].*member).x.to_raw(), 1e-6);
                EXPECT_NEAR((b.items[j].*member).y.to_raw(), (a.items[j].*member).y.to_raw(), 1e-6);
            }
        }
    }
}

TEST(StyledRect, QuarterArcIsOneCubic) {
    Curve curve;
    curve_move_then_cubic(curve, Point{Abs::pt(10), Abs::zero()}, Point::zero(), Point{Abs::zero(), Abs::pt(10)});
    ASSERT_EQ(curve.items.size(), 2u);
    EXPECT_EQ(curve.items[0], CurveItem::move(Point{Abs::pt(10), Abs::zero()}));
    // For a quarter circle the controls lie about 0.5523 of the radius along the tangents: 10 ×
    // 0.5523 = 5.523.
    expect_point(curve.items[1].control1, 10, 5.523, "control 1");
    expect_point(curve.items[1].control2, 5.523, 10, "control 2");
    expect_point(curve.items[1].end, 0, 10, "end");
    // A degenerate arc yields no NaN.
    Curve flat;
    // Start, centre and end coincide, so the radius is 0 and a division by it could give NaN. Item
    // 0 is the line, item 1 the cubic.
    curve_line_then_cubic(flat, Point::zero(), Point::zero(), Point::zero());
    EXPECT_TRUE(flat.items[1].control1.is_zero());
}

} // namespace glyve::styled_rect_test
