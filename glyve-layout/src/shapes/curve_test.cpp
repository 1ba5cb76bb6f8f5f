// Curves, polygons and lines: the curve builder's components, the frames
// and their sizes, and the three infinite-size errors.
#include "glyve-layout/src/shapes/curve.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "glyve-layout/src/shapes/layout_stand_in.hpp"
#include "glyve-library/src/layout/grid/grid_test_support.hpp"
#include "glyve-library/src/visualize/polygon.hpp"
#include "glyve-library/src/visualize/line.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::curve_layout_test {
namespace {

// Fed through Abs::from_raw to make unbounded regions and endless coordinates.
const double kInf = std::numeric_limits<double>::infinity();

// Without a ratio or em part, the value resolves to the same length in any region and at any text
// size.
Rel len(double v) { return Rel{Ratio::zero(), Length{Abs::pt(v), Em::zero()}}; }
// Builds the unresolved point that the elements store; pt below builds the resolved one that the
// results hold.
RelPoint at(double x, double y) { return RelPoint{len(x), len(y)}; }
Point pt(double x, double y) { return Point{Abs::pt(x), Abs::pt(y)}; }
CurveControl control(double x, double y) { return CurveControl{CurveControl::Kind::Point, at(x, y)}; }
// The point is left empty because the builder reads it only for the Point kind.
const CurveControl kAuto{CurveControl::Kind::Auto, {}};
const CurveControl kNone{CurveControl::Kind::None, {}};

// The sides differ so that a ratio taken against the wrong axis shows up: 50% is 100 across but 50
// down.
const Size kRegion{Abs::pt(200), Abs::pt(100)};
const LayoutRegion kLarge{kRegion, {false, false}};

// A tolerance is needed because quadratic controls are divided by three and may not come out
// exactly.
void expect_point(Point got, Point want) {
    EXPECT_NEAR(got.x.to_pt(), want.x.to_pt(), 1e-9);
    EXPECT_NEAR(got.y.to_pt(), want.y.to_pt(), 1e-9);
}

void expect_size(Size got, double w, double h) {
    EXPECT_NEAR(got.width.to_pt(), w, 1e-9);
    EXPECT_NEAR(got.height.to_pt(), h, 1e-9);
}

// Reduces a curve to its sequence of item kinds, for tests where the structure matters and the
// coordinates do not.
std::vector<CurveItemKind> kinds(const Curve& c) {
    std::vector<CurveItemKind> out;
    for (const CurveItem& item : c.items) out.push_back(item.kind);
    return out;
}

using K = CurveItemKind;

// A result that succeeded gives a detached span, so the comparison can report a mismatch instead
// of reading an error that is not there.
Span error_span(const SourceResult<Frame>& r) { return r ? Span::detached() : r.error()[0].span; }

TEST(CurveBuilder, ALineStartsAtTheOrigin) {
    const StyleChain styles;
    CurveBuilder b(kRegion, styles);
    b.line(at(50, 0), false);
    // No move was given, so the builder writes one to its initial start point before the line.
    EXPECT_EQ(b.curve(), (Curve{{CurveItem::move(pt(0, 0)), CurveItem::line(pt(50, 0))}}));
    expect_size(b.size(), 50, 0);

    // Negative coordinates never shrink the size.
    CurveBuilder neg(kRegion, styles);
    neg.line(at(-20, 10), false);
    // x = −20 leaves the width at its initial 0, while y = 10 raises the height.
    expect_size(neg.size(), 0, 10);
}

TEST(CurveBuilder, AutomaticAndMissingControls) {
    const StyleChain styles;
    // After a quadratic, an automatic quadratic control mirrors its control.
    CurveBuilder q(kRegion, styles);
    q.quad(control(10, 10), at(20, 0), false);
    q.quad(kAuto, at(40, 0), false);
    // One move and two cubics. This is an assertion that stops the test, since the lines below
    // index the third item.
    ASSERT_EQ(q.curve().items.size(), 3u);
    // Mirrored control (30, -10): the cubic's first control is (20 + 2·30, 0 − 20) ÷ 3.
    expect_point(q.curve().items[2].control1, pt(80.0 / 3, -20.0 / 3));
    // The second control is (40 + 2·30, 0 − 20) ÷ 3.
    expect_point(q.curve().items[2].control2, pt(100.0 / 3, -20.0 / 3));

    // After a line, it is the last point: a straight segment.
    CurveBuilder l(kRegion, styles);
    l.line(at(30, 0), false);
    l.quad(kAuto, at(60, 0), false);
    // The line leaves both the last point and the last control at x = 30, so the automatic control
    // is 45 − 15 = 30. The cubic controls are then (30 + 60) ÷ 3 = 30 and (60 + 60) ÷ 3 = 40.
    expect_point(l.curve().items[2].control1, pt(30, 0));
    expect_point(l.curve().items[2].control2, pt(40, 0));

    // Two none controls: the last point and the end.
    CurveBuilder c(kRegion, styles);
    c.move(at(5, 5), false);
    c.cubic(kNone, kNone, at(25, 5), false);
    // Exact comparison works here because missing controls copy existing points without
    // arithmetic.
    EXPECT_EQ(c.curve(), (Curve{{CurveItem::move(pt(5, 5)), CurveItem::cubic(pt(5, 5), pt(25, 5), pt(25, 5))}}));
}

TEST(CurveBuilder, Closes) {
    const StyleChain styles;
    CurveBuilder smooth(kRegion, styles);
    smooth.cubic(control(0, 10), control(10, 10), at(10, 0), false);
    smooth.close(CloseMode::Smooth);
    // The second cubic is the one the smooth close adds ahead of the close item.
    EXPECT_EQ(kinds(smooth.curve()), (std::vector<K>{K::Move, K::Cubic, K::Cubic, K::Close}));
    // From the mirror of the last control to the mirror of the first.
    const CurveItem& back = smooth.curve().items[2];
    // (10, 10) mirrored about the end (10, 0) gives (10, −10), and (0, 10) mirrored about the
    // start (0, 0) gives (0, −10).
    expect_point(back.control1, pt(10, -10));
    expect_point(back.control2, pt(0, -10));
    expect_point(back.end, pt(0, 0));

    CurveBuilder straight(kRegion, styles);
    straight.cubic(control(0, 10), control(10, 10), at(10, 0), false);
    straight.close(CloseMode::Straight);
    // A straight close adds no segment of its own; the close item alone leads back to the start.
    EXPECT_EQ(kinds(straight.curve()), (std::vector<K>{K::Move, K::Cubic, K::Close}));

    // A close right after a move adds nothing; the next line starts anew
    // from that move.
    CurveBuilder bare(kRegion, styles);
    bare.move(at(10, 10), false);
    bare.close(CloseMode::Smooth);
    EXPECT_TRUE(bare.curve().items.empty());
    bare.line(at(20, 20), false);
    EXPECT_EQ(bare.curve(), (Curve{{CurveItem::move(pt(10, 10)), CurveItem::line(pt(20, 20))}}));
}

TEST(CurveBuilder, RelativePointsAndTightBounds) {
    const StyleChain styles;
    CurveBuilder r(kRegion, styles);
    r.move(at(10, 10), false);
    r.line(at(5, 5), true);
    r.line(at(5, 0), true);
    // Each relative line counts from the end of the one before: 10 + 5 + 5 across and 10 + 5 + 0
    // down.
    EXPECT_EQ(r.curve().items.back(), CurveItem::line(pt(20, 15)));

    CurveBuilder bulge(kRegion, styles);
    bulge.cubic(control(0, 100), control(100, 100), at(100, 0), false);
    // The controls reach y = 100 but the curve does not: halfway along it is at (0 + 3·100 + 3·100
    // + 0) ÷ 8 = 75. Bounds taken from the controls would fail here.
    expect_size(bulge.size(), 100, 75);

    // Ratios resolve against the region.
    CurveBuilder rel(kRegion, styles);
    rel.line(RelPoint{Rel{Ratio::of(0.5), Length{}}, Rel{Ratio::of(0.5), Length{}}}, false);
    expect_size(rel.size(), 100, 50);
    CurveBuilder unbounded(Size{Abs::from_raw(kInf), Abs::pt(100)}, styles);
    unbounded.line(RelPoint{Rel{Ratio::of(0.5), Length{Abs::pt(3), Em::zero()}}, len(0)}, false);
    // Half of an infinite width is dropped and the 3pt part stays, so the size remains finite.
    expect_size(unbounded.size(), 3, 0);
}

class CurveLayout : public ::testing::Test {
protected:
    // Taking the layouter as a parameter lets one helper serve curve, polygon and line, by default
    // in the 200 by 100 region.
    template <class Fn>
    SourceResult<Frame> run(Fn layouter, const Content& elem, const LayoutRegion& region = kLarge) {
        return testing::run_layouter(layouter, t, elem, region);
    }
    testing::TestEngine t;
};

Content curve_of(std::vector<CurveComponent> components) {
    // Fill, fill rule and stroke stay unset, so the layouter falls back to the styles and then to
    // its defaults.
    CurveElem::Fields f;
    f.components = std::move(components);
    return content_new<CurveElem>(std::move(f));
}
CurveComponent move_to(RelPoint p) {
    // The empty second field is the relative flag; leaving it unset lets the style chain decide.
    return CurveComponent{CurveComponent::Kind::Move, content_new<CurveMove>({p, std::nullopt})};
}
CurveComponent line_to(RelPoint p) {
    return CurveComponent{CurveComponent::Kind::Line, content_new<CurveLine>({p, std::nullopt})};
}

TEST_F(CurveLayout, CurveFrames) {
    const Frame drawn = run(layout_curve, curve_of({line_to(at(50, 0))})).value();
    expect_size(drawn.size, 50, 0);
    ASSERT_EQ(frame_items(drawn).size(), 1u);
    const Shape& shape = std::get<Shape>(frame_items(drawn)[0].second);
    // With no fill, an auto stroke becomes the default stroke; otherwise the curve would be
    // invisible.
    EXPECT_EQ(shape.stroke, std::optional<FixedStroke>(FixedStroke{}));
    EXPECT_EQ(kinds(std::get<Curve>(shape.geometry)), (std::vector<K>{K::Move, K::Line}));

    const Frame moved = run(layout_curve, curve_of({move_to(at(30, 40))})).value();
    // A lone move draws nothing, yet its point still sets the size.
    expect_size(moved.size, 30, 40);
    EXPECT_TRUE(frame_is_empty(moved));

    const RelPoint far{Rel{Ratio::zero(), Length{Abs::from_raw(kInf), Em::zero()}}, len(0)};
    // The line fails with an item drawn and the move without one, which shows that the size is
    // checked before the empty curve returns early.
    for (const Content& c : {curve_of({line_to(far)}), curve_of({move_to(far)})}) {
        // The arbitrary span 9 lets the test tell that the error points at the element itself.
        const SourceResult<Frame> r = run(layout_curve, c.spanned_copy(Span::from_raw(9)));
        EXPECT_EQ(testing::only_error(r), "cannot create curve with infinite size");
        EXPECT_EQ(error_span(r), Span::from_raw(9));
    }
}

TEST_F(CurveLayout, Polygons) {
    PolygonElem::Fields f;
    f.vertices = {at(0, 0), at(30, -5), at(10, 20)};
    const Frame tri = run(layout_polygon, content_new<PolygonElem>(f)).value();
    // The vertex at y = −5 does not count towards the height, which comes from 20.
    expect_size(tri.size, 30, 20);
    EXPECT_EQ(kinds(std::get<Curve>(std::get<Shape>(frame_items(tri)[0].second).geometry)),
              (std::vector<K>{K::Move, K::Line, K::Line, K::Close}));

    f.vertices = {at(5, 5)};
    const Frame one = run(layout_polygon, content_new<PolygonElem>(f)).value();
    // A single vertex still makes a shape: the line loop adds nothing, but the move and the close
    // remain.
    EXPECT_EQ(kinds(std::get<Curve>(std::get<Shape>(frame_items(one)[0].second).geometry)),
              (std::vector<K>{K::Move, K::Close}));

    f.vertices = {};
    const Frame none = run(layout_polygon, content_new<PolygonElem>(f)).value();
    expect_size(none.size, 0, 0);
    EXPECT_TRUE(frame_is_empty(none));

    // One infinite axis is enough for the error, even with the other at 0.
    f.vertices = {RelPoint{len(0), Rel{Ratio::zero(), Length{Abs::from_raw(kInf), Em::zero()}}}};
    const SourceResult<Frame> endless = run(layout_polygon, content_new<PolygonElem>(f).spanned(Span::from_raw(9)));
    EXPECT_EQ(testing::only_error(endless), "cannot create polygon with infinite size");
    EXPECT_EQ(error_span(endless), Span::from_raw(9));
}

TEST_F(CurveLayout, Lines) {
    const Frame plain = run(layout_line_elem, content_new<LineElem>({})).value();
    // Unset length and angle give the default 30pt at 0°, which has no vertical extent.
    expect_size(plain.size, 30, 0);
    const Shape& shape = std::get<Shape>(frame_items(plain)[0].second);
    EXPECT_EQ(shape.stroke, std::optional<FixedStroke>(FixedStroke{}));

    LineElem::Fields half;
    half.length = Rel{Ratio::of(0.5), Length{}};
    expect_size(run(layout_line_elem, content_new<LineElem>(half)).value().size, 100, 0);
    const LayoutRegion unbounded{Size{Abs::from_raw(kInf), Abs::pt(100)}, {false, false}};
    // The infinite product counts as 0, so a purely relative line in an unbounded region collapses
    // to nothing and is no error.
    expect_size(run(layout_line_elem, content_new<LineElem>(half), unbounded).value().size, 0, 0);

    // An end point wins over length and angle; the line sits at its start.
    LineElem::Fields ended;
    ended.start = at(10, 20);
    ended.end = std::optional<RelPoint>(at(4, 30));
    ended.length = len(500);
    ended.angle = Angle::from_deg(45);
    const Frame e = run(layout_line_elem, content_new<LineElem>(ended)).value();
    // The width comes from the start, as 10 exceeds the end's 4, and the height from the end's 30.
    // Had the length of 500 been used, both would be far larger.
    expect_size(e.size, 10, 30);
    EXPECT_EQ(frame_items(e)[0].first, pt(10, 20));
    expect_point(std::get<LineGeometry>(std::get<Shape>(frame_items(e)[0].second).geometry).to, pt(-6, 10));

    LineElem::Fields endless;
    // An infinite absolute part is kept, unlike an infinite ratio product, and so reaches the size
    // check.
    endless.length = Rel{Ratio::zero(), Length{Abs::from_raw(kInf), Em::zero()}};
    const SourceResult<Frame> r = run(layout_line_elem, content_new<LineElem>(endless).spanned(Span::from_raw(9)));
    EXPECT_EQ(testing::only_error(r), "cannot create line with infinite length");
    EXPECT_EQ(error_span(r), Span::from_raw(9));
}

// What the markup's set rules store reaches the layouters.
TEST_F(CurveLayout, SetRulesReachTheLayouters) {
    using grid_test::eval;
    using grid_test::named_args;
    // Runs the element's own set rule on the given arguments, makes the resulting styles the whole
    // chain, and lays out the element evaluated from the markup in own. The rule may belong to a
    // component, as with curve.close below, while the layouter is that of the curve.
    const auto lay = [&](const Element& elem, std::initializer_list<std::pair<std::string_view, std::string_view>> set,
                         std::string_view own, auto layouter) {
        Args args = named_args(set);
        const Styles styles = elem.set(t.engine, args).value();
        Locator locator;
        return layouter(eval(own).content(), t.engine, locator, StyleChain(styles, nullptr), kLarge).value();
    };
    // Returns a reference into the frame's items, so it is used on named frames and not on
    // temporaries.
    const auto shape = [](const Frame& f) -> const Shape& { return std::get<Shape>(frame_items(f)[0].second); };

    // A line's stroke folds part by part; a set length resolves against the
    // region.
    const Frame dotted = lay(LineElem::kElement, {{"stroke", "2pt"}}, "line(stroke: (dash: \"dotted\"))",
                             layout_line_elem);
    // The thickness comes from the set rule and the dash from the line's own stroke; a read
    // without folding would lose the 2pt.
    EXPECT_EQ(shape(dotted).stroke->thickness, Abs::pt(2));
    EXPECT_TRUE(shape(dotted).stroke->dash);
    expect_size(lay(LineElem::kElement, {{"length", "50%"}}, "line()", layout_line_elem).size, 100, 0);

    const Frame filled = lay(PolygonElem::kElement, {{"fill", "luma(0)"}}, "polygon((0pt, 0pt), (10pt, 10pt))",
                             layout_polygon);
    EXPECT_TRUE(shape(filled).fill);
    // The stroke is still auto, and the fill from the set rule is enough to turn it off.
    EXPECT_FALSE(shape(filled).stroke);

    const Frame odd = lay(CurveElem::kElement, {{"fill-rule", "\"even-odd\""}, {"stroke", "none"}},
                          "curve(curve.line((10pt, 10pt)))", layout_curve);
    EXPECT_EQ(shape(odd).fill_rule, FillRule::EvenOdd);
    // An explicit none removes the stroke even though nothing fills the curve, where auto would
    // have drawn the default one.
    EXPECT_FALSE(shape(odd).stroke);
    EXPECT_FALSE(shape(odd).fill);

    const Frame straight = lay(CurveClose::kElement, {{"mode", "\"straight\""}},
                               "curve(curve.cubic((0pt, 10pt), (10pt, 10pt), (10pt, 0pt)), curve.close())", layout_curve);
    // Without the set rule the close would be smooth and a second cubic would stand before it.
    EXPECT_EQ(kinds(std::get<Curve>(shape(straight).geometry)), (std::vector<K>{K::Move, K::Cubic, K::Close}));

    const Frame relative = lay(CurveLine::kElement, {{"relative", "true"}},
                               "curve(curve.move((10pt, 10pt)), curve.line((5pt, 5pt)))", layout_curve);
    // Read as absolute, the line would end at (5, 5); the set flag adds the move's (10, 10).
    EXPECT_EQ(std::get<Curve>(shape(relative).geometry).items.back(), CurveItem::line(pt(15, 15)));
}

} // namespace
} // namespace glyve::curve_layout_test
