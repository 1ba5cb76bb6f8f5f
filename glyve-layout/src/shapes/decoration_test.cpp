/*
 * Checks how block and box decoration settings go from set rules and an element's own value to
 * finished strokes, insets, clip curves and shapes. The helpers build the inputs: a value is cast
 * to per-side strokes, put in a one-entry style list, folded along a chain, then resolved and
 * completed. The stroke tests compare whole completed strokes, while the geometry tests lay a
 * curve or background on a 100pt by 40pt frame and compare points. The last tests cover what
 * happens around the drawing: a shared item list stays as it was, box reads ignore block rules,
 * and a lazy cell runs its function once.
 */
#include "glyve-layout/src/shapes/decoration.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/fold.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::decoration_test {

using test::color;
using test::dict;
using test::pt;

const Value kRed = color(ProcessColor::rgb(1, 0, 0));
const Value kBlue = color(ProcessColor::rgb(0, 0, 1));

// Casts a script value to per-side strokes, so a test can write a dict of sides, a dict of stroke
// parts, or a bare paint that goes to all four sides.
Sides<SideStroke> strokes(Value v) { return cast_sides_stroke(std::move(v)).value(); }

// A style list holding a single set rule for one field. The caller keeps the list in a variable of
// its own and builds the chain on it.
template <class T>
Styles rule(const Element& elem, uint8_t field, T v) {
    Styles list;
    list.push_back(StyleEntry(Style(Property{&elem, field, PropertyValue::of<T>(std::move(v)), Span::detached()})));
    return list;
}

// Takes folded strokes through both later steps, absolute lengths first and defaults second. The
// empty chain means em lengths see the default text size; a side without a stroke stays empty
// through both steps.
Sides<FixedStroke> fixed(const Sides<SideStroke>& folded) {
    return complete_stroke_sides(resolve_stroke_sides(folded, StyleChain()));
}

// What a stroke given only as a paint should become: every other part is the `FixedStroke`
// default.
FixedStroke paint_only(const Value& paint) {
    FixedStroke s;
    s.paint = *Paint::from_value(paint);
    return s;
}

// Compares in points with a tolerance, since the coordinates come out of floating-point sums and
// products.
void expect_point(Point p, double x, double y, const char* what) {
    EXPECT_NEAR(p.x.to_pt(), x, 0.001) << what;
    EXPECT_NEAR(p.y.to_pt(), y, 0.001) << what;
}

TEST(Decoration, StrokeFromARuleAndTheElementsOwnValue) {
    // The rule sets only the top and the element only the left, so the result must hold both: the
    // own value folds over the rule side by side and doesn't replace it whole.
    const Styles list = rule(BlockElem::kElement, kBlockStrokeField, strokes(dict({{"top", kRed}})));
    const StyleChain chain(list, nullptr);
    const Sides<FixedStroke> got = fixed(block_get_stroke(strokes(dict({{"left", kBlue}})), chain));
    EXPECT_EQ(got.top, paint_only(kRed));
    EXPECT_EQ(got.left, paint_only(kBlue));
    EXPECT_FALSE(got.right);
    EXPECT_FALSE(got.bottom);
}

TEST(Decoration, StrokesFoldPartByPartAndNoneRemovesASide) {
    const Styles outer = rule(BlockElem::kElement, kBlockStrokeField, strokes(dict({{"left", pt(2)}})));
    // The outer link of the chain. Each row's chain points to it, so it lives outside the loop.
    const StyleChain o(outer, nullptr);
    struct Row {
        const char* what;
        Value inner;
        std::optional<FixedStroke> left;
    };
    // The first row's merged stroke: the paint comes from the inner rule and the 2pt from the
    // outer one, so neither rule alone gives it.
    FixedStroke red_2pt = paint_only(kRed);
    red_2pt.thickness = Abs::pt(2);
    const Row rows[] = {
        {"inner paint over outer thickness", dict({{"left", kRed}}), red_2pt},
        {"inner none", dict({{"left", Value::none()}}), std::nullopt},
    };
    for (const Row& r : rows) {
        const Styles inner = rule(BlockElem::kElement, kBlockStrokeField, strokes(r.inner));
        const StyleChain chain(inner, &o);
        // No own value here, so only the two rules are folded.
        EXPECT_EQ(fixed(block_get_stroke(std::nullopt, chain)).left, r.left) << r.what;
    }
    // The element's own none wins over every rule too.
    EXPECT_FALSE(fixed(block_get_stroke(strokes(dict({{"left", Value::none()}})), o)).left);
}

