/*
 * Checks distribution by building small flows of lines, spaces and blocks and comparing the
 * resulting rows as text. A row reads y:height in points, in item order, and brackets enclose the
 * rows of one region, so [] is an empty frame. Tests of a single column call the harness's
 * distribute; those where content has to move on call compose with a backlog and look at one frame
 * per region. trim_weak_spacing is also called directly, on a distributor put together by hand.
 */
#include "glyve-layout/src/flow/distribute.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "glyve-layout/src/flow/testing/flow_harness.hpp"

namespace glyve {
namespace dist_test {

using testing::FlowChildren;
using testing::FlowHarness;
using testing::test_regions;
using testing::test_rows;
using testing::rows_of;

struct SpacingCase {
    const char* name;
    std::function<void(FlowChildren&)> build;
    const char* rows;
    double height; // of the column, not expanding
};

// The second argument of space is its weakness. Of two weak spaces the one with the lower level
// wins whatever its size, and at equal level the larger one: 5 then 8 at level 4 puts the second
// line at 10 + 8 = 18. A strong space between them is kept but does not separate them, so 5 weak,
// 3 strong, 8 weak ends as 3 + 8 and the line stands at 21.
TEST(FlowDistribute, WeakSpacingCollapses) {
    const SpacingCase cases[] = {
        {"top vanishes", [](FlowChildren& c) { c.space(10, 4).line(10); }, "0:10", 10},
        {"bottom given back", [](FlowChildren& c) { c.line(10).space(10, 4); }, "0:10", 10},
        {"strong stays", [](FlowChildren& c) { c.line(10).space(10, 0); }, "0:10", 20},
        {"equal weakness keeps the larger", [](FlowChildren& c) { c.line(10).space(5, 4).space(8, 4).line(10); },
         "0:10 18:10", 28},
        {"larger first stays", [](FlowChildren& c) { c.line(10).space(8, 4).space(5, 4).line(10); },
         "0:10 18:10", 28},
        {"level 3 replaces level 4 though smaller",
         [](FlowChildren& c) { c.line(10).space(8, 4).space(5, 3).line(10); }, "0:10 15:10", 25},
        {"weak v replaces both", [](FlowChildren& c) { c.line(10).space(8, 4).space(5, 3).space(2, 1).line(10); },
         "0:10 12:10", 22},
        {"level 4 after level 3 is dropped", [](FlowChildren& c) { c.line(10).space(5, 3).space(8, 4).line(10); },
         "0:10 15:10", 25},
        {"strong between weak ones is passed over",
         [](FlowChildren& c) { c.line(10).space(5, 4).space(3, 0).space(8, 4).line(10); }, "0:10 21:10", 31},
    };
    for (const SpacingCase& k : cases) {
        FlowHarness h;
        k.build(h.fc);
        FlowFrameStep frame = h.distribute(test_regions(100, 100));
        ASSERT_TRUE(frame) << k.name;
        EXPECT_EQ(test_rows(*frame), k.rows) << k.name;
        // The region is 100pt high but does not expand, so the height shows what is left after
        // trimming: a trailing strong space still counts (20), a trailing weak one does not (10).
        EXPECT_EQ(frame->size.height, Abs::pt(k.height)) << k.name;
    }
}

TEST(FlowDistribute, WeakSpacingAfterFractionIsDropped) {
    // Kept, the spacing would leave 80pt and push the 85pt line on.
    FlowHarness h;
    // With the spacing gone the two lines take 95pt and the fraction gets the remaining 5pt, which
    // puts the second line at 15.
    h.fc.line(10).fr(1).space(10, 4).line(85);
    SourceResult<Fragment> frames = h.compose(test_regions(100, 100, {100}));
    ASSERT_TRUE(frames);
    EXPECT_EQ(rows_of(*frames), "[0:10 15:85]");
}

TEST(FlowDistribute, LinesFillRegionsFromBacklogAndLast) {
    FlowHarness h;
    h.fc.lines(30, 10);
    // The three regions come from three places: the first size, the one backlog entry, and the
    // repeated last height. 300pt of lines fill them exactly.
    SourceResult<Fragment> frames = h.compose(test_regions(100, 100, {100}, 100));
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->size(), 3u);
    for (const Frame& f : *frames) {
        EXPECT_EQ(frame_items(f).size(), 10u);
        EXPECT_EQ(f.size.height, Abs::pt(100));
    }
}

TEST(FlowDistribute, LineMovesOnWithItsNeed) {
    FlowHarness h;
    // Eight lines leave 20pt. The ninth is only 10pt high but needs 30pt, so it goes to the next
    // region although it would fit by itself.
    h.fc.lines(8, 10).line(10, 30).lines(2, 10);
    SourceResult<Fragment> frames = h.compose(test_regions(100, 100, {100}));
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->size(), 2u);
    EXPECT_EQ(frame_items((*frames)[0]).size(), 8u);
    EXPECT_EQ(test_rows((*frames)[1]), "0:10 10:10 20:10");
}

