#include "glyve-layout/src/containers/repeat_layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-layout/src/containers/stack_test_support.hpp"
#include "glyve-library/src/foundations/testing/test_chain.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/grid/grid_test_support.hpp"

namespace glyve::repeat_layout_test {

using testing::boxes;
using testing::size_of;

Abs pt(double v) { return Abs::pt(v); }

// Puts the alignment on the style chain, which is where the repeat layout looks it up.
StyleEntry align_entry(HAlignment x) {
    return StyleEntry(Style(Property{&AlignElem::kElement, kAlignAlignmentField, PropertyValue::of(Alignment::h(x)),
                                     Span::detached()}));
}
StyleEntry text_size_entry(double size) {
    return StyleEntry(Style(Property{&TextElem::kElement, kTextSizeField,
                                     PropertyValue::of(TextSize{Length{pt(size), Em::zero()}}), Span::detached()}));
}

// Keeps the engine together with the result of the layout that ran on it.
struct RepeatRun {
    testing::TestEngine t;
    SourceResult<Frame> result = Frame{};
};

std::unique_ptr<RepeatRun> lay(std::string_view code, LayoutRegion region, std::vector<StyleEntry> styles = {}) {
    auto run = std::make_unique<RepeatRun>();
    testing::stand_in_reset();
    // Must outlive the layout call below, which reads styles through the chain.
    const testing::TestChain chain({std::move(styles)});
    const Content elem = grid_test::eval(code).content();
    Locator locator;
    run->result = layout_repeat_with(elem, run->t.engine, locator, chain.get(), region, &testing::stand_in_fragment);
    return run;
}

LayoutRegion region_of(double w, double h = 50) { return LayoutRegion{Size{pt(w), pt(h)}, Axes<bool>{false, false}}; }

TEST(RepeatLayout, PlacesCopies) {
    struct Case {
        const char* what;
        const char* code;
        std::vector<StyleEntry> styles;
        double width;
        std::string size;
        std::vector<std::string> boxes;
    };
    // In 35pt three 10pt boxes leave 5pt: the row moves by 5pt at the end and by 2.5pt at the
    // centre, or each of the two gaps gets 2.5pt when justified. With 0.5em = 5pt, (35 + 5) / (10
    // + 5) rounds down to 2 copies, at 0 and 15. A 40pt box fits 0 times.
    const Case cases[] = {
        {"start, not justified", "repeat(justify: false)[b10x10]", {}, 35, "35x10", {"0,0", "10,0", "20,0"}},
        {"end, not justified", "repeat(justify: false)[b10x10]", {align_entry(HAlignment::End)}, 35, "35x10",
         {"5,0", "15,0", "25,0"}},
        {"center, not justified", "repeat(justify: false)[b10x10]", {align_entry(HAlignment::Center)}, 35, "35x10",
         {"2.5,0", "12.5,0", "22.5,0"}},
        {"justified ignores the alignment", "repeat[b10x10]", {align_entry(HAlignment::End)}, 35, "35x10",
         {"0,0", "12.5,0", "25,0"}},
        {"a gap in em at the repeat's size", "repeat(gap: 0.5em, justify: false)[b10x10]", {text_size_entry(10)}, 35,
         "35x10", {"0,0", "15,0"}},
        {"a piece wider than the region", "repeat[b40x10]", {}, 35, "35x10", {}},
        {"one copy, justified, at the alignment's share", "repeat[b20x10]", {align_entry(HAlignment::Center)}, 35,
         "35x10", {"7.5,0"}},
        {"a piece of width 0", "repeat[b0.0x10]", {}, 35, "35x10", {}},
    };
    for (const Case& c : cases) {
        const auto run = lay(c.code, region_of(c.width), c.styles);
        ASSERT_TRUE(run->result) << c.what << ": " << testing::only_error(run->result);
        EXPECT_EQ(size_of(*run->result), c.size) << c.what;
        EXPECT_EQ(boxes(*run->result), c.boxes) << c.what;
    }
}

TEST(RepeatLayout, ThePieceIsLaidOutOnceUnforced) {
    // Both expand flags are set on the outer region, so that the check below shows they are
    // dropped for the piece.
    const auto run = lay("repeat[b10x10v8]", LayoutRegion{Size{pt(35), pt(50)}, Axes<bool>{true, true}});
    ASSERT_TRUE(run->result);
    ASSERT_EQ(testing::stand_in_log().fragments.size(), 1u);
    const Regions& asked = testing::stand_in_log().fragments[0];
    EXPECT_EQ(asked.size, (Size{pt(35), pt(50)}));
    EXPECT_FALSE(asked.expand.x || asked.expand.y);
    // The piece gets a single region, with nothing further to break into.
    EXPECT_TRUE(asked.backlog.empty() && !asked.last);
    ASSERT_TRUE(run->result->baseline);
    EXPECT_DOUBLE_EQ(run->result->baseline->to_pt(), 8);
}

TEST(RepeatLayout, AtMostAThousandCopies) {
    // 10000 copies of 0.01pt would fit into 100pt, so the cap decides.
    const auto run = lay("repeat[b0.01x1]", region_of(100));
    ASSERT_TRUE(run->result);
    EXPECT_EQ(boxes(*run->result).size(), kRepeatMaxCopies);
}

TEST(RepeatLayout, UnboundedWidthIsAnError) {
    // The piece itself can be laid out; the failure comes from the infinite width of the result.
    const auto run = lay("repeat[b10x10]", region_of(HUGE_VAL));
    EXPECT_EQ(testing::only_error(run->result), "repeat with no size restrictions");
}

// A piece of six shapes, too many to be merged into a frame that holds
// items already: the first copy is taken into the empty result, each later
// one is a group over the piece's one item list.
SourceResult<Fragment> six_shapes(Engine&, const Content&, Locator&, StyleChain, const Regions&) {
    Frame piece = frame_new(Size{pt(10), pt(10)});
    for (int i = 0; i < 6; ++i)
        frame_push(piece, Point::zero(), Shape{Size{pt(1), pt(1)}, std::nullopt, {}, std::nullopt, {}});
    return Fragment{piece};
}

TEST(RepeatLayout, CopiesShareThePiecesItems) {
    testing::TestEngine t;
    Locator locator;
    const Content elem = grid_test::eval("repeat[x]").content();
    const SourceResult<Frame> out =
        layout_repeat_with(elem, t.engine, locator, StyleChain(), region_of(35), &six_shapes);
    ASSERT_TRUE(out);
    const std::span<const PositionedItem> items = frame_items(*out);
    // Three copies: the first leaves its six shapes directly in the result, and the other two add
    // one group each.
    ASSERT_EQ(items.size(), 8u);
    const GroupItem* second = std::get_if<GroupItem>(&items[6].second);
    const GroupItem* third = std::get_if<GroupItem>(&items[7].second);
    ASSERT_TRUE(second && third);
    EXPECT_EQ(second->frame.items.get(), third->frame.items.get());
    // Copies are 10pt wide and the 5pt left over is split between two gaps, so they start 12.5pt
    // apart.
    EXPECT_DOUBLE_EQ(items[6].first.x.to_pt(), 12.5);
    EXPECT_DOUBLE_EQ(items[7].first.x.to_pt(), 25);
}

} // namespace glyve::repeat_layout_test