TEST(Decoration, PaintOnlyStrokeCompletes) {
    const Sides<FixedStroke> got = fixed(strokes(kRed));
    ASSERT_TRUE(got.top);
    EXPECT_EQ(got.top->thickness, Abs::pt(1));
    EXPECT_EQ(got.top->cap, LineCap::Butt);
    EXPECT_EQ(got.top->join, LineJoin::Miter);
    EXPECT_FALSE(got.top->dash);
    EXPECT_EQ(got.top->miter_limit, Scalar(4.0));
    // The single paint must have reached all four sides, not just the top checked above.
    EXPECT_EQ(got, Sides<FixedStroke>::splat(paint_only(kRed)));
}

TEST(Decoration, LengthsResolveAgainstTheTextSize) {
    Sides<Rel> inset;
    // Mixes all three parts of a relative length. The ratio must survive, because it can only be
    // applied once a whole is known, while 1pt and 1em merge into one absolute length.
    inset.left = Rel{Ratio::of(0.5), Length{Abs::pt(1), Em::of(1)}};
    const Sides<RelAbs> got = resolve_sides_rel(inset, StyleChain());
    ASSERT_TRUE(got.left && got.top);
    EXPECT_EQ(got.left->rel, Ratio::of(0.5));
    EXPECT_NEAR(got.left->abs.to_pt(), 12, 1e-9); // 1pt + 1em at the default 11pt
    // The top was never set, yet it comes back as a set zero, which is why it can be dereferenced.
    EXPECT_EQ(*got.top, RelAbs{});
    EXPECT_FALSE(sides_is_zero(got));
    EXPECT_TRUE(sides_is_zero(resolve_sides_rel({}, StyleChain())));
    // Sides that were never resolved hold no values at all, and these count as zero too.
    EXPECT_TRUE(sides_is_zero({}));

    const Sides<Stroke> dashed = resolve_stroke_sides(
        strokes(dict({{"thickness", test::em(1)}, {"dash", dict({{"array", test::arr({test::em(2), test::s("dot")})},
                                                                 {"phase", test::em(1)}})}})),
        StyleChain());
    ASSERT_TRUE(dashed.top);
    // 1em at 11pt is 11pt, and the em part must be zero afterwards so that a later resolve can't
    // add it again. The 2em dash below gives 22pt in the same way, and the dot entry stays a dot.
    EXPECT_EQ(*dashed.top->thickness, (Length{Abs::pt(11), Em::zero()}));
    const DashPattern& pattern = **dashed.top->dash;
    EXPECT_EQ(pattern.array[0].length, (Length{Abs::pt(22), Em::zero()}));
    EXPECT_TRUE(pattern.array[1].dot);
    EXPECT_EQ(pattern.phase, (Length{Abs::pt(11), Em::zero()}));
}

TEST(Decoration, ClipCurveFollowsTheInnerEdge) {
    // Half of the shorter edge: 0.5 × 40pt gives a 20pt radius, not 50pt from the width.
    const Corners<RelAbs> half = Corners<RelAbs>::splat(RelAbs{Ratio::of(0.5), Abs::zero()});
    const Size size{Abs::pt(100), Abs::pt(40)};

    const Curve plain = clip_rect_curve(size, half, {}, {});
    ASSERT_EQ(plain.items.size(), 9u);
    expect_point(plain.items[0].end, 0, 20, "top-left arc starts 20pt down");
    expect_point(plain.items[1].end, 20, 0, "and ends 20pt along");
    expect_point(plain.items[2].end, 80, 0, "top-right arc start");
    EXPECT_EQ(plain.items[8].kind, CurveItemKind::Close);

    // 4pt strokes all round: radius 22pt, the inner edge 2pt in with an
    // inner radius of 22 − 4.
    const Sides<FixedStroke> four = Sides<FixedStroke>::splat([] {
        FixedStroke s;
        s.thickness = Abs::pt(4);
        return s;
    }());
    const Curve stroked = clip_rect_curve(size, half, four, {});
    // The inner edge lies at x = 2 and the inner radius is 18pt, so the arc starts at y = 2 + 18 =
    // 20.
    expect_point(stroked.items[0].end, 2, 20, "inner start");
    expect_point(stroked.items[1].end, 20, 2, "inner end");

    // Only the top stroked: no allowance at the top-left, so radius 20pt.
    Sides<FixedStroke> top = {};
    top.top = four.top;
    const Curve one = clip_rect_curve(size, half, top, {});
    // The unstroked left takes the top's half thickness as its own.
    expect_point(one.items[0].end, 2, 18, "top-left with one stroked side");
    // With a 20pt outer radius the inner one is 20 − 4 = 16pt, and 2 + 16 = 18 on both axes.
    expect_point(one.items[1].end, 18, 2, "inner end below the top stroke");
}