TEST(FlowDistribute, ColumnBreaks) {
    {
        FlowHarness h; // weak at the top: ignored
        h.fc.colbreak(true).line(10);
        SourceResult<Fragment> frames = h.compose(test_regions(100, 100, {100}));
        ASSERT_TRUE(frames);
        EXPECT_EQ(rows_of(*frames), "[0:10]");
    }
    {
        FlowHarness h; // strong at the top: finishes
        h.fc.colbreak(false).line(10);
        SourceResult<Fragment> frames = h.compose(test_regions(100, 100, {100}));
        ASSERT_TRUE(frames);
        EXPECT_EQ(rows_of(*frames), "[][0:10]");
    }
    {
        FlowHarness h; // weak after content
        h.fc.line(10).colbreak(true).line(10);
        SourceResult<Fragment> frames = h.compose(test_regions(100, 100, {100}));
        ASSERT_TRUE(frames);
        EXPECT_EQ(rows_of(*frames), "[0:10][0:10]");
    }
}

// Tags and a block of zero size do not hold a region: when the 150pt line does not fit into 100pt,
// they move on together with it. The first region is left as an empty frame, and their order is
// kept in the second.
TEST(FlowDistribute, MigratableRegionMovesOn) {
    FlowHarness h;
    h.fc.tag().tag();
    h.fc.block(0, 0);
    h.fc.line(150);
    SourceResult<Fragment> frames = h.compose(test_regions(100, 100, {200}));
    ASSERT_TRUE(frames);
    EXPECT_EQ(rows_of(*frames), "[][t t 0:0 0:150]");
}

TEST(FlowDistribute, StickyBlockMovesOnWithNext) {
    {
        FlowHarness h;
        // After the line and the sticky block 70pt are left, too little for the 80pt block. The
        // sticky block is taken back from the first region and both fill the second exactly, 20 +
        // 80.
        h.fc.line(10);
        h.fc.block(50, 20, true);
        h.fc.block(50, 80);
        SourceResult<Fragment> frames = h.compose(test_regions(100, 100, {100}));
        ASSERT_TRUE(frames);
        EXPECT_EQ(rows_of(*frames), "[0:10][0:20 20:80]");
    }
    {
        // Nowhere to go: the sticky block stays and the next is placed
        // overflowing.
        FlowHarness h;
        h.fc.block(50, 20, true);
        h.fc.block(50, 90);
        SourceResult<Fragment> frames = h.compose(test_regions(100, 100));
        ASSERT_TRUE(frames);
        EXPECT_EQ(rows_of(*frames), "[0:20 20:90]");
    }
}

// Only 10pt are left after nine lines, and the block puts nothing there. It must then start whole
// in the second region, without leaving an empty item behind in the first, hence nine items and
// not ten.
TEST(FlowDistribute, BreakableWithEmptyFirstFrameStartsInNextRegion) {
    FlowHarness h;
    h.fc.lines(9, 10);
    h.fc.breakable(50, 30, 20);
    SourceResult<Fragment> frames = h.compose(test_regions(100, 100, {100}));
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->size(), 2u);
    EXPECT_EQ(frame_items((*frames)[0]).size(), 9u);
    EXPECT_EQ(test_rows((*frames)[1]), "0:30");
}

