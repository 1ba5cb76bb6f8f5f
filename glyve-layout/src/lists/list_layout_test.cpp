#include "glyve-layout/src/lists/list_layout.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "glyve-layout/src/containers/stack_test_support.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/layout/grid/grid_test_support.hpp"
#include "glyve-library/src/model/enum.hpp"
#include "glyve-library/src/model/list.hpp"
#include "glyve-library/src/text/lang/lang.hpp"
#include "glyve/src/engine_routines.hpp"

namespace glyve::list_layout_test {

using testing::boxes;
using testing::size_of;
using testing::stand_in_log;

Abs pt(double v) { return Abs::pt(v); }
const Abs kInf = Abs::from_raw(HUGE_VAL);

// The full height equals the remaining height, as at the top of a fresh region. By default the
// width expands and is finite, so the bodies aren't measured and the log holds fewer passes.
Regions region(Abs w, Abs h, Axes<bool> expand = {true, false}, std::vector<Abs> backlog = {}) {
    return Regions{Size{w, h}, h, std::move(backlog), std::nullopt, expand};
}

// Keeps the engine alive next to the result, so a test can still look at its warning sink after
// the layout. `lay` returns it by pointer, so the engine keeps its address.
struct ListRun {
    testing::TestEngine t;
    SourceResult<Fragment> result = Fragment{};
};

std::unique_ptr<ListRun> lay(std::string_view code, const Regions& regions, const Styles& styles = Styles()) {
    auto run = std::make_unique<ListRun>();
    run->t.routines = engine_routines();
    run->t.routines.layout_frame = &testing::stand_in_frame;
    // Clears what an earlier run logged, so that indices into the log count from this layout.
    testing::stand_in_reset();
    const Content elem = grid_test::eval(code).content();
    Locator locator;
    const StyleChain root;
    const StyleChain chain = root.chain(styles);
    // The kind of the evaluated element picks the callback, so one helper serves snippets of both
    // list kinds.
    run->result = content_is<EnumElem>(elem)
                      ? layout_enum_elem_with(elem, run->t.engine, locator, chain, regions, &testing::stand_in_fragment)
                      : layout_list_elem_with(elem, run->t.engine, locator, chain, regions, &testing::stand_in_fragment);
    return run;
}

// The texts of the first `n` layouts: the label measurements.
std::vector<std::string> labels(std::size_t n) {
    const std::vector<std::string>& texts = stand_in_log().texts;
    // Depends on `layout_list_items` measuring every label before other layouts. The cap on `n`
    // avoids reading past a log that a failed run left short.
    return std::vector<std::string>(texts.begin(), texts.begin() + std::min(n, texts.size()));
}

// The width comes from the expanding region and the height is 0 because no item was stacked.
TEST(ListLayout, EmptyListIsOneEmptyFrame) {
    const auto run = lay("list()", region(pt(200), pt(300)));
    ASSERT_TRUE(run->result) << testing::only_error(run->result);
    ASSERT_EQ(run->result.value().size(), 1u);
    EXPECT_EQ(size_of(run->result.value()[0]), "200x0");
    EXPECT_TRUE(frame_is_empty(run->result.value()[0]));
}

TEST(ListLayout, MarkersByDepth) {
    // There are three default markers, so the fourth depth wraps around to the first.
    const char* expected[] = {"\u2022", "\u2023", "\u2013", "\u2022"};
    for (uint64_t depth = 0; depth < 4; ++depth) {
        Styles styles;
        // Stands in for real nesting: each push is what an enclosing bullet list would wrap around
        // its body.
        for (uint64_t i = 0; i < depth; ++i) list_depth_push_level(styles);
        lay("list([b10x10])", region(pt(200), pt(300)), styles);
        EXPECT_EQ(labels(1), std::vector<std::string>{expected[depth]}) << depth;
        // A single given marker is used again at every depth.
        lay("list(marker: ([x],), [b10x10])", region(pt(200), pt(300)), styles);
        EXPECT_EQ(labels(1), std::vector<std::string>{"x"}) << depth;
        // A function gets the depth; what it answers is displayed.
        const auto run = lay("list(marker: d => d * 10, [b10x10])", region(pt(200), pt(300)), styles);
        ASSERT_TRUE(run->result) << testing::only_error(run->result);
        EXPECT_EQ(labels(1), std::vector<std::string>{std::to_string(depth * 10)}) << depth;
    }
}

TEST(ListLayout, EnumerationLabels) {
    struct Case {
        const char* code;
        std::vector<uint64_t> parents;
        std::vector<std::string> labels;
    };
    // Counting down stops at zero, so a reversed list from 1 gives 1, 0, 0. Without `full` a
    // pattern still uses the piece for its depth: under one parent `1.a)` yields `a)`. A function
    // without `full` gets just the item's own number, so a parent 7 doesn't change 2 and 4; with
    // it, parents 7 and 8 make three arguments.
    const Case cases[] = {
        {"enum([a], [b])", {}, {"1.", "2."}},
        {"enum(reversed: true, [a], [b], [c])", {}, {"3.", "2.", "1."}},
        {"enum(reversed: true, start: 1, [a], [b], [c])", {}, {"1.", "0.", "0."}},
        {"enum([a], enum.item(5)[b], [c])", {}, {"1.", "5.", "6."}},
        {"enum(numbering: \"1.a)\", full: true, [a], [b])", {2}, {"2.a)", "2.b)"}},
        {"enum(numbering: \"1.a)\", [a], [b])", {2}, {"a)", "b)"}},
        {"enum(numbering: \"(i)\", start: 3, [a])", {}, {"(iii)"}},
        // Roman has a zero: nothing to warn about.
        {"enum(numbering: \"I.\", start: 0, [a])", {}, {"N."}},
        {"enum(numbering: n => n * 2, [a], [b])", {7}, {"2", "4"}},
        {"enum(numbering: (..ns) => ns.pos().len(), full: true, [a])", {7, 8}, {"3"}},
    };
    for (const Case& c : cases) {
        Styles styles;
        // Parents are pushed from the outermost inwards, in the order in which nested items would
        // add them.
        for (uint64_t n : c.parents) enum_parent_number_push(styles, n);
        const auto run = lay(c.code, region(pt(200), pt(300)), styles);
        ASSERT_TRUE(run->result) << c.code << ": " << testing::only_error(run->result);
        EXPECT_EQ(labels(c.labels.size()), c.labels) << c.code;
    }
}

// Letters have no way to write zero. That is a warning and not an error, so the item is still laid
// out, and a single item gives exactly one warning.
TEST(ListLayout, UnwritableNumberWarnsAndLaysOut) {
    const auto run = lay("enum(numbering: \"a.\", start: 0, [a])", region(pt(200), pt(300)));
    ASSERT_TRUE(run->result) << testing::only_error(run->result);
    EXPECT_EQ(run->t.sink.warnings.size(), 1u);
    EXPECT_EQ(run->result.value().size(), 1u);
}

TEST(ListLayout, LabelsAndBodiesAreTagged) {
    for (const char* code : {"list([b10x10])", "enum([b10x10])"}) {
        lay(code, region(pt(200), pt(300)));
        const std::vector<testing::StandInCode>& codes = stand_in_log().codes;
        // Guards the indices below, which would otherwise run past a log cut short by an error.
        ASSERT_GE(codes.size(), 3u) << code;
        using V = PdfMarkerKind::Variant;
        // Body at index 2 holds only because the width is finite and expands, which skips body
        // measuring, and because the default alignment matches baselines, which skips a third
        // label pass.
        EXPECT_EQ(codes[0].tags, std::vector<PdfMarkerKind>{PdfMarkerKind::of(V::ListItemLabel)}) << code;
        // Measured label, placed label, body.
        EXPECT_EQ(codes[2].tags, std::vector<PdfMarkerKind>{PdfMarkerKind::of(V::ListItemBody)}) << code;
    }
}

// Each pair of boxes is a label and then its body, written as x and y. The markers are 5 pt wide
// and the body indent is 5 pt, so bodies start at 10, or at 17 with the 7 pt indent.
TEST(ListLayout, PlacesLabelsBesideBodies) {
    struct Case {
        const char* what;
        const char* code;
        Regions regions;
        std::vector<std::string> boxes;
        std::string size;
    };
    // In the first case the baselines 15 and 6 put the marker at 9; in the second, 18 and 8 put
    // the body at 10. Centring 8 pt in 30 gives 11. The second items start at the 10 pt height of
    // the first plus the gutter: 7.15 for a tight list and 13.2 for a wide one. In unbounded width
    // 5 + 5 + 30 makes 40.
    const Case cases[] = {
        {"a taller first line moves the marker down", "list(body-indent: 5pt, marker: [b5x8v6], [b20x20v15])",
         region(pt(200), pt(100)), {"0,9", "10,0"}, "200x20"},
        {"a lower marker pushes the body down", "list(body-indent: 5pt, marker: [b5x20v18], [b20x10v8])",
         region(pt(200), pt(100)), {"0,0", "10,10"}, "200x20"},
        {"marker at the top", "list(body-indent: 5pt, marker-align: end + top, marker: [b5x8], [b20x30])",
         region(pt(200), pt(100)), {"0,0", "10,0"}, "200x30"},
        {"marker centred", "list(body-indent: 5pt, marker-align: horizon, marker: [b5x8], [b20x30])",
         region(pt(200), pt(100)), {"0,11", "10,0"}, "200x30"},
        {"indent", "list(indent: 7pt, body-indent: 5pt, marker: [b5x8], [b20x8])", region(pt(200), pt(100)),
         {"7,0", "17,0"}, "200x8"},
        {"tight lists use the leading", "list(body-indent: 5pt, [b10x10], [b10x10])", region(pt(200), pt(100)),
         {"0,0", "10,0", "0,17.15", "10,17.15"}, "200x27.15"},
        {"wide lists use the paragraph spacing", "list(tight: false, body-indent: 5pt, [b10x10], [b10x10])",
         region(pt(200), pt(100)), {"0,0", "10,0", "0,23.2", "10,23.2"}, "200x33.2"},
        {"unbounded width: bodies at the widest", "list(body-indent: 5pt, [b10x10], [b30x10])",
         region(kInf, pt(100), {false, false}), {"0,0", "10,0", "0,17.15", "10,17.15"}, "40x27.15"},
    };
    for (const Case& c : cases) {
        const auto run = lay(c.code, c.regions);
        ASSERT_TRUE(run->result) << c.what << ": " << testing::only_error(run->result);
        // All cases fit into one region, so comparing the first frame covers the whole result.
        ASSERT_EQ(run->result.value().size(), 1u) << c.what;
        EXPECT_EQ(boxes(run->result.value()[0]), c.boxes) << c.what;
        EXPECT_EQ(size_of(run->result.value()[0]), c.size) << c.what;
    }
}

TEST(ListLayout, RelayoutsAndMeasurements) {
    // The lower marker shortens the region the body is laid out again in.
    lay("list(body-indent: 5pt, marker: [b5x20v18], [b20x10v8])", region(pt(200), pt(100)));
    // One body and two flow calls: the first pass finds the baseline, the second runs in a region
    // 10 pt shorter, the distance between the baselines 18 and 8.
    ASSERT_EQ(stand_in_log().fragments.size(), 2u);
    EXPECT_DOUBLE_EQ(stand_in_log().fragments[1].size.height.to_pt(), 90);
    // Unbounded width: every body is measured, then laid out at the widest.
    lay("list(body-indent: 5pt, [b10x10], [b30x10])", region(kInf, pt(100), {false, false}));
    // Measuring uses the frame routine and not the flow, so two bodies log just two fragments even
    // though each was laid out twice.
    ASSERT_EQ(stand_in_log().fragments.size(), 2u);
    for (const Regions& r : stand_in_log().fragments) {
        EXPECT_DOUBLE_EQ(r.size.width.to_pt(), 30);
        EXPECT_TRUE(r.expand.x);
    }
    // A label wider than the room makes a column of exactly that room.
    const auto wide = lay("list(body-indent: 0pt, marker: [b500x8], [b10x10])", region(pt(100), pt(100)));
    ASSERT_TRUE(wide->result);
    ASSERT_GE(stand_in_log().frames.size(), 2u);
    // Frame 0 is the measuring pass and frame 1 the placed label, whose region has the capped
    // column width. That takes all 100 pt, so the body below is left with 0.
    EXPECT_DOUBLE_EQ(stand_in_log().frames[1].size.width.to_pt(), 100);
    EXPECT_DOUBLE_EQ(stand_in_log().fragments[0].size.width.to_pt(), 0);
}

// The first item and the gutter take 17.15 of the 25 pt, leaving 7.85. The second body's first
// frame is empty, so its label moves on with the content and both sit at the top of the second
// region.
TEST(ListLayout, LabelGoesBesideTheFirstFrameWithContent) {
    // The second body does not start in what is left of the first region.
    const auto run = lay("list(body-indent: 5pt, [b10x10], [l30])", region(pt(200), pt(25), {true, false}, {pt(100)}));
    ASSERT_TRUE(run->result) << testing::only_error(run->result);
    ASSERT_EQ(run->result.value().size(), 2u);
    EXPECT_EQ(boxes(run->result.value()[0]), (std::vector<std::string>{"0,0", "10,0"}));
    EXPECT_EQ(boxes(run->result.value()[1]), (std::vector<std::string>{"0,0", "10,0"}));
}

// The label column starts at 100 - 5 = 95. The body frame is 90 wide from x = 0, and its 20 pt box
// ends at the right edge of that frame, so it starts at 70.
TEST(ListLayout, RightToLeftMirrorsItems) {
    Styles styles;
    style_push(styles, TextElem::kElement, kTextDirField, TextDir{Dir::Rtl});
    const auto run = lay("list(body-indent: 5pt, [b20x10])", region(pt(100), pt(100)), styles);
    ASSERT_TRUE(run->result) << testing::only_error(run->result);
    // The label column at the right; the body frame from x = 0 (its box at
    // the body's start, which is its right edge).
    EXPECT_EQ(boxes(run->result.value()[0]), (std::vector<std::string>{"95,0", "70,0"}));
}

} // namespace glyve::list_layout_test

