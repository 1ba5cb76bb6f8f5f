/*
 * Runs collect_par_lines against a collector that records its calls, so the needs, leadings and
 * alignments can be checked without a real flow. Frames are built by hand with known heights,
 * passed through the template with a leading of 2 pt, and the recorded children are compared with
 * sums worked out from those heights. Costs and alignment reach the code through a style chain, as
 * in layout. The last test is separate: it checks how list depth and enum numbers accumulate over
 * nested chains.
 */
#include "glyve-layout/src/inline/par_lines.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "glyve-layout/src/inline/testing/par_builder.hpp"
#include "glyve-library/src/model/enum.hpp"
#include "glyve-library/src/model/list.hpp"

namespace glyve::par_lines_test {

using testing::TestChain;

// Records what the flow would get: a leading (weakness, amount) or a line.
struct TestCollector {
    // One record serves both kinds of child. A leading keeps the default alignment and a line
    // keeps weakness 0, so tests look at `line` before reading either.
    struct Child {
        bool line = false;
        double pt = 0; // the need, or the leading's amount
        uint8_t weakness = 0;
        Axes<ResolvedAlignment> align{ResolvedAlignment::Start, ResolvedAlignment::Start};
    };
    std::vector<Child> children;
    // Just the absolute part of the amount is recorded; collect_par_lines passes a zero ratio and
    // a zero em part.
    void push_spacing(Rel amount, uint8_t weakness) {
        children.push_back({false, amount.abs.abs.to_pt(), weakness, {}});
    }
    void push_line(Frame, Abs need, Axes<ResolvedAlignment> align) {
        children.push_back({true, need.to_pt(), 0, align});
    }
    std::vector<double> needs() const {
        std::vector<double> out;
        for (const Child& c : children)
            if (c.line) out.push_back(c.pt);
        return out;
    }
};

// Emptiness is judged by the frame's items, not by its height, so a single tag makes a line count
// as non-empty, and an empty line still has its full height.
Frame line(double height, bool empty = false) {
    Frame f = frame_new(Size{Abs::pt(100), Abs::pt(height)});
    if (!empty) frame_push(f, Point::zero(), FrameItem(Tag{Tag::Kind::End}));
    return f;
}

Fragment lines(std::vector<double> heights) {
    Fragment out;
    for (double h : heights) out.push_back(line(h));
    return out;
}

constexpr double kLead = 2;

std::vector<double> needs_of(Fragment frames, const StyleChain& styles = StyleChain()) {
    TestCollector c;
    collect_par_lines(c, std::move(frames), styles, Abs::pt(kLead));
    return c.needs();
}

TEST(ParLines, NeedsKeepOrphansAndWidows) {
    struct Case {
        const char* name;
        std::vector<double> heights;
        std::vector<double> needs;
    };
    // With two lines the first needs 10 + 2 + 11 = 23, while the second keeps 11 because the widow
    // rule starts at index 2. Three lines stay together: the first asks for 10 + 2 + 11 + 2 + 12 =
    // 37. With five, the first needs 23 and the fourth 13 + 2 + 14 = 29.
    const std::vector<Case> cases = {
        {"one line", {10}, {10}},
        {"two lines", {10, 11}, {10 + kLead + 11, 11}},
        {"three lines", {10, 11, 12}, {10 + kLead + 11 + kLead + 12, 11, 12}},
        {"five lines", {10, 11, 12, 13, 14}, {10 + kLead + 11, 11, 12, 13 + kLead + 14, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> got = needs_of(lines(c.heights));
        ASSERT_EQ(got.size(), c.needs.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.needs[i], 1e-9) << i;
    }
}

TEST(ParLines, LeadingBetweenLinesOnly) {
    TestCollector c;
    collect_par_lines(c, lines({10, 11, 12}), StyleChain(), Abs::pt(kLead));
    ASSERT_EQ(c.children.size(), 5u);
    // Three lines give line, leading, line, leading, line: the even children are lines, and no
    // leading comes before the first or after the last.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(c.children[i].line, i % 2 == 0) << i;
        if (i % 2) {
            EXPECT_EQ(c.children[i].weakness, 5);
            EXPECT_NEAR(c.children[i].pt, kLead, 1e-9);
        }
    }
}

// Four lines exercise both pair rules apart from the three-line case; with unset costs the first
// and third needs would be 23 and 27 instead of 10 and 12.
TEST(ParLines, ZeroCostsGiveOwnHeights) {
    Costs costs;
    costs.orphan = Ratio::zero();
    costs.widow = Ratio::zero();
    TestChain chain({{testing::text_entry(kTextCostsField, costs)}});
    const std::vector<double> got = needs_of(lines({10, 11, 12, 13}), chain.get());
    EXPECT_EQ(got, (std::vector<double>{10, 11, 12, 13}));
}

TEST(ParLines, EmptySecondLineTurnsOrphanPreventionOff) {
    Fragment frames;
    frames.push_back(line(10));
    frames.push_back(line(11, true));
    frames.push_back(line(12));
    frames.push_back(line(13));
    frames.push_back(line(14));
    const std::vector<double> got = needs_of(std::move(frames));
    EXPECT_EQ(got[0], 10);
    EXPECT_NEAR(got[3], 13 + kLead + 14, 1e-9);
}

TEST(ParLines, EveryLineHasTheParagraphsAlignment) {
    TestChain chain({{StyleEntry(Property{&AlignElem::kElement, kAlignAlignmentField,
                                           PropertyValue::of(Alignment::both(HAlignment::Right, VAlignment::Bottom)),
                                           Span::detached()})}});
    TestCollector c;
    collect_par_lines(c, lines({10, 11, 12}), chain.get(), Abs::pt(kLead));
    for (const auto& child : c.children) {
        if (!child.line) continue;
        EXPECT_EQ(child.align.x, ResolvedAlignment::End);
        EXPECT_EQ(child.align.y, ResolvedAlignment::End);
    }
}

TEST(ParLines, NestingReaders) {
    EXPECT_EQ(list_depth_in(StyleChain()), 0u);
    EXPECT_TRUE(enum_nesting_in(StyleChain()).view().empty());

    Styles outer;
    list_depth_push_level(outer);
    enum_parent_number_push(outer, 2);
    Styles inner;
    list_depth_push_level(inner);
    enum_parent_number_push(inner, 5);
    // The inner chain links to the outer one, so depths add up to 2 and the numbers are read
    // outermost first, as 2, 5.
    const StyleChain o(outer, nullptr);
    const StyleChain i(inner, &o);
    EXPECT_EQ(list_depth_in(i), 2u);
    const EnumParentNumbers numbers = enum_nesting_in(i);
    EXPECT_EQ(std::vector<uint64_t>(numbers.view().begin(), numbers.view().end()), (std::vector<uint64_t>{2, 5}));
}

} // namespace glyve::par_lines_test
