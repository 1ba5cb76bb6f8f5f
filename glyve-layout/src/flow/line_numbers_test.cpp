#include "glyve-layout/src/flow/line_numbers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-layout/src/flow/frame_dump.hpp"
#include "glyve-layout/src/flow/testing/flow_harness.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/counter.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-library/src/text/lang/lang.hpp"

namespace glyve {
namespace line_numbers_test {

using testing::test_pt;

// The numbers' stand-in layout: the n-th number is widths[n] wide (5pt
// when the list runs out), 8pt high with its baseline at 6pt; the page
// reset is a tag-only frame. Every content laid out is kept.
struct NumberStandIn {
    std::vector<double> widths;
    std::vector<Content> seen;
    std::size_t numbers = 0;
    bool fail = false;
};
NumberStandIn& stand_in() {
    static NumberStandIn state;
    return state;
}

SourceResult<Frame> stand_in_layout(Engine&, const Content& content, Locator&, StyleChain, const LayoutRegion&) {
    NumberStandIn& s = stand_in();
    s.seen.push_back(content);
    // A reset arrives as a bare counter update, while a number arrives as a sequence of update and
    // display. That difference is all that tells them apart here.
    if (content_is<CounterUpdateElem>(content)) {
        // The frame is soft, and after placement its tag is found directly among the column's
        // items, not inside a group.
        Frame reset = frame_new(Size{}, FrameKind::Soft);
        frame_push(reset, Point{}, FrameItem(Tag::start(content, false)));
        return reset;
    }
    // Comes after the reset branch, so `fail` affects numbers only, and the failing content has
    // already been recorded in `seen`.
    if (s.fail) return err(diagnostics_from_one(SourceDiagnostic::error(Span::detached(), Str("no number"))));
    const double w = s.numbers < s.widths.size() ? s.widths[s.numbers] : 5;
    ++s.numbers;
    // A hard frame stays a group in the column, and its baseline is what numbers_in recognises it
    // by.
    Frame frame = frame_new(Size{Abs::pt(w), Abs::pt(8)}, FrameKind::Hard);
    frame.baseline = Abs::pt(6);
    return frame;
}

// The default clearance is a fixed 10pt, so the 12pt default in NumbersRun plays no part unless a
// test passes auto.
Content marker(OuterHAlignment margin = OuterHAlignment::Start, Smart<HAlignment> align = Smart<HAlignment>::auto_(),
               Smart<Length> clearance = Smart<Length>::custom(Length{Abs::pt(10), Em::zero()})) {
    return content_new<ParLineMarker>(
        {Numbering(*numbering_pattern_parse("1")), align, margin, clearance});
}

Frame column_frame(std::vector<std::pair<double, Content>> markers, double width = 100) {
    Frame frame = frame_new(Size{Abs::pt(width), Abs::pt(200)}, FrameKind::Hard);
    // Tags keep the order of the list and are not sorted by height, so a test can also hand them
    // over out of order.
    for (auto& [y, m] : markers) frame_push(frame, Point{Abs::zero(), Abs::pt(y)}, FrameItem(Tag::start(m, false)));
    return frame;
}

// The number frames (the only ones with a baseline), each as "x,y w": the
// position of the frame, whose contents the lift moved up.
std::vector<std::string> numbers_in(const Frame& frame) {
    std::vector<std::string> out;
    for (const PositionedItem& item : frame_items(frame)) {
        const auto* g = std::get_if<GroupItem>(&item.second);
        // Groups built by the tests themselves, such as nested blocks, have no baseline and are
        // passed over.
        if (!g || !g->frame.baseline) continue;
        out.push_back(test_pt(item.first.x) + "," + test_pt(item.first.y) + " " + test_pt(g->frame.size.width));
    }
    return out;
}

struct NumbersRun {
    testing::TestEngine te;
    FlowConfig config;
    FlowLineNumbers numbers{LineNumberingScope::Document, Abs::pt(12)};
    explicit NumbersRun(uint64_t columns = 1, std::vector<double> widths = {}) {
        // Replaces the whole state, so widths, recorded contents, the count and the failure flag
        // of an earlier run do not leak into this one.
        stand_in() = NumberStandIn{std::move(widths), {}, 0, false};
        config.kind = FlowKind::Page;
        config.columns.count = columns;
    }
    SourceResult<std::monostate> place(Frame& frame, std::size_t column = 0) {
        return place_line_numbers(te.engine, config, numbers, locator_root(), column, frame, &stand_in_layout);
    }
};

TEST(LineNumbers, CloseMarkersShareANumber) {
    NumbersRun run;
    // The first number is 8pt high and covers 20 to 28, so the marker at 20.5 falls inside it and
    // is skipped, while the one at 40 lies below. With 10pt clearance and a width of 5pt, x is
    // -15.
    Frame frame = column_frame({{20, marker()}, {20.5, marker()}, {40, marker()}});
    ASSERT_TRUE(run.place(frame));
    // At the markers, left of the 10pt clearance, their baselines lifted
    // to their top edges.
    EXPECT_EQ(numbers_in(frame), (std::vector<std::string>{"-15,20 5", "-15,40 5"}));
    EXPECT_EQ(*std::get<GroupItem>(frame_items(frame).back().second).frame.baseline, Abs::zero());
    EXPECT_EQ(frame.size.width, Abs::pt(100));
    // Each number steps the marker's counter, then shows it.
    ASSERT_EQ(stand_in().seen.size(), 2u);
    const ContentList& parts = content_fields<SequenceElem>(stand_in().seen[0]).children;
    ASSERT_EQ(parts.size(), 2u);
    const CounterUpdateElem::Fields& step = content_fields<CounterUpdateElem>(parts[0]);
    EXPECT_TRUE(counter_key_eq(step.key, CounterKey{Selector::elem(ParLineMarker::kElement)}));
    EXPECT_EQ(std::get<std::size_t>(step.update.repr), 1u);
    const CounterDisplayElem::Fields& shown = content_fields<CounterDisplayElem>(parts[1]);
    EXPECT_TRUE(shown.numbering.is_custom());
    EXPECT_FALSE(shown.both);
}

TEST(LineNumbers, PageScopeResetsInTheFirstColumnOnly) {
    NumbersRun run(2);
    run.numbers.scope = LineNumberingScope::Page;
    // The column index decides on the reset, not the number of calls: the same run is used for
    // both columns.
    for (std::size_t column : {0u, 1u}) {
        stand_in().seen.clear();
        Frame frame = column_frame({});
        ASSERT_TRUE(run.place(frame, column));
        // Without markers the column keeps its items, but for the reset.
        EXPECT_EQ(frame_items(frame).size(), column == 0 ? 1u : 0u) << column;
        EXPECT_EQ(stand_in().seen.size(), column == 0 ? 1u : 0u) << column;
    }
    stand_in().seen.clear();
    Frame frame = column_frame({{10, marker()}});
    ASSERT_TRUE(run.place(frame, 0));
    // The reset and the one number, in that order; the reverse order would wipe out the step just
    // made.
    ASSERT_EQ(stand_in().seen.size(), 2u);
    const CounterUpdateElem::Fields& reset = content_fields<CounterUpdateElem>(stand_in().seen[0]);
    const CounterState& zero = std::get<CounterState>(reset.update.repr);
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_EQ(zero[0], 0u);
    // The reset goes first, at the origin.
    EXPECT_TRUE(std::holds_alternative<Tag>(frame_items(frame)[1].second));

    // The document scope never resets.
    run.numbers.scope = LineNumberingScope::Document;
    stand_in().seen.clear();
    Frame quiet = column_frame({});
    ASSERT_TRUE(run.place(quiet, 0));
    EXPECT_TRUE(frame_items(quiet).empty());
}

TEST(LineNumbers, LastOfSeveralColumnsNumbersAtItsEnd) {
    struct Case {
        const char* name;
        uint64_t columns;
        std::size_t column;
        bool rtl;
        OuterHAlignment margin;
        std::string at;
    };
    // The column is 100pt wide, so a number to its right stands at 100 + 10 = 110 and one to its
    // left at -10 - 5 = -15. In right-to-left text the end side is the left one, which is why the
    // second row expects -15. Left and right as margins ignore the direction; start and end follow
    // it.
    const std::vector<Case> cases = {
        {"second of two, margin left", 2, 1, false, OuterHAlignment::Left, "110,10 5"},
        {"second of two, right to left", 2, 1, true, OuterHAlignment::Left, "-15,10 5"},
        {"first of two keeps its margin", 2, 0, false, OuterHAlignment::Left, "-15,10 5"},
        {"one column, margin end", 1, 0, false, OuterHAlignment::End, "110,10 5"},
        {"one column, start in right to left", 1, 0, true, OuterHAlignment::Start, "110,10 5"},
        {"one column, left in right to left", 1, 0, true, OuterHAlignment::Left, "-15,10 5"},
    };
    for (const Case& c : cases) {
        NumbersRun run(c.columns);
        Styles styles;
        if (c.rtl) style_push(styles, TextElem::kElement, kTextDirField, TextDir{Dir::Rtl});
        run.config.shared = StyleChain(styles, nullptr);
        Frame frame = column_frame({{10, marker(c.margin)}});
        ASSERT_TRUE(run.place(frame, c.column)) << c.name;
        EXPECT_EQ(numbers_in(frame), std::vector<std::string>{c.at}) << c.name;
    }
}

TEST(LineNumbers, AlignmentInsideTheNumberColumn) {
    struct Case {
        const char* name;
        OuterHAlignment margin;
        Smart<HAlignment> align;
        std::vector<std::string> at;
    };
    // "9" is 5pt wide, "10" 10pt: the column of numbers is 10pt wide.
    const std::vector<Case> cases = {
        {"start margin ends them at the gap", OuterHAlignment::Start, Smart<HAlignment>::auto_(),
         {"-15,10 5", "-20,30 10"}},
        {"end margin starts them at the gap", OuterHAlignment::End, Smart<HAlignment>::auto_(),
         {"110,10 5", "110,30 10"}},
        {"centred", OuterHAlignment::Start, Smart<HAlignment>::custom(HAlignment::Center), {"-17.5,10 5", "-20,30 10"}},
        {"left at an end margin", OuterHAlignment::End, Smart<HAlignment>::custom(HAlignment::Left),
         {"110,10 5", "110,30 10"}},
        {"end at an end margin", OuterHAlignment::End, Smart<HAlignment>::custom(HAlignment::End),
         {"115,10 5", "110,30 10"}},
    };
    for (const Case& c : cases) {
        // Widths are handed out in layout order, so the upper marker gets 5pt and the lower one
        // 10pt.
        NumbersRun run(1, {5, 10});
        Frame frame = column_frame({{10, marker(c.margin, c.align)}, {30, marker(c.margin, c.align)}});
        ASSERT_TRUE(run.place(frame)) << c.name;
        EXPECT_EQ(numbers_in(frame), c.at) << c.name;
    }
}

TEST(LineNumbers, NestedMarkersInVerticalOrder) {
    NumbersRun run(1, {1, 2, 3, 4});
    // A block at 50 with a line at 5 in it, a float at 0 with a line at
    // 10, a footnote entry at 150 with a line at 2, and a line at 30.
    Frame block = frame_new(Size{Abs::pt(100), Abs::pt(20)}, FrameKind::Hard);
    frame_push(block, Point{Abs::zero(), Abs::pt(5)}, FrameItem(Tag::start(marker(), false)));
    Frame floated = frame_new(Size{Abs::pt(100), Abs::pt(20)}, FrameKind::Hard);
    frame_push(floated, Point{Abs::zero(), Abs::pt(10)}, FrameItem(Tag::start(marker(), false)));
    Frame entry = frame_new(Size{Abs::pt(100), Abs::pt(20)}, FrameKind::Hard);
    frame_push(entry, Point{Abs::zero(), Abs::pt(2)}, FrameItem(Tag::start(marker(), false)));
    // The pieces go in as 50, 30, 150 and 0, which is not their vertical order. If numbering
    // followed the items, the widths below would come out in another order.
    Frame frame = column_frame({});
    frame_push_frame(frame, Point{Abs::zero(), Abs::pt(50)}, std::move(block));
    frame_push(frame, Point{Abs::zero(), Abs::pt(30)}, FrameItem(Tag::start(marker(), false)));
    frame_push_frame(frame, Point{Abs::zero(), Abs::pt(150)}, std::move(entry));
    frame_push_frame(frame, Point{Abs::zero(), Abs::zero()}, std::move(floated));
    ASSERT_TRUE(run.place(frame));
    // Laid out top to bottom: the n-th number is n pt wide, all end at -10.
    EXPECT_EQ(numbers_in(frame), (std::vector<std::string>{"-11,10 1", "-12,30 2", "-13,55 3", "-14,152 4"}));
}

TEST(LineNumbers, DefaultClearanceOnA4) {
    Styles styles;
    style_push(styles, TextElem::kElement, kTextSizeField, TextSize{Length{Abs::pt(11), Em::zero()}});
    NumbersRun run;
    run.config = flow_config(FlowKind::Page, StyleChain(styles, nullptr),
                             Regions::one(Size{Abs::pt(100), Abs::pt(50)}, {true, false}), 1, RelAbs{});
    // Checked before the value is dereferenced below. This test takes the numbering settings from
    // flow_config instead of the fixed ones in NumbersRun.
    ASSERT_TRUE(run.config.line_numbers);
    Frame frame = column_frame({{10, marker(OuterHAlignment::Start, Smart<HAlignment>::auto_(), Smart<Length>::auto_())}});
    ASSERT_TRUE(place_line_numbers(run.te.engine, run.config, *run.config.line_numbers, locator_root(), 0, frame,
                                   &stand_in_layout));
    ASSERT_EQ(numbers_in(frame).size(), 1u);
    // Numbers are pushed after everything already in the frame, so the last item is the number.
    const PositionedItem& number = frame_items(frame).back();
    // The right edge of a number in the left margin lies exactly one clearance left of 0, whatever
    // its width, so this reads off the default clearance.
    const double end = number.first.x.to_pt() + std::get<GroupItem>(number.second).frame.size.width.to_pt();
    EXPECT_NEAR(end, -15.477, 1e-3);

    // An own clearance in em is resolved against the text size.
    Frame own = column_frame({{10, marker(OuterHAlignment::Start, Smart<HAlignment>::auto_(),
                                          Smart<Length>::custom(Length{Abs::pt(1), Em::of(1)}))}});
    ASSERT_TRUE(place_line_numbers(run.te.engine, run.config, *run.config.line_numbers, locator_root(), 0, own,
                                   &stand_in_layout));
    // 1pt plus 1em at 11pt text makes 12pt, and the number is 5pt wide: -12 - 5 = -17.
    EXPECT_EQ(numbers_in(own), std::vector<std::string>{"-17,10 5"});
}

TEST(LineNumbers, LayoutErrorsEndTheColumn) {
    NumbersRun run;
    // Has to come after the run is built, because its constructor sets the flag back to false.
    stand_in().fail = true;
    Frame frame = column_frame({{10, marker()}});
    const SourceResult<std::monostate> placed = run.place(frame);
    ASSERT_FALSE(placed);
    EXPECT_EQ(placed.error()[0].message.view(), "no number");
}

} // namespace line_numbers_test
} // namespace glyve