namespace glyve::list_layout_test {

TEST(ListLayout, ErrorsOfTheFlowComeBackUnchanged) {
    // The labels' entry (the engine's layout routine, unset here) and the
    // bodies' (the flow, which finds no realization routine here) answer
    // with their own errors, which the list returns as they stand.
    testing::TestEngine t;
    const Content elem = grid_test::eval("list([a])").content();
    Locator locator;
    // Uses the public callback, and so the real flow. The labels are measured before any body is
    // reached, which is why the frame routine's error is the one returned.
    const SourceResult<Fragment> out = layout_list_elem(elem, t.engine, locator, StyleChain(), region(pt(100), pt(100)));
    EXPECT_EQ(testing::only_error(out), "layout: not available yet");
    // This engine has no realization routine, which the flow reports.
    t.routines.layout_frame = &testing::stand_in_frame;
    // With the frame routine set, the labels succeed and the layout gets as far as the bodies,
    // where the flow fails. Using a numbered list here covers the other public callback as well.
    const SourceResult<Fragment> bodies = layout_enum_elem(grid_test::eval("enum([a])").content(), t.engine, locator,
                                                           StyleChain(), region(pt(100), pt(100)));
    EXPECT_EQ(testing::only_error(bodies), "realize: not available yet");
}

} // namespace glyve::list_layout_test