TEST(FlowDistribute, BreakableSpillsOverThreeRegions) {
    FlowHarness h;
    h.fc.line(20);
    // 230pt are split as 80 + 100 + 50, the first piece taking what the line left. The closing
    // line follows the last piece in the same region, at 50.
    h.fc.breakable(50, 230);
    h.fc.line(10);
    SourceResult<Fragment> frames = h.compose(test_regions(100, 100, {100}, 100));
    ASSERT_TRUE(frames);
    EXPECT_EQ(rows_of(*frames), "[0:20 20:80][0:100][0:50 50:10]");
}

// 90pt are free after the line and the fractions add up to 3, so the block with fraction 1 becomes
// 30pt high and the spacing takes the other 60pt.
TEST(FlowDistribute, FractionalBlockAndSpacingShareFreeSpace) {
    FlowHarness h;
    h.fc.line(10);
    h.fc.block(50, -1, false, 1.0);
    h.fc.fr(2);
    FlowFrameStep frame = h.distribute(test_regions(100, 100, {}, std::nullopt, {true, true}));
    ASSERT_TRUE(frame);
    EXPECT_EQ(test_rows(*frame), "0:10 10:30");
    EXPECT_EQ(frame->size.height, Abs::pt(100));
}

TEST(FlowDistribute, FirstFrameAloneSetsBaseline) {
    {
        FlowHarness h;
        // The baseline is measured from the top of the column: 5pt of strong space plus the 8pt
        // from the first line's top to its own baseline. The second line has no say.
        h.fc.space(5).line(10).line(20);
        FlowFrameStep frame = h.distribute(test_regions(100, 100));
        ASSERT_TRUE(frame);
        ASSERT_TRUE(frame->baseline);
        EXPECT_EQ(*frame->baseline, Abs::pt(13));
    }
    {
        FlowHarness h; // a first frame without baseline: none at all
        h.fc.block(50, 10);
        h.fc.line(10);
        FlowFrameStep frame = h.distribute(test_regions(100, 100));
        ASSERT_TRUE(frame);
        EXPECT_FALSE(frame->baseline);
    }
}

TEST(FlowDistribute, PlacementAndAlignment) {
    {
        FlowHarness h; // non-floating at the bottom, whatever the offset
        h.fc.line(10);
        // The placement stands at 100 - 20 = 80 and uses up no height, so the line after it
        // continues at 10.
        h.fc.placement(30, 20, false, ResolvedAlignment::End);
        h.fc.line(10);
        FlowFrameStep frame = h.distribute(test_regions(100, 100, {}, std::nullopt, {true, true}));
        ASSERT_TRUE(frame);
        EXPECT_EQ(test_rows(*frame), "0:10 80:20 10:10");
    }
    {
        FlowHarness h; // centred: it and all after it shift by half the free height
        // The lines use 30pt of 100, and half of the free 70pt is 35: the centred line moves from
        // 10 to 45, the next from 20 to 55.
        h.fc.line(10).line(10, 0, ResolvedAlignment::Center).line(10);
        FlowFrameStep frame = h.distribute(test_regions(100, 100, {}, std::nullopt, {true, true}));
        ASSERT_TRUE(frame);
        EXPECT_EQ(test_rows(*frame), "0:10 45:10 55:10");
    }
}

TEST(FlowDistribute, TrimWeakSpacingRemovesOneItem) {
    FlowHarness h;
    FlowComposer c{h.engine(), h.work, h.config, {}, {}, {}, std::nullopt, 0, Size{}};
    ColumnDistributor d{c, test_regions(100, 50), {}, std::nullopt, std::nullopt};
    DistItem weak;
    weak.kind = DistItem::Kind::Space;
    weak.amount = Abs::pt(10).to_raw();
    weak.weakness = 4;
    DistItem strong = weak;
    strong.weakness = 0;
    // The search goes back over the strong space and stops at the first weak one it meets, the
    // middle item. The other weak item stays, and the 10pt given back raise the region's height
    // from 50 to 60.
    d.items = {weak, weak, strong};
    trim_weak_spacing(d);
    ASSERT_EQ(d.items.size(), 2u);
    EXPECT_EQ(d.items[1].weakness, 0);
    EXPECT_EQ(d.regions.size.height, Abs::pt(60));
}

} // namespace dist_test
} // namespace glyve
