#include "glyve-layout/src/containers/stack_layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-layout/src/containers/stack_test_support.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/layout/grid/grid_test_support.hpp"

namespace glyve::stack_layout_test {

using testing::boxes;
using testing::size_of;
using testing::stand_in_fragment;

Abs pt(double v) { return Abs::pt(v); }
const Abs kInf = Abs::from_raw(HUGE_VAL);

// The full height equals the height on offer and no repeating last region is set, so a child can
// break into the backlog and nowhere else. Three regions of 100pt are h = 100 with a backlog of
// two.
Regions region(Abs w, Abs h, Axes<bool> expand = {false, false}, std::vector<Abs> backlog = {}) {
    return Regions{Size{w, h}, h, std::move(backlog), std::nullopt, expand};
}

// Keeps the engine beside the result it produced. The result starts as an empty success until lay
// replaces it.
struct StackRun {
    testing::TestEngine t;
    SourceResult<Fragment> result = Fragment{};
};

std::unique_ptr<StackRun> lay(std::string_view code, const Regions& regions) {
    auto run = std::make_unique<StackRun>();
    testing::stand_in_reset();
    const Content elem = grid_test::eval(code).content();
    Locator locator;
    run->result = layout_stack_with(elem, run->t.engine, locator, StyleChain(), regions, &stand_in_fragment);
    return run;
}

TEST(StackLayout, PlacesChildren) {
    struct Case {
        const char* what;
        const char* code;
        Regions regions;
        std::vector<std::string> sizes;
        std::vector<std::string> boxes; // of the first frame
    };
    // The numbers can be worked by hand. With 1fr, a box and 3fr, the 90pt region leaves 80pt
    // beside the 10pt box, and a quarter of that puts the box at 20. In the ruler row three 10pt
    // boxes leave 70pt, so the bottom-aligned one lands at 10 + 70 = 80 and pushes the next to 90.
    // In the last row the final box sits at 80 + 50 = 130 although the frame stops at 100.
    const Case cases[] = {
        {"empty, expanding horizontally", "stack()", region(pt(100), pt(200), {true, false}), {"100x0"}, {}},
        {"fractions centre", "stack(1fr, [b10x10], 1fr)", region(pt(50), pt(100)), {"10x100"}, {"0,45"}},
        {"fractions share in proportion", "stack(1fr, [b10x10], 3fr)", region(pt(50), pt(90)), {"10x90"},
         {"0,20"}},
        {"a spacing child replaces the automatic one", "stack(spacing: 5pt, [b10x10], v(2pt), [b10x10])",
         region(pt(50), pt(100)), {"10x22"}, {"0,0", "0,12"}},
        {"automatic spacing", "stack(spacing: 5pt, [b10x10], [b10x10])", region(pt(50), pt(100)), {"10x25"},
         {"0,0", "0,15"}},
        {"the ruler never moves back", "stack([b10x10], align(bottom)[b10x10], [b10x10])",
         region(pt(50), pt(100), {false, true}), {"10x100"}, {"0,0", "0,80", "0,90"}},
        {"cross alignment", "stack(align(right)[b10x10], [b30x10])", region(pt(50), pt(100)), {"30x20"},
         {"20,0", "0,10"}},
        {"right to left", "stack(dir: rtl, [b10x10], [b20x10])", region(pt(100), pt(100)), {"30x10"},
         {"20,0", "0,0"}},
        {"bottom to top", "stack(dir: btt, [b10x10], [b10x20])", region(pt(100), pt(100)), {"10x30"},
         {"0,20", "0,0"}},
        {"a child over three regions", "stack([s250])", region(pt(50), pt(100), {false, false}, {pt(100), pt(100)}),
         {"50x100", "50x100", "50x50"}, {"0,0"}},
        {"spacing beyond the region moves the cursor in full", "stack([b10x80], v(50pt), [b10x10])",
         region(pt(50), pt(100)), {"10x100"}, {"0,0", "0,130"}},
    };
    for (const Case& c : cases) {
        const auto run = lay(c.code, c.regions);
        // A failed layout has no frames to inspect, so this ends the test, while a mismatch below
        // lets later rows run.
        ASSERT_TRUE(run->result) << c.what << ": " << testing::only_error(run->result);
        std::vector<std::string> sizes;
        for (const Frame& f : run->result.value()) sizes.push_back(size_of(f));
        EXPECT_EQ(sizes, c.sizes) << c.what;
        EXPECT_EQ(boxes(run->result.value()[0]), c.boxes) << c.what;
    }
}

TEST(StackLayout, ChildrenDoNotExpandAlongTheAxis) {
    const auto run = lay("stack([b10x10])", region(pt(50), pt(100), {true, true}));
    ASSERT_TRUE(run->result);
    ASSERT_EQ(testing::stand_in_log().fragments.size(), 1u);
    EXPECT_TRUE(testing::stand_in_log().fragments[0].expand.x);
    EXPECT_FALSE(testing::stand_in_log().fragments[0].expand.y);
    // The 100pt height comes from the stack's own expand flags, since the child is just 10pt tall.
    EXPECT_EQ(size_of(run->result.value()[0]), "50x100");
}

TEST(StackLayout, AnUnboundedRegionFailsAtTheStacksSpan) {
    // Expanding along an unbounded axis, or a used size that is not finite.
    for (const bool expanding : {true, false}) {
        const Span at = Span::from_raw(7);
        StackLayouter s(at, Dir::Ltr, Locator(), StyleChain(),
                        region(kInf, pt(100), {expanding, false}));
        // When expanding, the empty stack would take the infinite width as its size. Otherwise
        // this spacing makes the used width infinite, width being the main axis under Ltr.
        if (!expanding) stack_push_spacing(s, Spacing::of_rel(Rel{Ratio{}, Length{kInf, Em::zero()}}));
        const SourceResult<Fragment> out = stack_finish(std::move(s));
        ASSERT_FALSE(out) << expanding;
        ASSERT_EQ(out.error().size(), 1u);
        EXPECT_EQ(out.error()[0].message.to_string(), "stack spacing is infinite");
        EXPECT_EQ(out.error()[0].span, at);
    }
}

TEST(StackLayout, InfiniteSpacingFails) {
    // No spacing is queued here: expanding along the infinite width causes the error, which must
    // come out through the whole element route.
    const auto run = lay("stack(dir: ltr, [b10x10])", region(kInf, pt(100), {true, false}));
    ASSERT_FALSE(run->result);
    EXPECT_EQ(testing::only_error(run->result), "stack spacing is infinite");
}

TEST(StackLayout, SpacingArithmetic) {
    StackLayouter s(Span::detached(), Dir::Ttb, Locator(), StyleChain(), region(pt(50), pt(100)));
    ASSERT_TRUE(stack_push_frames(s, Fragment{frame_new(Size{pt(10), pt(80)})},
                                  StackAlign{ResolvedAlignment::Start, ResolvedAlignment::Start}));
    // Relative spacing against the full height, limited by what is left.
    stack_push_spacing(s, Spacing::of_rel(Rel{Ratio::of(0.5), Length{}}));
    // Half of the full 100pt is 50pt, but the frame left 20pt, so the total grows by 20 and the
    // region is used up.
    EXPECT_DOUBLE_EQ(s.used_main.to_pt(), 100);
    EXPECT_DOUBLE_EQ(s.regions.size.height.to_pt(), 0);
    ASSERT_EQ(s.items.size(), 2u);
    // The queued item keeps its whole 50pt; the limit applies to the running total.
    EXPECT_DOUBLE_EQ(std::get<StackAbsItem>(s.items[1]).amount.to_pt(), 50);
    stack_push_spacing(s, Spacing::of_fr(Fraction::of(2)));
    EXPECT_DOUBLE_EQ(s.fr_sum, 2);
    const SourceResult<Fragment> out = stack_finish(std::move(s));
    ASSERT_TRUE(out);
    EXPECT_EQ(size_of(out.value()[0]), "10x100");
}

} // namespace glyve::stack_layout_test
