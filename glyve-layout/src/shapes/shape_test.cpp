// The closed shapes' layout over a stand-in for flow layout: sizes without
// and with a body, the inset and its grow-back, strokes and backgrounds.
#include "glyve-layout/src/shapes/shape.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "glyve-layout/src/shapes/decoration.hpp"
#include "glyve-layout/src/shapes/layout_stand_in.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/layout/grid/grid_test_support.hpp"
#include "glyve-library/src/visualize/curve.hpp"
#include "glyve-library/src/visualize/shape.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::shape_layout_test {
namespace {

using testing::body_marker_at;
using testing::layout_stand_in;

// Wide enough that no default size reaches it, and round, so that ratios of the region read
// straight off: half of it is 500 pt.
const Abs kHuge = Abs::pt(1000);
// Neither axis is forced, so a shape laid out here takes its own size, or its body's, and leaves
// the rest of the region alone.
const LayoutRegion kLarge{Size{kHuge, kHuge}, {false, false}};

// The font-relative part is zero, so the value resolves to the same points at any text size.
Rel pt_rel(double v) { return Rel{Ratio::zero(), Length{Abs::pt(v), Em::zero()}}; }
Rel ratio_rel(double r) { return Rel{Ratio::of(r), Length{}}; }
Paint red() { return Paint::from_value(test::color(ProcessColor::rgb(1, 0, 0))).value(); }

// The tolerance absorbs the rounding of sizes that come out of a division, such as 40 / 0.7071.
void expect_size(Size got, double w, double h) {
    EXPECT_NEAR(got.width.to_pt(), w, 1e-6);
    EXPECT_NEAR(got.height.to_pt(), h, 1e-6);
}

// The result points into the frame's own items, so the frame has to be kept in a variable while
// the pointers are used. The body marker is a shape as well and is left out, which leaves just the
// background. Groups are not searched.
std::vector<const Shape*> shapes_of(const Frame& frame) {
    std::vector<const Shape*> out;
    for (const PositionedItem& item : frame_items(frame)) {
        if (const Shape* s = std::get_if<Shape>(&item.second); s && !testing::is_body_marker(item.second)) {
            out.push_back(s);
        }
    }
    return out;
}

// One value for everything a frame draws, which lets a test compare a whole background with one
// built by hand. A frame without an item list gives the zero hash.
Hash128 items_hash(const Frame& frame) { return frame.items ? frame_items_hash(*frame.items) : Hash128{}; }

// The engine is created anew for each test, so a test may alter its routines, as the last one
// does, without touching the others. What the body routine was asked for is read back through
// `layout_stand_in().seen`.
class ShapeLayout : public ::testing::Test {
protected:
    ShapeLayout() { testing::install_layout_stand_in(t); }

    // Lays out under the helper's styles. Tests of set rules need a style chain of their own and
    // therefore call the layouters directly.
    template <class Fn>
    SourceResult<Frame> run(Fn layouter, const Content& elem, const LayoutRegion& region = kLarge) {
        return testing::run_layouter(layouter, t, elem, region);
    }