namespace glyve::list_layout_test {

// A body that first starts in the next region (an empty first frame) and,
// laid out again lower down, fits whole into one frame.
int moving_body_calls = 0;
// The flow is a plain function pointer and can't carry state, so the number of calls lives in a
// global that a test must reset first. The baseline of 2 is set high on purpose, above that of the
// marker the test uses.
SourceResult<Fragment> moving_body(Engine&, const Content&, Locator&, StyleChain, const Regions& r) {
    Frame line = frame_new(Size{r.size.width, pt(10)});
    line.baseline = pt(2);
    frame_push(line, Point::zero(), Shape{Size{pt(10), pt(10)}, std::nullopt, {}, std::nullopt, {}});
    Fragment out;
    // Only the first call puts the empty frame in front, which makes the label choose frame 1; any
    // later call returns the line alone.
    if (moving_body_calls++ == 0) out.push_back(frame_new(Size{r.size.width, Abs::zero()}));
    out.push_back(std::move(line));
    return out;
}

// The first pass compares the marker's baseline 18 with the 2 of the second frame, so the body
// must drop by 16 and is laid out again. It returns with one frame, where the earlier index 1
// would be out of range and has to fall back to 0.
TEST(ListLayout, ALowerMarkerOverABodyThatComesBackShorter) {
    testing::TestEngine t;
    t.routines.layout_frame = &testing::stand_in_frame;
    testing::stand_in_reset();
    moving_body_calls = 0;
    const Content elem = grid_test::eval("list(body-indent: 5pt, marker: [b5x20v18], [x])").content();
    Locator locator;
    const SourceResult<Fragment> out = layout_list_elem_with(
        elem, t.engine, locator, StyleChain(), region(pt(200), pt(100), {true, false}, {pt(100)}), &moving_body);
    ASSERT_TRUE(out) << testing::only_error(out);
    // The second call shows that the body really was laid out again, without which the shorter
    // result would never have come up.
    EXPECT_EQ(moving_body_calls, 2);
    // The label goes beside the one frame the body came back with, and the
    // body sits 16 pt lower so that the baselines meet.
    ASSERT_EQ(out.value().size(), 1u);
    EXPECT_EQ(boxes(out.value()[0]), (std::vector<std::string>{"0,0", "10,16"}));
}

} // namespace glyve::list_layout_test
