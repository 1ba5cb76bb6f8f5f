/*
 * Checks the three cached entry points on hand-built children, and the rule for lone blocks once
 * more through layout_flow. Most bodies are probes that log the regions and alignments they are
 * called with, so the length of a log tells how often a body really ran, while the memo statistics
 * tell which level answered. Memo and probe are shared by the tests; constructing a CacheFixture
 * resets both, so a test sets probe hooks only after it has built its fixture.
 */
#include "glyve-layout/src/flow/child_cache.hpp"

#include <gtest/gtest.h>

#include "glyve-layout/src/flow/flow.hpp"
#include "glyve-layout/src/flow/testing/block_probe.hpp"
#include "glyve-layout/src/inline/testing/child_list.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/layout/hide.hpp"
#include "glyve-library/src/layout/place.hpp"
#include "glyve-library/src/model/link.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-realize/src/realize.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {
namespace {

using testing::block_probe;
using testing::probe_frame_dump;

Size cell_size(double w, double h) { return Size{Abs::pt(w), Abs::pt(h)}; }

// Owns what the payloads borrow: contents and chains have to outlive the FlowBlock or
// FlowPlacement built from them, so children are used only while their fixture exists.
struct CacheFixture {
    testing::ChildList list;
    // Refers into `list`, which is declared first and therefore constructed first.
    Engine& engine = list.b.host.engine;
    // A deque, because emplace_back leaves references to earlier elements valid; payloads hold
    // pointers to these contents while more are added.
    std::deque<Content> contents;