    testing::TestEngine t;
};

// Covers the sizes a shape takes without a body: the default, the default cut to a narrow region,
// and forced axes. The quadratic kinds must come out with equal sides in each case.
TEST_F(ShapeLayout, EmptyShapesTakeTheirDefaultSize) {
    const Frame rect = run(layout_rect, content_new<RectElem>({})).value();
    expect_size(rect.size, 45, 30);
    EXPECT_EQ(rect.kind, FrameKind::Soft);
    // Stroked 1pt black on four sides, unfilled: what the background gives.
    Frame want = frame_new(rect.size);
    // The expectation comes from the background routine itself, so this checks which strokes,
    // outset and radius the layouter passes on, not how they are drawn.
    fill_and_stroke_frame(want, std::nullopt, Sides<FixedStroke>::splat(FixedStroke{}), {}, {}, Span::detached());
    EXPECT_EQ(items_hash(rect), items_hash(want));

    // Width 20 is below the default 45 and caps it, while the height keeps its default of 30.
    const LayoutRegion narrow{Size{Abs::pt(20), kHuge}, {false, false}};
    expect_size(run(layout_rect, content_new<RectElem>({}), narrow).value().size, 20, 30);
    expect_size(run(layout_square, content_new<SquareElem>({})).value().size, 30, 30);
    // Only the width is forced. Square and circle must take 50 for the height too, instead of
    // their default 30.
    const LayoutRegion wide{Size{Abs::pt(50), kHuge}, {true, false}};
    expect_size(run(layout_square, content_new<SquareElem>({}), wide).value().size, 50, 50);
    expect_size(run(layout_circle, content_new<CircleElem>({}), wide).value().size, 50, 50);
    // With both axes forced to 50 × 20 the ellipse fills the region, but a square has to fit both
    // and takes the smaller one, 20.
    const LayoutRegion both{Size{Abs::pt(50), Abs::pt(20)}, {true, true}};
    expect_size(run(layout_ellipse, content_new<EllipseElem>({}), both).value().size, 50, 20);
    expect_size(run(layout_square, content_new<SquareElem>({}), both).value().size, 20, 20);
    // The body routine must not be called for a shape that has no body.
    EXPECT_TRUE(layout_stand_in().seen.empty());
}

// An auto stroke turns into a black line only when there is no fill; a given fill switches it off.
TEST_F(ShapeLayout, AutoStrokeOnlyWithoutFill) {
    RectElem::Fields filled;
    filled.fill = ShapeFill(red());
    const Frame frame = run(layout_rect, content_new<RectElem>(filled)).value();
    const std::vector<const Shape*> shapes = shapes_of(frame);
    ASSERT_FALSE(shapes.empty());
    for (const Shape* s : shapes) EXPECT_FALSE(s->stroke);
    EXPECT_TRUE(shapes.front()->fill);

    // Stroke none on every side is an explicit choice, so the auto rule does not step in, and with
    // no fill either the frame holds no items.
    RectElem::Fields bare;
    bare.stroke = SmartSidesStroke::custom(Sides<SideStroke>::splat(SideStroke()));
    EXPECT_TRUE(frame_is_empty(run(layout_rect, content_new<RectElem>(bare)).value()));
}

TEST_F(ShapeLayout, EllipticBodiesArePaddedEvenWithoutInset) {
    EllipseElem::Fields f;
    f.body = ShapeBody(content_empty_static());
    f.inset = Sides<Rel>::splat(Rel{});
    const Frame frame = run(layout_ellipse, content_new<EllipseElem>(f)).value();
    ASSERT_EQ(layout_stand_in().seen.size(), 1u);
    // The share per side is 0.5 − √2/4 ≈ 0.1464, twice that is 0.2929, so the body is offered
    // about 707.1 pt of the 1000 on each axis.
    expect_size(layout_stand_in().seen[0].size, 1000 * (1 - 0.2928932188134524), 1000 * (1 - 0.2928932188134524));
    // Growing back divides by what the inset left over: the 40 × 10 body gives about 56.57 × 14.14
    // pt.
    expect_size(frame.size, 40 / 0.7071067811865476, 10 / 0.7071067811865476);
    // The body sits one share in from the top left, here about 8.28 and 2.07 pt.
    const Point at = body_marker_at(frame).value();
    EXPECT_NEAR(at.x.to_pt(), 0.1464466094067262 * frame.size.width.to_pt(), 1e-6);
    EXPECT_NEAR(at.y.to_pt(), 0.1464466094067262 * frame.size.height.to_pt(), 1e-6);
    // The outline is one shape, first, with the default stroke.
    const std::vector<const Shape*> shapes = shapes_of(frame);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(std::get<Curve>(shapes[0]->geometry), ellipse_curve(frame.size));
    EXPECT_EQ(shapes[0]->stroke, std::optional<FixedStroke>(FixedStroke{}));
    // Items are painted in order, so the outline has to come before the body or a fill would cover
    // the text.
    EXPECT_TRUE(std::holds_alternative<Shape>(frame_items(frame)[0].second));
    EXPECT_FALSE(testing::is_body_marker(frame_items(frame)[0].second));
}

// With a zero inset nothing is shrunk or grown: the body is offered the full region, and its size,
// position and baseline come through unchanged.
TEST_F(ShapeLayout, RectWithoutInsetKeepsTheBodyFrame) {
    RectElem::Fields f;
    f.body = ShapeBody(content_empty_static());
    f.inset = Sides<Rel>::splat(Rel{});
    layout_stand_in().baseline = Abs::pt(8);
    const Frame frame = run(layout_rect, content_new<RectElem>(f)).value();
    expect_size(frame.size, 40, 10);
    EXPECT_EQ(frame.baseline, std::optional<Abs>(Abs::pt(8)));
    EXPECT_EQ(body_marker_at(frame), std::optional<Point>(Point::zero()));
    // Apart from the marker, everything in the frame must be background shapes.
    EXPECT_EQ(shapes_of(frame).size() + 1, frame_items(frame).size());
    EXPECT_EQ(layout_stand_in().seen[0].size, kLarge.size);
}

// With no forced axis the side length depends on the body, so it is laid out twice: once to
// measure it, once at the size chosen.
TEST_F(ShapeLayout, SquareMeasuresItsBodyFirst) {
    SquareElem::Fields f;
    f.body = ShapeBody(content_empty_static());
    layout_stand_in().baseline = Abs::pt(8);
    const Frame frame = run(layout_square, content_new<SquareElem>(f)).value();
    const std::vector<LayoutRegion>& seen = layout_stand_in().seen;
    ASSERT_EQ(seen.size(), 2u);
    // The default inset takes 5 pt from each side, 1000 − 2 · 5 = 990, and the measuring pass
    // forces neither axis.
    expect_size(seen[0].size, 990, 990);
    EXPECT_FALSE(seen[0].expand.x || seen[0].expand.y);
    // The measured body is 40 × 10. The larger side, 40, becomes both sides of the second region,
    // which is forced so that the body fills it. Adding the inset back gives 50.
    expect_size(seen[1].size, 40, 40);
    EXPECT_TRUE(seen[1].expand.x && seen[1].expand.y);
    expect_size(frame.size, 50, 50);
    // The default inset moves the body and its baseline by 5pt.
    EXPECT_EQ(body_marker_at(frame), std::optional<Point>(Point{Abs::pt(5), Abs::pt(5)}));
    EXPECT_EQ(frame.baseline, std::optional<Abs>(Abs::pt(13)));
}

// A stroke that sets only its thickness gets defaults for the rest. On a circle it must yield a
// single curve, on a rect it must stay on the one side it was given for.
TEST_F(ShapeLayout, CircleStrokesOnceRectPerSide) {
    CircleElem::Fields c;
    Stroke blue;
    blue.thickness = Length{Abs::pt(2), Em::zero()};
    c.stroke = SmartOptionStroke::custom(blue);
    const Frame circle_frame = run(layout_circle, content_new<CircleElem>(c)).value();
    const std::vector<const Shape*> circle = shapes_of(circle_frame);
    ASSERT_EQ(circle.size(), 1u);
    EXPECT_EQ(circle[0]->stroke->thickness, Abs::pt(2));

    RectElem::Fields r;
    // The other three sides are left unset. In a custom value that means no stroke, not the
    // automatic one.
    Sides<SideStroke> left;
    left.left = SideStroke(blue);
    r.stroke = SmartSidesStroke::custom(left);
    const Frame rect = run(layout_rect, content_new<RectElem>(r)).value();
    Sides<FixedStroke> want_strokes;
    FixedStroke two;
    two.thickness = Abs::pt(2);
    want_strokes.left = two;
    Frame want = frame_new(rect.size);
    fill_and_stroke_frame(want, std::nullopt, want_strokes, {}, {}, Span::detached());
    EXPECT_EQ(items_hash(rect), items_hash(want));
}

// An outset of 5 pt moves the background's origin to (−5, −5) and adds 10 pt to each axis, so the
// 45 × 30 ellipse is drawn as 55 × 40. The frame's size, which the surrounding layout sees, stays
// 45 × 30.
TEST_F(ShapeLayout, OutsetEnlargesTheBackgroundNotTheFrame) {
    RectElem::Fields r;
    r.fill = ShapeFill(red());
    r.outset = Sides<Rel>::splat(pt_rel(5));
    const Frame rect = run(layout_rect, content_new<RectElem>(r)).value();
    expect_size(rect.size, 45, 30);
    EXPECT_EQ(frame_items(rect)[0].first, (Point{Abs::pt(-5), Abs::pt(-5)}));

    EllipseElem::Fields e;
    e.fill = ShapeFill(red());
    e.outset = Sides<Rel>::splat(pt_rel(5));
    const Frame ellipse = run(layout_ellipse, content_new<EllipseElem>(e)).value();
    expect_size(ellipse.size, 45, 30);
    EXPECT_EQ(frame_items(ellipse)[0].first, (Point{Abs::pt(-5), Abs::pt(-5)}));
    EXPECT_EQ(std::get<Curve>(shapes_of(ellipse)[0]->geometry), ellipse_curve(Size{Abs::pt(55), Abs::pt(40)}));
}

TEST_F(ShapeLayout, InsetRatiosMustLeaveRoom) {
    CircleElem::Fields c;
    c.body = ShapeBody(content_empty_static());
    // Two insets of 36 % make 72 %, which would fit. The elliptic share of about 29.3 % lifts the
    // sum to 101.3 %, and that is why this error carries a hint.
    c.inset = Sides<Rel>::splat(ratio_rel(0.36));
    const SourceResult<Frame> circle = run(layout_circle, content_new<CircleElem>(c));
    EXPECT_EQ(testing::only_error(circle), "inset ratios must add up to less than 100% on each axis");
    ASSERT_EQ(circle.error()[0].hints.size(), 1u);
    EXPECT_EQ(circle.error()[0].hints[0].text.view(), "ellipses and circles add 14.6% of inset on each side");

    RectElem::Fields r;
    r.body = ShapeBody(content_empty_static());
    // Left and right add up to exactly 100 %, so the limit itself is rejected too. A rect adds no
    // share of its own and the error has no hint.
    r.inset = Sides<Rel>{ratio_rel(0.5), std::nullopt, ratio_rel(0.5), std::nullopt};
    const SourceResult<Frame> rect = run(layout_rect, content_new<RectElem>(r));
    EXPECT_EQ(testing::only_error(rect), "inset ratios must add up to less than 100% on each axis");
    EXPECT_TRUE(rect.error()[0].hints.empty());
    // Both errors must come before any body layout.
    EXPECT_TRUE(layout_stand_in().seen.empty());

    // Just under the limit lays out.
    r.inset = Sides<Rel>{ratio_rel(0.45), std::nullopt, ratio_rel(0.5), std::nullopt};
    // The ratios add up to 95 %, which leaves 5 % of the width for the body.
    EXPECT_TRUE(run(layout_rect, content_new<RectElem>(r)));
}

// What the markup's set rules store reaches the layouters: folded per side
// (rect), part by part (the one stroke of a circle), and plain for inset,
// outset, radius and fill.
TEST_F(ShapeLayout, SetRulesReachTheLayouters) {
    using grid_test::eval;
    using grid_test::named_args;
    FixedStroke two, three;
    two.thickness = Abs::pt(2);
    three.thickness = Abs::pt(3);
    const auto background = [](Size size, const std::optional<Paint>& fill, Sides<FixedStroke> strokes,
                               Sides<RelAbs> outset, Corners<RelAbs> radius) {
        Frame want = frame_new(size);
        fill_and_stroke_frame(want, fill, strokes, outset, radius, Span::detached());
        return items_hash(want);
    };
    // The set rule gives the top side and the element gives the left one. Folding must keep both,
    // where replacing the whole value would lose the 2 pt top.
    Sides<FixedStroke> top_and_left;
    top_and_left.top = two;
    top_and_left.left = three;
    const RelAbs five{Ratio::zero(), Abs::pt(5)};

    // One row gives the set rule's arguments, the element's own source and the expected result.
    // Size and items are checked separately, because an outset changes the items but not the size.
    struct Case {
        const char* name;
        const Element& elem;
        std::initializer_list<std::pair<std::string_view, std::string_view>> set;
        const char* own;
        Size size;
        Hash128 items;
    } cases[] = {
        {"rect strokes fold side by side", RectElem::kElement, {{"stroke", "(top: 2pt)"}}, "rect(stroke: (left: 3pt))",
         Size{Abs::pt(45), Abs::pt(30)},
         background(Size{Abs::pt(45), Abs::pt(30)}, std::nullopt, top_and_left, {}, {})},
        {"rect radius and outset", RectElem::kElement, {{"radius", "5pt"}, {"outset", "5pt"}}, "rect()",
         Size{Abs::pt(45), Abs::pt(30)},
         background(Size{Abs::pt(45), Abs::pt(30)}, std::nullopt, Sides<FixedStroke>::splat(FixedStroke{}),
                    Sides<RelAbs>::splat(five), Corners<RelAbs>::splat(five))},
        {"square fill drops the auto stroke", SquareElem::kElement, {{"fill", "luma(0)"}}, "square()",
         Size{Abs::pt(30), Abs::pt(30)},
         background(Size{Abs::pt(30), Abs::pt(30)}, Paint::black(), {}, {}, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Args args = named_args(c.set);
        const Styles set = c.elem.set(t.engine, args).value();
        const StyleChain chain(set, nullptr);
        Locator locator;
        const Content elem = eval(c.own).content();
        // The table holds rects and squares only, so comparing the element's address is enough to
        // pick the layouter.
        const auto layouter = &c.elem == &RectElem::kElement ? layout_rect : layout_square;
        const Frame frame = layouter(elem, t.engine, locator, chain, kLarge).value();
        expect_size(frame.size, c.size.width.to_pt(), c.size.height.to_pt());
        EXPECT_EQ(items_hash(frame), c.items);
    }

    // A circle's one stroke folds part by part: the set thickness with its
    // own dash.
    Args circle_set = named_args({{"stroke", "2pt"}});
    const Styles circle_styles = CircleElem::kElement.set(t.engine, circle_set).value();
    Locator locator;
    const Frame circle = layout_circle(eval("circle(stroke: (dash: \"dashed\"))").content(), t.engine, locator,
                                       StyleChain(circle_styles, nullptr), kLarge)
                             .value();
    const std::vector<const Shape*> outline = shapes_of(circle);
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0]->stroke->thickness, Abs::pt(2));
    EXPECT_TRUE(outline[0]->stroke->dash);

    // The elliptic kinds read fill, stroke, inset and outset from their own
    // set rules: no inset of their own, yet padded by their share.
    for (const bool round : {false, true}) {
        SCOPED_TRACE(round ? "circle" : "ellipse");
        const Element& elem = round ? CircleElem::kElement : EllipseElem::kElement;
        // The explicit zero inset replaces the default one, so the padding measured below is the
        // elliptic share alone.
        Args args = named_args({{"stroke", "2pt"}, {"fill", "luma(0)"}, {"outset", "5pt"}, {"inset", "0pt"}});
        const Styles styles = elem.set(t.engine, args).value();
        const auto layouter = round ? layout_circle : layout_ellipse;
        const Frame frame = layouter(eval(round ? "circle[x]" : "ellipse[x]").content(), t.engine, locator,
                                     StyleChain(styles, nullptr), kLarge)
                                .value();
        // The ellipse grows back from the 40 × 10 body. The circle first settles on 40 for both
        // sides, so both of its axes come to about 56.57 pt.
        const double w = 40 / 0.7071067811865476, h = (round ? 40 : 10) / 0.7071067811865476;
        expect_size(frame.size, w, h);
        const Point body = body_marker_at(frame).value();
        EXPECT_NEAR(body.x.to_pt(), 0.1464466094067262 * w, 1e-6);
        EXPECT_NEAR(body.y.to_pt(), 0.1464466094067262 * h, 1e-6);
        ASSERT_EQ(shapes_of(frame).size(), 1u);
        const Shape& shape = *shapes_of(frame)[0];
        EXPECT_EQ(frame_items(frame)[0].first, (Point{Abs::pt(-5), Abs::pt(-5)}));
        // The 10 pt are added in raw units, since the curves are compared exactly and a detour
        // through points could round differently.
        EXPECT_EQ(std::get<Curve>(shape.geometry),
                  ellipse_curve(Size{Abs::from_raw(frame.size.width.to_raw() + Abs::pt(10).to_raw()),
                                     Abs::from_raw(frame.size.height.to_raw() + Abs::pt(10).to_raw())}));
        EXPECT_TRUE(shape.fill);
        EXPECT_EQ(shape.stroke->thickness, Abs::pt(2));
    }

    // A set inset pads the body: a square around 40 × 10 pt with 10pt on
    // every side is 60pt wide; an ellipse adds its share on top.
    Args inset_set = named_args({{"inset", "10pt"}});
    const Styles square_styles = SquareElem::kElement.set(t.engine, inset_set).value();
    const Frame padded = layout_square(eval("square[x]").content(), t.engine, locator,
                                       StyleChain(square_styles, nullptr), kLarge)
                             .value();
    expect_size(padded.size, 60, 60);
    EXPECT_EQ(body_marker_at(padded), std::optional<Point>(Point{Abs::pt(10), Abs::pt(10)}));
}

// An engine without the body routine must report an error instead of calling through the null
// pointer. The rect needs a body here, because an empty shape never gets that far.
TEST_F(ShapeLayout, BodiesNeedFlowLayout) {
    t.routines.layout_frame = nullptr;
    RectElem::Fields r;
    r.body = ShapeBody(content_empty_static());
    EXPECT_EQ(testing::only_error(run(layout_rect, content_new<RectElem>(r))), "layout: not available yet");
}

} // namespace
} // namespace glyve::shape_layout_test
