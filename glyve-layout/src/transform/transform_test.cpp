// The transforms over a stand-in for flow layout: transformed bounds, move,
// rotate, scale and skew with and without reflow, and their baselines.
#include "glyve-layout/src/transform/transform.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "glyve-layout/src/shapes/layout_stand_in.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/layout/grid/grid_test_support.hpp"
#include "glyve-library/src/layout/transform_elems.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::transform_layout_test {
namespace {

using testing::layout_stand_in;

const double kInf = std::numeric_limits<double>::infinity();
// Larger than the 40×10 body on both axes, with unequal sides so that a swap of width and height
// shows.
const LayoutRegion kLarge{Size{Abs::pt(1000), Abs::pt(500)}, {false, false}};

// With no ratio and no em part, the value depends on neither the region nor the font size.
Rel len(double v) { return Rel{Ratio::zero(), Length{Abs::pt(v), Em::zero()}}; }
ScaleAxis ratio(double r) { return ScaleAxis::custom(ScaleMeasure::of_ratio(Ratio::of(r))); }

// The tolerance absorbs the rounding of sines, cosines and tangents.
void expect_size(Size got, double w, double h) {
    EXPECT_NEAR(got.width.to_pt(), w, 1e-6);
    EXPECT_NEAR(got.height.to_pt(), h, 1e-6);
}

// The transform of the frame's one group.
Transform group_transform(const Frame& frame) {
    // An EXPECT, since gtest's ASSERT macros need a function returning void. std::get throws if
    // the item is not a group.
    EXPECT_EQ(frame_items(frame).size(), 1u);
    return std::get<GroupItem>(frame_items(frame)[0].second).transform;
}

TEST(TransformedBounds, RotatedAndDegenerate) {
    // The corner (40, 0) lands at (0, 40) and (0, 10) at (−10, 0), which gives the 10pt offset in
    // x.
    const TransformedBounds r = transformed_bounds(Size{Abs::pt(40), Abs::pt(10)}, Transform::rotate(Angle::from_deg(90)));
    expect_size(r.size, 10, 40);
    EXPECT_NEAR(r.offset.x.to_pt(), 10, 1e-9);
    EXPECT_NEAR(r.offset.y.to_pt(), 0, 1e-9);
    // A zero factor times an unbounded extent is 0, not NaN.
    const TransformedBounds z =
        transformed_bounds(Size{Abs::from_raw(kInf), Abs::pt(10)}, Transform::scale(Ratio::zero(), Ratio::one()));
    expect_size(z.size, 0, 10);
}

class TransformLayout : public ::testing::Test {
protected:
    TransformLayout() {
        testing::install_layout_stand_in(t);
        layout_stand_in().baseline = Abs::pt(8);
    }
    // The result is handed back unopened, so a test can take either the frame or the error from
    // it.
    template <class Fn>
    SourceResult<Frame> run(Fn layouter, const Content& elem, const LayoutRegion& region = kLarge) {
        return testing::run_layouter(layouter, t, elem, region);
    }
    testing::TestEngine t;
};

TEST_F(TransformLayout, MoveShiftsTheItemsOnly) {
    MoveElem::Fields f{.body = content_empty_static()};
    f.dx = len(10);
    f.dy = len(5);
    const Frame frame = run(layout_move, content_new<MoveElem>(f)).value();
    expect_size(frame.size, 40, 10);
    // The baseline stays at 8pt and does not follow dy to 13pt.
    EXPECT_EQ(frame.baseline, std::optional<Abs>(Abs::pt(8)));
    EXPECT_EQ(testing::body_marker_at(frame), std::optional<Point>(Point{Abs::pt(10), Abs::pt(5)}));
}

TEST_F(TransformLayout, RotateAboutTheCentre) {
    RotateElem::Fields f{.body = content_empty_static()};
    f.angle = Angle::from_deg(90);
    const Frame turned = run(layout_rotate, content_new<RotateElem>(f)).value();
    expect_size(turned.size, 40, 10);
    EXPECT_EQ(turned.baseline, std::optional<Abs>(Abs::pt(8)));
    // No origin is set, so the fixed point shows the default: the centre (20, 5) of the 40×10
    // frame.
    const Point centre = group_transform(turned).apply(Point{Abs::pt(20), Abs::pt(5)});
    EXPECT_NEAR(centre.x.to_pt(), 20, 1e-9);
    EXPECT_NEAR(centre.y.to_pt(), 5, 1e-9);

    f.reflow = true;
    // `seen` gathers the region of each layout. Clearing it drops the run without reflow, so the
    // two entries expected below are the measuring pass and the final one.
    layout_stand_in().seen.clear();
    const Frame reflowed = run(layout_rotate, content_new<RotateElem>(f)).value();
    expect_size(reflowed.size, 10, 40);
    EXPECT_FALSE(reflowed.baseline);
    const std::vector<LayoutRegion>& seen = layout_stand_in().seen;
    ASSERT_EQ(seen.size(), 2u);
    // The 1000×500 region turned back by 90°.
    expect_size(seen[0].size, 500, 1000);
    EXPECT_FALSE(seen[0].expand.x || seen[0].expand.y);
    expect_size(seen[1].size, 40, 10);
    EXPECT_TRUE(seen[1].expand.x && seen[1].expand.y);
}

TEST_F(TransformLayout, ScaleFactors) {
    ScaleElem::Fields f{.body = content_empty_static()};
    f.x = ratio(0.5);
    // Auto copies the factor of the other axis, so y becomes 0.5 too.
    f.y = ScaleAxis::auto_();
    Transform ts = group_transform(run(layout_scale, content_new<ScaleElem>(f)).value());
    EXPECT_EQ(ts.sx, Ratio::of(0.5));
    EXPECT_EQ(ts.sy, Ratio::of(0.5));

    // An unset axis is not auto: it takes its default and ignores x.
    f.y = std::nullopt; // the default, 100 %
    ts = group_transform(run(layout_scale, content_new<ScaleElem>(f)).value());
    EXPECT_EQ(ts.sy, Ratio::one());

    f.x = ScaleAxis::auto_();
    f.y = ScaleAxis::auto_();
    EXPECT_EQ(testing::only_error(run(layout_scale, content_new<ScaleElem>(f))), "x and y cannot both be auto");

    // A length over the measured width, measured once.
    f.x = ScaleAxis::custom(ScaleMeasure::of_length(Length{Abs::pt(20), Em::zero()}));
    layout_stand_in().seen.clear();
    // y is still auto, so both factors come from 20pt over the 40pt body. Two layouts are seen:
    // one to measure, one for the result.
    ts = group_transform(run(layout_scale, content_new<ScaleElem>(f)).value());
    EXPECT_EQ(ts.sx, Ratio::of(0.5));
    EXPECT_EQ(ts.sy, Ratio::of(0.5));
    ASSERT_EQ(layout_stand_in().seen.size(), 2u);
    EXPECT_EQ(layout_stand_in().seen[0].size, kLarge.size);

    // Over a body of no width the quotient is not finite: it counts 0.
    layout_stand_in().body = Size{Abs::zero(), Abs::pt(10)};
    const Frame flat = run(layout_scale, content_new<ScaleElem>(f)).value();
    ts = group_transform(flat);
    EXPECT_EQ(ts.sx, Ratio::zero());
    EXPECT_EQ(ts.sy, Ratio::zero());
    // The translation comes from the origin and the factors, so an infinite factor would have
    // shown up here too.
    EXPECT_TRUE(std::isfinite(ts.tx.to_raw()) && std::isfinite(ts.ty.to_raw()));
}

TEST_F(TransformLayout, ScaleReflowBaselines) {
    ScaleElem::Fields f{.body = content_empty_static()};
    f.reflow = true;
    // Flipping about the centre leaves the bounds at 40×10, so only the missing baseline tells
    // this case from the unscaled one.
    f.y = ratio(-1);
    const Frame mirrored = run(layout_scale, content_new<ScaleElem>(f)).value();
    expect_size(mirrored.size, 40, 10);
    EXPECT_FALSE(mirrored.baseline);

    f.y = ratio(1);
    const Frame kept = run(layout_scale, content_new<ScaleElem>(f)).value();
    EXPECT_EQ(kept.baseline, std::optional<Abs>(Abs::pt(8)));

    // An unbounded axis stays unbounded; the bounded one is scaled back.
    f.x = ratio(0.5);
    f.y = ratio(0.5);
    layout_stand_in().seen.clear();
    const LayoutRegion open{Size{Abs::from_raw(kInf), Abs::pt(100)}, {false, false}};
    ASSERT_TRUE(run(layout_scale, content_new<ScaleElem>(f), open));
    EXPECT_TRUE(std::isinf(layout_stand_in().seen[0].size.width.to_raw()));
    // 100pt divided by 0.5; the first region seen is that of the measuring pass.
    EXPECT_NEAR(layout_stand_in().seen[0].size.height.to_pt(), 200, 1e-9);
}

TEST_F(TransformLayout, SkewReflowKeepsTheSkewedBaseline) {
    SkewElem::Fields f{.body = content_empty_static()};
    // ky is 1 and the origin is the centre (20, 5), so a point (x, y) lands at height x + y − 20.
    f.ay = Angle::from_deg(45);
    f.reflow = true;
    const Frame frame = run(layout_skew, content_new<SkewElem>(f)).value();
    // The corners' heights run from −20pt to 30pt around the centre.
    expect_size(frame.size, 40, 50);
    ASSERT_TRUE(frame.baseline);
    // The middle of the baseline, (20, 8), lands at 8pt, and moving the top of the box from −20pt
    // to 0 adds 20pt.
    EXPECT_NEAR(frame.baseline->to_pt(), 28, 1e-6);
}

TEST_F(TransformLayout, UnboundedAndEmptyBodies) {
    RotateElem::Fields f{.body = content_empty_static()};
    f.angle = Angle::from_deg(30);
    f.reflow = true;
    const LayoutRegion open{Size{Abs::from_raw(kInf), Abs::pt(100)}, {false, false}};
    ASSERT_TRUE(run(layout_rotate, content_new<RotateElem>(f), open));
    // Only the width of the region is open, yet both measuring extents are infinite, unlike for
    // scale, where a bounded height stays bounded.
    EXPECT_TRUE(std::isinf(layout_stand_in().seen[0].size.width.to_raw()));
    EXPECT_TRUE(std::isinf(layout_stand_in().seen[0].size.height.to_raw()));

    // All four corners of an empty body coincide, so the turned bounds are empty as well.
    layout_stand_in().body = Size{};
    const Frame empty = run(layout_rotate, content_new<RotateElem>(f)).value();
    expect_size(empty.size, 0, 0);
}

// What the markup's set rules store reaches the layouters; the origin folds
// axis by axis and `start` follows the text direction.
TEST_F(TransformLayout, SetRulesReachTheLayouters) {
    using grid_test::eval;
    using grid_test::named_args;
    // Lays out `own` under a chain holding just the `set` arguments of `elem`. These never touch
    // the element itself, so a value seen in the frame that `own` does not give came through the
    // styles.
    const auto lay = [&](const Element& elem, std::initializer_list<std::pair<std::string_view, std::string_view>> set,
                         std::string_view own, auto layouter) {
        Args args = named_args(set);
        // Kept in a local so that the styles outlive the chain built on them during the layout.
        const Styles styles = elem.set(t.engine, args).value();
        Locator locator;
        return layouter(eval(own).content(), t.engine, locator, StyleChain(styles, nullptr), kLarge).value();
    };
    // The point a rotation keeps in place is its origin.
    const auto keeps = [](const Frame& frame, double x, double y) {
        const Point p = group_transform(frame).apply(Point{Abs::pt(x), Abs::pt(y)});
        EXPECT_NEAR(p.x.to_pt(), x, 1e-9);
        EXPECT_NEAR(p.y.to_pt(), y, 1e-9);
    };

    // The rule gives only the horizontal part; the vertical one stays at the default centre, 5pt
    // down.
    keeps(lay(RotateElem::kElement, {{"origin", "left"}}, "rotate(90deg)[x]", layout_rotate), 0, 5);
    // Horizontal from the rule, vertical from the element: the bottom left corner.
    keeps(lay(RotateElem::kElement, {{"origin", "left"}}, "rotate(90deg, origin: bottom)[x]", layout_rotate), 0, 10);
    // In right-to-left text `start` is the right edge, 40pt across.
    keeps(lay(TextElem::kElement, {{"dir", "rtl"}}, "rotate(90deg, origin: start + top)[x]", layout_rotate), 40, 0);

    // Reflow comes from the rule and the factor from the element. Only x is halved, so the bounds
    // shrink to 20×10.
    const Frame reflowed = lay(ScaleElem::kElement, {{"reflow", "true"}}, "scale(x: 50%)[x]", layout_scale);
    expect_size(reflowed.size, 20, 10);
    const Frame skewed = lay(SkewElem::kElement, {{"ay", "45deg"}, {"reflow", "true"}}, "skew[x]", layout_skew);
    expect_size(skewed.size, 40, 50);

    // dx and dy are looked up separately, so one can come from the rule and the other from the
    // element.
    const Frame moved = lay(MoveElem::kElement, {{"dx", "10pt"}}, "move(dy: 5pt)[x]", layout_move);
    EXPECT_EQ(testing::body_marker_at(moved), std::optional<Point>(Point{Abs::pt(10), Abs::pt(5)}));
}

} // namespace
} // namespace glyve::transform_layout_test