    CacheFixture() {
        // Without this, an equal block laid out by an earlier test could be answered from the
        // memo, and the probe would log no run at all.
        memo::clear();
        list.b.host.test.routines.realize = &realize;
        block_probe() = testing::BlockProbe{};
    }
    const StyleChain& styles() { return list.chains.front()->get(); }
    const Content& keep(Content c) { return contents.emplace_back(std::move(c)); }
    // Fills the aggregate in field order: default alignment, not sticky, no fraction, and an empty
    // cell, so the first layout always misses it.
    FlowBlock block(Content c, bool alone, const StyleChain& styles) {
        return FlowBlock{{}, false, alone, std::nullopt, &keep(std::move(c)), styles, locator_root(), {}};
    }
    FlowBlock block(Content c, bool alone = true) { return block(std::move(c), alone, styles()); }
    // Does by hand what collection does for a real flow, without its checks. The alignment is
    // given twice, once in the element and once in the payload; layout_placed_child reads the
    // payload's.
    FlowPlacement placed(Content body, Smart<Alignment> alignment, const StyleChain& styles, bool float_ = false) {
        FlowPlacement p;
        Content elem = content_new<PlaceElem>(
            {alignment, std::nullopt, float_, std::nullopt, std::nullopt, std::nullopt, std::move(body)});
        // Set for floating and non-floating elements alike: a floating one faults without a
        // location, and a non-floating one can then show that having a location does not by itself
        // produce a parent marker.
        content_header_mut(elem).location_present = 1;
        content_header_mut(elem).location = Location{7, 3};
        p.elem = &keep(std::move(elem));
        p.alignment = alignment;
        p.float_ = float_;
        p.styles = styles;
        p.locator = locator_root();
        return p;
    }
};

Content probe_block(bool multi = false) {
    BlockElem::Fields f{};
    f.body = BlockBody(multi ? testing::probe_multi_body() : testing::probe_single_body());
    return content_new<BlockElem>(std::move(f));
}

// Real text instead of a probe, for tests that look at the items inside the frame.
Content text_block(std::string_view text) {
    BlockElem::Fields f{};
    f.body = BlockBody(BlockInner::of_content(content_new<TextElem>({Str(text)})));
    return content_new<BlockElem>(std::move(f));
}

memo::Stats stats_of(std::string_view name) {
    for (const memo::CacheStats& c : memo::cache_stats())
        if (c.name == name) return c.stats;
    // A cache is created by the first layout that goes through it, so its name may be missing
    // before then; that reads as empty statistics.
    return {};
}

// Hits and misses together, since an unchanged sum shows that the cache was not asked at all,
// which neither count shows alone.
uint64_t lookups(std::string_view name) {
    const memo::Stats s = stats_of(name);
    return s.hits + s.misses;
}

// Link items anywhere in the frame, and whether the one at the top covers
// the whole frame.
std::size_t count_links(const Frame& frame) {
    std::size_t n = 0;
    for (const PositionedItem& item : frame_items(frame)) {
        if (std::holds_alternative<LinkItem>(item.second)) ++n;
        // Descends into groups, so a link left on nested content is counted as well as the one
        // over the whole frame.
        if (const GroupItem* g = std::get_if<GroupItem>(&item.second)) n += count_links(g->frame);
    }
    return n;
}

// Judges the first link found at the top level. A link that sits only inside a group does not
// count, and the result is then false.
bool top_link_covers(const Frame& frame) {
    for (const PositionedItem& item : frame_items(frame)) {
        if (const LinkItem* link = std::get_if<LinkItem>(&item.second))
            return item.first == Point::zero() && link->size == frame.size;
    }
    return false;
}

// Marks a link as active in the chain, the state that link_current_in reads, without building a
// link element around the content.
StyleEntry link_entry() {
    return StyleEntry(Property{&LinkElem::kElement, kLinkCurrentField,
                               PropertyValue::of(LinkDestination{*url_new(Str("https://example.org"))}),
                               Span::detached()});
}

// The region is 300 high and expands vertically. A lone block fills it, while a block with
// siblings falls back to the probe's own height of 10.
TEST(FlowChildCache, OnlyALoneBlockKeepsVerticalExpansion) {
    for (bool alone : {true, false}) {
        CacheFixture fx;
        FlowBlock single = fx.block(probe_block(true), alone);
        SourceResult<Frame> r = layout_single_block_memoized(single, fx.engine, LayoutRegion{cell_size(100, 300), {false, true}});
        ASSERT_TRUE(r) << testing::only_error(r);
        EXPECT_EQ(r->size.height, Abs::pt(alone ? 300 : 10));

        FlowBreakable breakable{{}, false, alone, &fx.keep(probe_block(true)), fx.styles(), locator_root(), {}};
        Regions regions{cell_size(100, 300), Abs::pt(300), {Abs::pt(200)}, std::nullopt, {false, true}};
        SourceResult<Fragment> f = layout_multi_block_memoized(breakable, fx.engine, regions);
        ASSERT_TRUE(f) << testing::only_error(f);
        ASSERT_EQ(f->size(), 2u);
        // The second frame is the telling one: its region is the 200 from the backlog, so a height
        // of 200 shows that expansion holds beyond the first region.
        EXPECT_EQ((*f)[1].size.height, Abs::pt(alone ? 200 : 10));
    }
}

TEST(FlowChildCache, RepeatedRegionIsACellHit) {
    CacheFixture fx;
    FlowBlock child = fx.block(probe_block());
    const LayoutRegion a{cell_size(100, 300), {false, false}};
    const LayoutRegion b{cell_size(120, 300), {false, false}};
    SourceResult<Frame> first = layout_single_block_memoized(child, fx.engine, a);
    ASSERT_TRUE(first);
    // Taken after the first layout, so any later question to the memo would change it.
    const uint64_t seen = lookups("layout single block");
    SourceResult<Frame> again = layout_single_block_memoized(child, fx.engine, a);
    ASSERT_TRUE(again);
    EXPECT_TRUE(first->items == again->items);
    EXPECT_EQ(lookups("layout single block"), seen); // the cell answered
    EXPECT_EQ(block_probe().single_seen.size(), 1u);

    // Another region lays the block out again and takes the cell over; the
    // first region then comes from the memoised layout.
    ASSERT_TRUE(layout_single_block_memoized(child, fx.engine, b));
    EXPECT_EQ(block_probe().single_seen.size(), 2u);
    // The cell now holds the layout for `b`, so asking for `a` misses the cell and hits the memo:
    // one more hit, and still two runs of the body rather than three.
    const uint64_t hits = stats_of("layout single block").hits;
    ASSERT_TRUE(layout_single_block_memoized(child, fx.engine, a));
    EXPECT_EQ(stats_of("layout single block").hits, hits + 1);
    EXPECT_EQ(block_probe().single_seen.size(), 2u);
}

// A failed layout is a result like any other. The second call returns the same diagnostics
// although the body ran only once.
TEST(FlowChildCache, ErrorsAreKeptAndReturnedAgain) {
    CacheFixture fx;
    block_probe().fail = diagnostics_from_one(SourceDiagnostic::error(Span::detached(), Str("no room")));
    FlowBlock child = fx.block(probe_block());
    const LayoutRegion region{cell_size(100, 300), {false, false}};
    EXPECT_EQ(testing::only_error(layout_single_block_memoized(child, fx.engine, region)), "no room");
    EXPECT_EQ(testing::only_error(layout_single_block_memoized(child, fx.engine, region)), "no room");
    EXPECT_EQ(block_probe().single_seen.size(), 1u);
}

// The probe's hook below captures nothing, so it reaches the child and the engine through these
// two. They point at locals of the test and hold only while it runs.
FlowBlock* nested_child = nullptr;
Engine* nested_engine = nullptr;

// While the outer layout is computing, the probe asks the same child for a 1 by 1 region. The cell
// is in use at that moment, so the inner request faults instead of overwriting it.
TEST(FlowChildCache, NestedUseOfACellFaults) {
    CacheFixture fx;
    FlowBlock child = fx.block(probe_block());
    nested_child = &child;
    nested_engine = &fx.engine;
    block_probe().inside = [] {
        (void)layout_single_block_memoized(*nested_child, *nested_engine, LayoutRegion{cell_size(1, 1), {false, false}});
    };
    EXPECT_THROW((void)layout_single_block_memoized(child, fx.engine, LayoutRegion{cell_size(100, 300), {false, false}}),
                 EngineFault);
    // The flag has to be released when the fault unwinds the outer call, or the cell would stay
    // locked.
    EXPECT_FALSE(child.cell.busy);
}

// Text under an active link would get a link of its own if the chain were not cleared. Exactly one
// link, at the origin and as large as the frame, shows that the clearing and the overlay both took
// place.
TEST(FlowChildCache, ActiveLinkCoversWholeFramesOnly) {
    CacheFixture fx;
    const StyleChain& linked = fx.list.chain({link_entry()});

    FlowBlock child = fx.block(text_block("ab cd"), true, linked);
    SourceResult<Frame> r = layout_single_block_memoized(child, fx.engine, LayoutRegion{cell_size(100, 300), {false, false}});
    ASSERT_TRUE(r) << testing::only_error(r);
    EXPECT_EQ(count_links(*r), 1u);
    EXPECT_TRUE(top_link_covers(*r));

    FlowBreakable breakable{{}, false, true, &fx.keep(text_block("ab")), linked, locator_root(), {}};
    SourceResult<Fragment> f = layout_multi_block_memoized(
        breakable, fx.engine, Regions{cell_size(100, 300), Abs::pt(300), {}, std::nullopt, {false, false}});
    ASSERT_TRUE(f) << testing::only_error(f);
    for (const Frame& frame : *f) {
        EXPECT_EQ(count_links(frame), 1u);
        EXPECT_TRUE(top_link_covers(frame));
    }

    FlowPlacement p = fx.placed(content_new<TextElem>({Str("ab")}), Smart<Alignment>::auto_(), linked);
    r = layout_placed_child(p, fx.engine, cell_size(100, 300));
    ASSERT_TRUE(r) << testing::only_error(r);
    EXPECT_EQ(count_links(*r), 1u);
    EXPECT_TRUE(top_link_covers(*r));
}

// An automatic alignment arrives as Center with Top: the payload supplies only the horizontal
// part, and the vertical one is the default. An alignment with both parts arrives unchanged.
TEST(FlowChildCache, PlacedChildAlignsItsBody) {
    struct Case {
        Smart<Alignment> alignment;
        Alignment seen;
    };
    const Case cases[] = {
        {Smart<Alignment>::auto_(), Alignment::both(HAlignment::Center, VAlignment::Top)},
        {Smart<Alignment>::custom(Alignment::both(HAlignment::Right, VAlignment::Bottom)),
         Alignment::both(HAlignment::Right, VAlignment::Bottom)},
    };
    for (const Case& c : cases) {
        CacheFixture fx;
        FlowPlacement p = fx.placed(probe_block(), c.alignment, fx.styles());
        SourceResult<Frame> r = layout_placed_child(p, fx.engine, cell_size(100, 300));
        ASSERT_TRUE(r) << testing::only_error(r);
        ASSERT_EQ(block_probe().alignments_seen.size(), 1u);
        EXPECT_EQ(block_probe().alignments_seen[0], c.seen);
        // No expansion: the body keeps its own size.
        EXPECT_EQ(r->size, cell_size(40, 10));
        EXPECT_FALSE(block_probe().single_seen[0].expand.x);
    }
}

// Runs with the same location both times, so the marker can depend only on the `float_` flag.
TEST(FlowChildCache, FloatingPlacedChildCarriesItsLocation) {
    for (bool float_ : {false, true}) {
        CacheFixture fx;
        FlowPlacement p = fx.placed(probe_block(), Smart<Alignment>::custom(Alignment::v(VAlignment::Top)),
                                    fx.styles(), float_);
        SourceResult<Frame> r = layout_placed_child(p, fx.engine, cell_size(100, 300));
        ASSERT_TRUE(r) << testing::only_error(r);
        ASSERT_FALSE(frame_items(*r).empty());
        const GroupItem* group = std::get_if<GroupItem>(&frame_items(*r)[0].second);
        // Covers two unmarked outcomes at once: a first item that is no group, and a group without
        // a parent.
        const bool marked = group && group->parent;
        EXPECT_EQ(marked, float_);
        if (marked) {
            EXPECT_EQ(group->parent->location, (Location{7, 3}));
            EXPECT_FALSE(group->parent->flag);
        }
    }
}

// Hiding without a link still takes the overlay step. The black fill would show up as an item, but
// the dump holds only the frame's kind and size.
TEST(FlowChildCache, HiddenBlockDrawsNothing) {
    CacheFixture fx;
    const StyleChain& hidden = fx.list.chain(
        {StyleEntry(Property{&HideElem::kElement, kHideConcealedField, PropertyValue::of(true), Span::detached()})});
    BlockElem::Fields f{};
    f.fill = BlockFill(Paint::black());
    f.body = BlockBody(testing::probe_single_body());
    FlowBlock child = fx.block(content_new<BlockElem>(std::move(f)), true, hidden);
    SourceResult<Frame> r = layout_single_block_memoized(child, fx.engine, LayoutRegion{cell_size(100, 300), {false, false}});
    ASSERT_TRUE(r) << testing::only_error(r);
    EXPECT_EQ(probe_frame_dump(*r), "soft 40x10");
}

// Through the flow: a breakable block alone in a vertically expanding
// region expands, two of them do not.
TEST(FlowChildCache, FlowLaysBlocksOutWithTheAloneRule) {
    for (std::size_t count : {1u, 2u}) {
        CacheFixture fx;
        // Told apart by their labels, so the second is no memoised hit.
        for (std::size_t i = 0; i < count; ++i) {
            Content block = probe_block(true);
            content_set_label(block, Label::intern(i == 0 ? "first" : "second"));
            fx.list.add(std::move(block));
        }
        SplitLocator locator(locator_root());
        // Blocks are breakable by default, so both counts go through the multi-region path, and
        // the collector sets `alone` when the flow has exactly one pair.
        SourceResult<Fragment> r = layout_flow(fx.engine, fx.list.pairs, locator, fx.styles(),
                                               Regions::one(cell_size(100, 300), {false, true}), 1, RelAbs{},
                                               FlowKind::Block);
        ASSERT_TRUE(r) << testing::only_error(r);
        ASSERT_EQ(r->size(), 1u);
        ASSERT_EQ(block_probe().multi_seen.size(), count);
        // With one block the probe sees vertical expansion; with two, neither block does, although
        // the flow's region still expands.
        for (const Regions& seen : block_probe().multi_seen) EXPECT_EQ(seen.expand.y, count == 1);
    }
}

} // namespace
} // namespace glyve