TEST(Decoration, OutsetEnlargesAndMoves) {
    const Sides<RelAbs> outset = Sides<RelAbs>::splat(RelAbs{Ratio::zero(), Abs::pt(5)});
    const Size size{Abs::pt(100), Abs::pt(40)};
    Frame frame = frame_new(size);
    fill_and_stroke_frame(frame, *Paint::from_value(kRed), {}, outset, {}, Span::detached());
    ASSERT_EQ(frame_items(frame).size(), 1u);
    const auto& [pos, item] = frame_items(frame)[0];
    expect_point(pos, -5, -5, "background position");
    // The background grows by 5pt on each side, 100 + 5 + 5 by 40 + 5 + 5, and its position above
    // moves back by the same 5pt so that it stays centred on the frame.
    EXPECT_EQ(std::get<Size>(std::get<Shape>(item).geometry), (Size{Abs::pt(110), Abs::pt(50)}));

    const Curve clip = clip_rect_curve(size, {}, {}, outset);
    expect_point(clip.items[0].end, -5, -5, "clip moved the same way");
    // Without a radius the third item already ends at the bottom-right corner, at 100 + 5 and 40 +
    // 5.
    expect_point(clip.items[2].end, 105, 45, "to the far corner");
}

TEST(Decoration, ShapesGoUnderTheContentsOfThisFrameOnly) {
    Frame frame = frame_new(Size{Abs::pt(100), Abs::pt(40)});
    Shape content;
    content.geometry = LineGeometry{Point{Abs::pt(1), Abs::zero()}};
    frame_push(frame, Point::zero(), content);
    // Copying a frame shares its item list, so adding shapes to one must not show in the other.
    // The hash taken next is compared at the end.
    const Frame sharing = frame;
    const Hash128 before = frame_items_hash(*frame.items);

    // One stroked side alone can't be drawn as a stroked rectangle; it becomes a separate filled
    // band, which the item count and the black fill below confirm.
    const Sides<FixedStroke> top = [] {
        Sides<FixedStroke> s;
        s.top = FixedStroke{};
        return s;
    }();
    const Span span = Span::from_raw(0x0001'0000'0000'0002ull);
    fill_and_stroke_frame(frame, *Paint::from_value(kBlue), top, {}, {}, span);
    const auto items = frame_items(frame);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(std::get<Shape>(items[0].second).fill); // the background
    EXPECT_EQ(std::get<Shape>(items[0].second).span, span);
    EXPECT_EQ(std::get<Shape>(items[1].second).fill, Paint::black()); // the top band
    EXPECT_TRUE(std::holds_alternative<LineGeometry>(std::get<Shape>(items[2].second).geometry));
    // The hash must follow the new items, while the sharing frame keeps both its single item and
    // its old hash.
    EXPECT_NE(frame_items_hash(*frame.items), before);

    ASSERT_EQ(frame_items(sharing).size(), 1u);
    EXPECT_EQ(frame_items_hash(*sharing.items), before);
}

TEST(Decoration, BoxReadsFoldItsOwnValueOverTheChain) {
    Corners<Rel> chain_radius;
    chain_radius.top_left = Rel{Ratio::zero(), Length{Abs::pt(3), Em::zero()}};
    chain_radius.top_right = chain_radius.top_left;
    const Styles list = rule(BoxElem::kElement, kBoxRadiusField, chain_radius);
    const StyleChain chain(list, nullptr);
    Corners<Rel> own;
    // The own value has a ratio and no length. The corner must come out as plain 25%, without the
    // rule's 3pt: a corner is taken whole, not added up.
    own.top_left = Rel{Ratio::of(0.25), Length{}};
    const Corners<RelAbs> got = box_resolve_radius(own, chain);
    EXPECT_EQ(*got.top_left, (RelAbs{Ratio::of(0.25), Abs::zero()}));
    EXPECT_EQ(*got.top_right, (RelAbs{Ratio::zero(), Abs::pt(3)}));
    EXPECT_EQ(*got.bottom_left, RelAbs{});

    const Sides<Rel> two = Sides<Rel>::splat(Rel{Ratio::zero(), Length{Abs::pt(2), Em::zero()}});
    const Styles outsets = rule(BoxElem::kElement, kBoxOutsetField, two);
    const StyleChain outset_chain(outsets, nullptr);
    EXPECT_EQ(*box_resolve_outset(std::nullopt, outset_chain).bottom, (RelAbs{Ratio::zero(), Abs::pt(2)}));
    // A block rule leaves the box alone.
    const Styles block = rule(BlockElem::kElement, kBlockOutsetField, Sides<Rel>::splat(Rel{}));
    EXPECT_TRUE(sides_is_zero(box_resolve_outset(std::nullopt, StyleChain(block, nullptr))));
}

TEST(Decoration, LazyCellFillsOnce) {
    int calls = 0;
    // The cell's value type is deduced from what the lambda returns. Building the cell must not
    // call the lambda, which the check of `filled` before the first read shows.
    Lazy radius([&] {
        ++calls;
        return Corners<RelAbs>::splat(RelAbs{});
    });
    EXPECT_FALSE(radius.filled());
    (void)radius.get();
    (void)radius.get();
    EXPECT_EQ(calls, 1);
}

} // namespace glyve::decoration_test
