/*
 * Runs the flow composer on small regions and compares where the content lands. Most tests queue
 * children on a FlowHarness, compose them through test_regions and read the result as rows_of
 * text, one bracket per region with top:height pairs in points. A few call helpers such as
 * parent_float_remaining, find_frame_footnotes or place_footnote directly, and two check
 * FlowSkips, the set of locations that copies of FlowWork share. Expected positions are exact sums
 * of line heights, clearances and gaps, so changing a harness default shifts the strings.
 */
#include "glyve-layout/src/flow/compose.hpp"

#include <gtest/gtest.h>

#include "glyve-layout/src/flow/layout.hpp"
#include "glyve-layout/src/flow/testing/flow_harness.hpp"
#include "glyve-library/src/foundations/target.hpp"

namespace glyve {
namespace compose_test {

using testing::FlowHarness;
using testing::test_regions;
using testing::test_rows;
using testing::rows_of;

// Shows an entry as its note's body.
SourceResult<Content> show_entry_as_note_body(const Content& entry, Engine&, StyleChain) {
    // Works for notes whose body holds Content; std::get throws std::bad_variant_access on the
    // body's other alternative.
    const Content& note = content_fields<FootnoteEntry>(entry).note;
    return std::get<Content>(content_fields<FootnoteElem>(note).body);
}

// A page flow whose entries show their notes' bodies under a 30 × 1
// separator, 5pt clearance and 2pt gaps.
struct PageHarness : FlowHarness {
    PageHarness() : FlowHarness(FlowKind::Page) {
        te.library.rules.insert(FootnoteEntry::kElement, Target::Paged,
                                NativeShowRule{&FootnoteEntry::kElement, &show_entry_as_note_body});
        // With these settings a first entry starts 5 + 1 + 2 = 8pt below the flow, so under 10pt
        // of content the separator stands at 15 and the entry at 18.
        config.footnotes.settings_read =
            FlowFootnotes::Settings{testing::test_block_elem("30 1", false), Abs::pt(5), Abs::pt(2)};
    }
};

Location location_of(const Content& c) { return c.header().location; }

// Searches depth-first and returns the first match, or nullptr when the frame has none. Element
// kinds are compared by address. The result points at the tag's own element and is not a copy, so
// the frame has to outlive it.
const Content* find_start_tag(const Frame& frame, const Element& elem) {
    for (const PositionedItem& item : frame_items(frame)) {
        if (const auto* g = std::get_if<GroupItem>(&item.second)) {
            if (const Content* found = find_start_tag(g->frame, elem)) return found;
        } else if (const auto* tag = std::get_if<Tag>(&item.second)) {
            if (tag->kind == Tag::Kind::Start && tag->element && tag->element->elem_ptr() == &elem)
                return &*tag->element;
        }
    }
    return nullptr;
}

// The distributor's checkpoints are such clones, so an insertion made after a checkpoint must not
// show up in it, nor the other way round.
TEST(FlowCompose, CopiesOfWorkShareSkipsUntilOneChanges) {
    FlowWork work;
    work.skips.insert(testing::test_location(1));
    FlowWork copy = clone_flow_work(work);
    copy.skips.insert(testing::test_location(2));
    EXPECT_TRUE(copy.skips.contains(testing::test_location(1)));
    EXPECT_TRUE(copy.skips.contains(testing::test_location(2)));
    EXPECT_FALSE(work.skips.contains(testing::test_location(2)));
    work = clone_flow_work(copy);
    EXPECT_EQ(work.skips.size(), 2u);
}

// The digest the region log compares sets by: the same locations in any
// order, a location met twice, and a copy changed apart.
TEST(FlowCompose, SkipSetsDigestTheirLocationsInAnyOrder) {
    FlowSkips ab, ba, ac;
    ab.insert(testing::test_location(1));
    ab.insert(testing::test_location(2));
    ba.insert(testing::test_location(2));
    ba.insert(testing::test_location(1));
    // Inserting location 2 again must leave the digest alone; one that mixed in each insertion
    // would tell ba from ab.
    ba.insert(testing::test_location(2));
    ac.insert(testing::test_location(1));
    ac.insert(testing::test_location(3));
    EXPECT_EQ(ab.digest(), ba.digest());
    EXPECT_NE(ab.digest(), ac.digest());
    EXPECT_EQ(FlowSkips().digest(), Hash128{});
    FlowSkips copy = ab;
    copy.insert(testing::test_location(3));
    EXPECT_NE(copy.digest(), ab.digest());
    // Both sets now hold 1, 2 and 3, one grown from a copy and one from scratch, and must agree.
    ac.insert(testing::test_location(2));
    EXPECT_EQ(copy.digest(), ac.digest());
}

TEST(FlowCompose, RegionWithoutInsertionsIsTheDistributedFrame) {
    FlowHarness h;
    h.fc.lines(2, 10);
    SourceResult<Fragment> frames = h.compose(test_regions(100, 100));
    ASSERT_TRUE(frames);
    // The lines stand in the region's frame itself, with no wrapper.
    EXPECT_EQ(rows_of(*frames), "[0:10 10:10]");
}

// Enters through layout_fragment with real content instead of children queued on the harness. Two
// 60pt blocks need 120pt, so the second goes to the 100pt backlog region.
TEST(FlowCompose, FlowLayoutComposesRegionAfterRegion) {
    FlowHarness h;
    const Content body = content_add(testing::test_block_elem("50 60", false), testing::test_block_elem("50 60", false));
    Locator locator = locator_root();
    SourceResult<Fragment> frames =
        layout_fragment(h.engine(), body, locator, StyleChain(), test_regions(100, 100, {100}));
    ASSERT_TRUE(frames) << testing::only_error(frames);
    EXPECT_EQ(rows_of(*frames), "[0:60][0:60]");
}

TEST(FlowCompose, FloatTallerThanEveryRegion) {
    {
        // Nowhere else to go: placed, though it needs all 100pt (its frame
        // keeps to its base height) and only 90pt are left.
        FlowHarness h;
        h.fc.line(10);
        // A Start float goes above the flow, so the line queued before it ends up at 100, past the
        // region's height.
        h.fc.placement(50, 150, true, ResolvedAlignment::Start);
        SourceResult<Fragment> frames = h.compose(test_regions(100, 100));
        ASSERT_TRUE(frames);
        EXPECT_EQ(rows_of(*frames), "[0:100 100:10]");
    }
    {
        FlowHarness h; // queued, then first in the next region
        h.fc.lines(3, 10);
        h.fc.placement(50, 150, true, ResolvedAlignment::Start);
        // The 200pt backlog region is what makes waiting worthwhile: the float keeps its full
        // 150pt there.
        SourceResult<Fragment> frames = h.compose(test_regions(100, 100, {200}));
        ASSERT_TRUE(frames);
        EXPECT_EQ(rows_of(*frames), "[0:10 10:10 20:10][0:150]");
    }
}

TEST(FlowCompose, FloatsKeepTheirOrder) {
    FlowHarness h;
    h.fc.lines(3, 10);
    h.fc.placement(50, 150, true, ResolvedAlignment::Start);
    h.fc.placement(50, 10, true, ResolvedAlignment::End); // would fit, but waits
    h.fc.line(10);
    // The first region still takes the last line at 30, as queued floats don't hold up ordinary
    // flow. In the second, the End float sits at 150, straight under the other one, because the
    // region's frame shrinks to its content instead of filling 200pt.
    SourceResult<Fragment> frames = h.compose(test_regions(100, 100, {200}));
    ASSERT_TRUE(frames);
    EXPECT_EQ(rows_of(*frames), "[0:10 10:10 20:10 30:10][0:150 150:10]");
}

TEST(FlowCompose, ContentAfterFlushWaitsForQueuedFloats) {
    FlowHarness h;
    h.fc.line(10);
    h.fc.placement(50, 150, true, ResolvedAlignment::Start);
    // Without the flush the second line would stay in the first region at 10, as in
    // FloatsKeepTheirOrder.
    h.fc.flush();
    h.fc.line(10);
    SourceResult<Fragment> frames = h.compose(test_regions(100, 100, {200}));
    ASSERT_TRUE(frames);
    EXPECT_EQ(rows_of(*frames), "[0:10][0:150 150:10]");
}

TEST(FlowCompose, ParentFloatSeesItsShareOfTheColumnsLeft) {
    // Column 1 of 3 has itself and one more column left, 100 + 80 = 180; column 0 has all three,
    // 100 + 80 + 60 = 240. Both sums are divided by the full column count, 3, not by the columns
    // left.
    const Regions r = test_regions(100, 100, {80, 60});
    EXPECT_DOUBLE_EQ(parent_float_remaining(r, 1, 3), Abs::pt(180).to_raw() / 3);
    EXPECT_DOUBLE_EQ(parent_float_remaining(r, 0, 3), Abs::pt(240).to_raw() / 3);
    // Regions that end early give fewer heights; a last height repeats.
    EXPECT_DOUBLE_EQ(parent_float_remaining(test_regions(100, 100), 0, 2), Abs::pt(100).to_raw() / 2);
    // The last height fills in for both missing columns: 100 + 50 + 50 = 200.
    EXPECT_DOUBLE_EQ(parent_float_remaining(test_regions(100, 100, {}, 50), 0, 3), Abs::pt(200).to_raw() / 3);
}

TEST(FlowCompose, AutomaticFloatSide) {
    // The float's middle is the height already used plus half its own. With 100 left of 100 that
    // is 0 + 50, just within the top half; with 99 left it is 1 + 50, past it. The next two give
    // 40 + 10 = 50 and 60 + 10 = 70.
    EXPECT_TRUE(float_auto_top(100, 100, 100));  // midpoint exactly at half
    EXPECT_FALSE(float_auto_top(100, 99, 100));
    EXPECT_TRUE(float_auto_top(100, 60, 20));
    EXPECT_FALSE(float_auto_top(100, 40, 20));
    FlowHarness h; // after 60pt of 100pt, a 20pt float goes to the bottom
    h.fc.lines(6, 10);
    h.fc.placement(50, 20, true, std::nullopt);
    SourceResult<Fragment> frames = h.compose(test_regions(100, 100));
    ASSERT_TRUE(frames);
    EXPECT_EQ(rows_of(*frames), "[0:10 10:10 20:10 30:10 40:10 50:10 60:20]");
}

TEST(FlowCompose, ClearanceCountsTowardsNeedOnlyAfterFlow) {
    {
        FlowHarness h; // first: need 50, area 60
        // The 10pt clearance still separates float and line, hence 60, although it is left out of
        // the need.
        h.fc.placement(50, 50, true, ResolvedAlignment::Start, PlacementScope::Column, 10);
        h.fc.line(10);
        SourceResult<Fragment> frames = h.compose(test_regions(100, 100));
        ASSERT_TRUE(frames);
        EXPECT_EQ(rows_of(*frames), "[0:50 60:10]");
    }
    {
        FlowHarness h; // after 45pt of flow: need 60 > 55, so it waits
        h.fc.line(45);
        h.fc.placement(50, 50, true, ResolvedAlignment::Start, PlacementScope::Column, 10);
        h.fc.line(10);
        SourceResult<Fragment> frames = h.compose(test_regions(100, 100, {100}));
        ASSERT_TRUE(frames);
        EXPECT_EQ(rows_of(*frames), "[0:45 45:10][0:50]");
    }
}

TEST(FlowCompose, ColumnsSideBySide) {
    for (Dir dir : {Dir::Ltr, Dir::Rtl}) {
        FlowHarness h;
        // Each column is (100 - 10) / 2 = 45pt wide, so the other one begins at 45 + 10 = 55.
        // Right to left swaps the two positions but not the filling order.
        h.config.columns.count = 2;
        h.config.columns.gutter = Abs::pt(10);
        h.config.columns.dir = dir;
        h.fc.lines(12, 10);
        SourceResult<Fragment> frames = h.compose(test_regions(100, 100));
        ASSERT_TRUE(frames);
        ASSERT_EQ(frames->size(), 1u);
        const Frame& out = (*frames)[0];
        EXPECT_EQ(out.kind, FrameKind::Hard);
        const std::string dump = testing::test_dump(out);
        // Ten lines in the first column, two in the second, 55pt apart.
        const std::string first = dir == Dir::Ltr ? "frame y=" : "frame x=55 y=";
        const std::string second = dir == Dir::Ltr ? "frame x=55 y=" : "frame y=";
        std::string want = "size 100x100\n";
        for (int i = 0; i < 10; ++i) want += first + std::to_string(i * 10) + " 20x10\n";
        for (int i = 0; i < 2; ++i) want += second + std::to_string(i * 10) + " 20x10\n";
        EXPECT_EQ(dump, want);
    }
}

TEST(FlowCompose, FootnoteInContainerIsLeftToTheRootFlow) {
    for (FlowKind kind : {FlowKind::Block, FlowKind::Page}) {
        PageHarness h;
        h.config.kind = kind;
        h.fc.block_with_notes({h.fc.footnote(10)});
        SourceResult<Fragment> frames = h.compose(test_regions(100, 100));
        ASSERT_TRUE(frames) << testing::only_error(frames);
        // The block flow returns its frame with the marker but no entry, while the page flow adds
        // the separator and the entry below it.
        EXPECT_EQ(rows_of(*frames), kind == FlowKind::Block ? "[0:10]" : "[0:10 15:1 18:10]");
    }
}

TEST(FlowCompose, FrameFootnotesDepthFirstWithOffsets) {
    FlowHarness h;
    const Content a = h.fc.footnote(10);
    const Content b = h.fc.footnote(10);
    const Content c = h.fc.footnote(10);
    Frame inner = testing::test_box(10, 10);
    frame_push(inner, Point{Abs::zero(), Abs::pt(3)}, FrameItem(Tag::start(b, false)));
    Frame outer = testing::test_box(50, 50);
    frame_push(outer, Point{Abs::zero(), Abs::pt(1)}, FrameItem(Tag::start(a, false)));
    // The tag of b lies 3pt down in a frame placed at 20, so it must be reported at 23. Results
    // follow the order of the frame's items, not height: c comes last although its own position is
    // 2.
    frame_push_frame(outer, Point{Abs::pt(7), Abs::pt(20)}, inner);
    frame_push(outer, Point{Abs::zero(), Abs::pt(2)}, FrameItem(Tag::start(c, false)));
    const auto notes = find_frame_footnotes(outer);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(location_of(notes[0].second), location_of(a));
    EXPECT_EQ(location_of(notes[1].second), location_of(b));
    EXPECT_EQ(location_of(notes[2].second), location_of(c));
    EXPECT_DOUBLE_EQ(notes[1].first, Abs::pt(23).to_raw());
}

TEST(FlowCompose, FootnoteEntrySpillsUnderANewSeparator) {
    PageHarness h;
    const Content a = h.fc.footnote(150);
    const Content b = h.fc.footnote(10);
    h.fc.block_with_notes({a, b});
    h.fc.line(10);
    SourceResult<Fragment> frames = h.compose(test_regions(100, 100, {100}));
    ASSERT_TRUE(frames) << testing::only_error(frames);
    // The rest of a's entry opens the next region under a separator; b,
    // met while a spilled, waits and follows it.
    EXPECT_EQ(rows_of(*frames), "[0:10 15:1 18:82][0:10 15:1 18:68 88:10]");
    const Frame& first = (*frames)[0];
    const Content* entry = find_start_tag(first, FootnoteEntry::kElement);
    ASSERT_NE(entry, nullptr) << testing::test_dump(first);
    // The entry has a location of its own, derived from the note's.
    EXPECT_EQ(location_of(*entry), footnote_entry_location(location_of(a)));
    EXPECT_NE(testing::test_dump(first).find("100x82 note"), std::string::npos) << testing::test_dump(first);
}

TEST(FlowCompose, FirstOfTwoNotesAloneMayMoveTheFrame) {
    {
        PageHarness h; // the entry's first frame would be empty: the marker moves on
        // The first region could offer the entry 100 - 18 = 82pt, so the block leaves it empty.
        // The second offers the same 82pt, but no region follows it and the entry is placed.
        h.fc.block_with_notes({h.fc.footnote(20, 95)});
        SourceResult<Fragment> frames = h.compose(test_regions(100, 100, {100}));
        ASSERT_TRUE(frames) << testing::only_error(frames);
        EXPECT_EQ(rows_of(*frames), "[][0:10 15:1 18:20]");
    }
    {
        PageHarness h; // the same note second: it waits, the frame stays
        // The first note has already been placed for this frame, so moving the frame would take
        // that one along. The second region opens with the separator, whose 5pt clearance stays
        // even with no flow above.
        h.fc.block_with_notes({h.fc.footnote(10), h.fc.footnote(20, 95)});
        SourceResult<Fragment> frames = h.compose(test_regions(100, 100, {100}));
        ASSERT_TRUE(frames) << testing::only_error(frames);
        EXPECT_EQ(rows_of(*frames), "[0:10 15:1 18:10][5:1 8:20]");
    }
}

TEST(FlowCompose, QueuedFootnotesComeBeforeQueuedFloats) {
    // Both wait in the first region; in the second the note takes its
    // space first, so the float, which alone would fit, waits again.
    PageHarness h;
    // The second entry would start at 18 + 10 + 2 = 30, leaving 70pt. In the next region it ends
    // at 28, which leaves 72pt for the 80pt float.
    h.fc.block_with_notes({h.fc.footnote(10), h.fc.footnote(20, 75)});
    h.fc.placement(50, 80, true, ResolvedAlignment::Start);
    SourceResult<Fragment> frames = h.compose(test_regions(100, 100, {100, 100}));
    ASSERT_TRUE(frames) << testing::only_error(frames);
    EXPECT_EQ(rows_of(*frames), "[0:10 15:1 18:10][5:1 8:20][0:80]");
}

TEST(FlowCompose, EntryInLastRegionWithoutFlowNeedIsPlaced) {
    for (double need : {0.0, 10.0}) {
        PageHarness h;
        Content body = testing::test_block_elem("100 50 95", true);
        Content note = h.fc.contents.emplace_back(content_set_location(
            content_new<FootnoteElem>(FootnoteElem::Fields{std::nullopt, FootnoteBody{body}}),
            testing::test_location(77)));
        h.work = FlowWork();
        // Calls place_footnote on a bare composer with fresh work, so the test can read the queue,
        // the spill and the insertions directly.
        FlowComposer c{h.engine(), h.work, h.config, {}, {}, {}, std::nullopt, 0, Size{Abs::pt(100), Abs::pt(100)}};
        Regions r = test_regions(100, 100, {}, 100);
        FlowStep step = place_footnote(c, note, r, Abs::pt(need), false);
        if (need == 0) {
            // With no flow to move along, the entry is accepted although its first frame is empty.
            // Its one remaining frame is kept as the spill, and Redo asks for the column to be
            // laid out again around the insertion.
            ASSERT_FALSE(step);
            EXPECT_EQ(step.stop().kind, FlowStop::Kind::Redo);
            EXPECT_EQ(c.column_insertions.footnotes.size(), 1u);
            EXPECT_TRUE(frame_is_empty(c.column_insertions.footnotes[0]));
            ASSERT_TRUE(c.footnote_spill);
            EXPECT_EQ(c.footnote_spill->size(), 1u);
        } else {
            // With 10pt of flow at stake the note is queued instead; the step succeeds and the
            // column's insertions stay as they were.
            EXPECT_TRUE(step);
            EXPECT_TRUE(c.column_insertions.footnotes.empty());
            EXPECT_EQ(c.footnote_queue.size(), 1u);
        }
    }
}

} // namespace compose_test
} // namespace glyve
