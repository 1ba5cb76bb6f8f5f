/*
 * Lays out short texts and checks which calls fail, which ones a memo cache answers, and whether a
 * cached or reused frame equals one computed from nothing. Each test builds a Fixture, which
 * empties the shared memo, and many then compare the cache counters before and after a few calls.
 * Where a reused frame is judged, the memo is cleared again first, so that the reference frame is
 * really laid out instead of being handed back from the cache. The last tests drive layout_frame,
 * both directly and through measure.
 */
#include "glyve-layout/src/flow/layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "glyve-layout/src/flow/frame_dump.hpp"
#include "glyve-layout/src/flow/testing/test_lines.hpp"
#include "glyve-layout/src/inline/testing/child_list.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/layout/measure.hpp"
#include "glyve-library/src/model/numbering.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-realize/src/realize.hpp"

namespace glyve {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// `t` and `engine` are references into `list`, so `list` has to stay the first member. Tests swap
// `body` for other text, while locator and styles stay the same between calls, which lets two
// calls differ in their region alone.
struct Fixture {
    testing::ChildList list;
    testing::TestEngine& t = list.b.host.test;
    Engine& engine = list.b.host.engine;
    Content body = content_new<TextElem>({Str("abc")});
    Locator locator = locator_root();

    // Entries left by an earlier test could otherwise answer this test's calls and shift its hit
    // and miss counts.
    Fixture() {
        memo::clear();
        t.routines.realize = &realize;
    }
    StyleChain styles() const { return list.chains.front()->get(); }
    // The parameter hides the member `engine`, so a test can pass an engine with another route and
    // still use the fixture's body, locator and styles.
    SourceResult<Fragment> fragment(Engine& engine, Size size, Axes<bool> expand) {
        return layout_fragment(engine, body, locator, styles(), Regions::one(size, expand));
    }
};

// gtest evaluates a streamed message only when the assertion fails, so `ASSERT_TRUE(r) <<
// message_of(r)` does not ask a successful result for its error.
std::string message_of(const SourceResult<Fragment>& r) { return testing::only_error(r); }

Size size_of(double w, double h) { return Size{Abs::pt(w), Abs::pt(h)}; }
// Takes Abs's raw unit instead of points, so that an infinite extent goes in without a conversion.
// The finite values passed beside it matter only for being finite.
Size raw_size(double w, double h) { return Size{Abs::from_raw(w), Abs::from_raw(h)}; }

TEST(LayoutFragment, UnboundedAxesFailOnlyWhenTheyExpandWidthFirst) {
    struct Case {
        Size size;
        Axes<bool> expand;
        const char* error; // null: succeeds
    };
    // An infinite axis that does not expand succeeds, since its extent can come from the content.
    // With both axes infinite and expanding, the width message is expected, which fixes the order
    // of the two checks.
    const Case cases[] = {
        {raw_size(kInf, 100), {true, false}, "cannot expand into infinite width"},
        {raw_size(kInf, 100), {false, false}, nullptr},
        {raw_size(100, kInf), {false, true}, "cannot expand into infinite height"},
        {raw_size(100, kInf), {false, false}, nullptr},
        {raw_size(kInf, kInf), {true, true}, "cannot expand into infinite width"},
        {raw_size(100, 100), {true, true}, nullptr},
    };
    for (const Case& c : cases) {
        Fixture fx;
        SourceResult<Fragment> r = fx.fragment(fx.engine, c.size, c.expand);
        if (c.error) {
            EXPECT_EQ(message_of(r), c.error);
        } else {
            ASSERT_TRUE(r) << message_of(r);
            EXPECT_EQ(r->size(), 1u);
        }
    }
}

TEST(LayoutFragment, DepthLimitCountsTheCallsOwnLevel) {
    // With 71 levels above it the call is itself the 72nd and passes; with 72 above it would be
    // the 73rd and fails. Each depth gets a new fixture, so the success at 71 cannot be served
    // from the cache at 72.
    for (std::size_t depth : {71u, 72u}) {
        Fixture fx;
        Route root = route_root();
        // Shares every part with the fixture's engine except the route, so the nesting depth is
        // the one thing that changes.
        Engine deep{fx.engine.world,  fx.engine.library, fx.engine.introspector,
                    fx.engine.traced, fx.engine.sink,    Route(Tracked<Route>(root), std::nullopt, depth)};
        SourceResult<Fragment> r = fx.fragment(deep, size_of(100, 100), {false, false});
        if (depth == 71) {
            EXPECT_TRUE(r) << message_of(r);
        } else {
            ASSERT_FALSE(r);
            EXPECT_EQ(message_of(r), "maximum layout depth exceeded");
            ASSERT_EQ(r.error()[0].hints.size(), 1u);
            EXPECT_EQ(r.error()[0].hints[0].text.to_string(), "try to reduce the amount of nesting in your layout");
        }
    }
}

// Searches the listed caches by name and gives a default Stats when none matches. The tests
// compare differences between two readings, not absolute counts.
memo::Stats cache_stats_of(std::string_view name) {
    for (const memo::CacheStats& c : memo::cache_stats())
        if (c.name == name) return c.stats;
    return {};
}

memo::Stats fragment_stats() { return cache_stats_of("layout fragment"); }

TEST(LayoutFragment, SameContentTwiceIsLaidOutOnce) {
    Fixture fx;
    const uint64_t hits = fragment_stats().hits;
    SourceResult<Fragment> first = fx.fragment(fx.engine, size_of(100, 100), {true, false});
    SourceResult<Fragment> second = fx.fragment(fx.engine, size_of(100, 100), {true, false});
    ASSERT_TRUE(first && second);
    // The first call finds the memo emptied by the fixture and does the work; the second has equal
    // arguments and adds the one hit.
    EXPECT_EQ(fragment_stats().hits, hits + 1);
    EXPECT_EQ(first->front().size.width, second->front().size.width);
    // A narrower region is another key.
    ASSERT_TRUE(fx.fragment(fx.engine, size_of(5, 100), {true, false}));
    EXPECT_EQ(fragment_stats().hits, hits + 1);
}

memo::Stats inline_text_stats() { return cache_stats_of("layout inline text"); }

TEST(LayoutFragment, PlainTextGetsTheSameLinesAtAnotherHeight) {
    Fixture fx;
    fx.body = content_new<TextElem>({Str("abc def ghi")});
    const memo::Stats before = inline_text_stats();
    // Measured in an open region, then placed at the height it measured,
    // as a table row does: the lines are laid out once.
    SourceResult<Fragment> measured = fx.fragment(fx.engine, size_of(100, 200), {true, false});
    SourceResult<Fragment> placed = fx.fragment(fx.engine, size_of(100, 30), {true, true});
    ASSERT_TRUE(measured && placed);
    // The two calls differ in height and in vertical expansion, yet the inline text cache takes
    // one miss from the first and one hit from the second: the line work depends on neither.
    EXPECT_EQ(inline_text_stats().misses, before.misses + 1);
    EXPECT_EQ(inline_text_stats().hits, before.hits + 1);
    // What a fresh layout gives.
    memo::clear();
    SourceResult<Fragment> fresh = fx.fragment(fx.engine, size_of(100, 30), {true, true});
    ASSERT_TRUE(fresh);
    EXPECT_EQ(frame_dump(placed->front()), frame_dump(fresh->front()));
    // A region that does not expand keeps no lines of its own, nor do
    // numbered lines, whose markers take locations.
    const memo::Stats open = inline_text_stats();
    ASSERT_TRUE(fx.fragment(fx.engine, size_of(100, 200), {false, false}));
    Styles numbered;
    style_push(numbered, ParLine::kElement, kParLineNumberingField, OptNumbering(Numbering(*numbering_pattern_parse("1"))));
    ASSERT_TRUE(layout_fragment(fx.engine, fx.body, fx.locator, fx.styles().chain(numbered),
                                Regions::one(size_of(100, 200), {true, false})));
    // Read once after both layouts, so it covers the region that does not expand and the numbered
    // lines together. `open` was read after the fresh layout above, whose own misses must not
    // count here.
    EXPECT_EQ(inline_text_stats().misses, open.misses);
}

TEST(LayoutFragment, PlainTextPlacedAtItsMeasuredHeightIsTheMeasuredFrame) {
    Fixture fx;
    fx.body = content_new<TextElem>({Str("abc def ghi")});
    SourceResult<Fragment> measured = fx.fragment(fx.engine, size_of(100, 200), {true, false});
    ASSERT_TRUE(measured);
    ASSERT_EQ(measured->size(), 1u);
    const double height = measured->front().size.height.to_pt();
    const uint64_t misses = fragment_stats().misses;
    SourceResult<Fragment> placed = fx.fragment(fx.engine, size_of(100, height), {true, true});
    ASSERT_TRUE(placed);
    // No new miss means that the call was answered from the measured frame, although its height
    // and its vertical expansion differ from those of the first call.
    EXPECT_EQ(fragment_stats().misses, misses);
    // At another height, or in a region with more after it, it is laid out.
    ASSERT_TRUE(fx.fragment(fx.engine, size_of(100, height + 5), {true, true}));
    EXPECT_EQ(fragment_stats().misses, misses + 1);
    Regions two = Regions::one(size_of(100, height), {true, true});
    // The backlog adds a second region after the first, and the result then has two frames, so the
    // single measured frame cannot stand in for it.
    two.backlog.push_back(Abs::pt(50));
    SourceResult<Fragment> spread = layout_fragment(fx.engine, fx.body, fx.locator, fx.styles(), two);
    ASSERT_TRUE(spread);
    EXPECT_EQ(spread->size(), 2u);
    // What a fresh layout at that height gives.
    memo::clear();
    SourceResult<Fragment> fresh = fx.fragment(fx.engine, size_of(100, height), {true, true});
    ASSERT_TRUE(fresh);
    ASSERT_EQ(placed->size(), fresh->size());
    EXPECT_EQ(frame_dump(placed->front()), frame_dump(fresh->front()));
    // Size and baseline are compared on their own as well, so that the equality does not rest on
    // what the dump happens to print.
    EXPECT_EQ(placed->front().size.height, fresh->front().size.height);
    EXPECT_EQ(placed->front().size.width, fresh->front().size.width);
    EXPECT_EQ(placed->front().baseline, fresh->front().baseline);
}

// A table measures a cell in an open region, then at its column's width,
// then at its row's height: whatever the memo gives for the later ones must
// be what a layout of their own gives, and a measurement by sizes alone
// (asked before each layout) the sizes of those frames.
TEST(LayoutFragment, ACellMeasuredThenLaidOutNarrowerIsWhatItsOwnLayoutGives) {
    // The stored value has whatever type `v` is deduced as, so the cases below spell it out: a
    // plain `true` for justification, but `Smart<bool>::custom(true)` for hyphenation.
    const auto prop = [](const Element& e, uint8_t field, auto v) {
        return Property{&e, field, PropertyValue::of(std::move(v)), Span::detached()};
    };
    const auto text = [](const char* s) { return content_new<TextElem>({Str(s)}); };
    const auto h = [](Spacing amount) { return content_new<HElem>({amount, std::nullopt}); };
    const Content words = text("abc def");
    struct Case {
        const char* name;
        Content body;
        bool derived; // the later layouts take the measured frame
    };
    // A measured frame can be reused when nothing in it depends on the region's width. Relative
    // spacing of 0.1 would be 52.3pt in the 523pt region but 6pt in the 60pt one, and centred or
    // end-aligned text moves with the right edge. A hanging indent still qualifies, because it
    // touches only lines after the first and these words fit on one.
    const Case cases[] = {
        {"word", text("w123"), true},
        {"words", words, true},
        {"centred", content_styled(words, prop(AlignElem::kElement, kAlignAlignmentField, Alignment::h(HAlignment::Center))), false},
        {"end", content_styled(words, prop(AlignElem::kElement, kAlignAlignmentField, Alignment::h(HAlignment::End))), false},
        {"justified", content_styled(words, prop(ParElem::kElement, kParJustifyField, true)), false},
        {"hyphenated", content_styled(text("abc hyphenation"), prop(TextElem::kElement, kTextHyphenateField, Smart<bool>::custom(true))), false},
        {"fractional spacing", test::seq({text("a"), h(Spacing::of_fr(Fraction::of(1))), text("b")}), false},
        {"relative spacing", test::seq({text("a"), h(Spacing::of_rel(Rel{Ratio::of(0.1), Length{}})), text("b")}), false},
        {"hanging indent", content_styled(words, prop(ParElem::kElement, kParHangingIndentField, Length{Abs::pt(4), Em::zero()})), true},
        {"overhang", text("abc def."), true},
        {"wraps", text("abc def ghi jkl mno pqr stu vwx"), false},
        {"right to left", content_styled(text("\u05d0\u05d1 \u05d2"), prop(TextElem::kElement, kTextLangField, Lang{{'h', 'e', 0}, 2})), false},
    };
    for (const Case& c : cases) {
        Fixture fx;
        fx.body = c.body;
        struct Step {
            Size size;
            Axes<bool> expand;
        };
        // First the open measurement at 523pt, then the column width of 60pt, which expands
        // horizontally. Two more steps follow once the row height is known.
        std::vector<Step> steps = {{size_of(523, 700), {false, false}}, {size_of(60, 700), {true, false}}};
        std::vector<SourceResult<Fragment>> laid;
        std::vector<SourceResult<std::vector<Size>>> sized;
        // Sizes are asked for before the layout of the same region, so that they cannot simply be
        // read off a frame that this layout has just stored. Both results are appended, which
        // keeps `sized` and `laid` parallel to `steps`.
        const auto take = [&](const Step& step) {
            sized.push_back(layout_fragment_sizes(fx.engine, fx.body, fx.locator, fx.styles(),
                                                  Regions::one(step.size, step.expand)));
            laid.push_back(fx.fragment(fx.engine, step.size, step.expand));
        };
        const uint64_t lines = inline_text_stats().misses;
        for (const Step& step : steps) take(step);
        ASSERT_TRUE(laid.back()) << c.name;
        // The row's height, and a narrower open region.
        const double row = laid.back()->front().size.height.to_pt();
        // Loops over a list of its own, since appending to `steps` while iterating over it would
        // invalidate the iterators.
        for (const Step& step : {Step{size_of(60, row), {true, true}}, Step{size_of(59, 700), {false, false}}}) {
            steps.push_back(step);
            take(step);
        }
        // Only the regions that expand keep lines of their own.
        EXPECT_EQ(inline_text_stats().misses == lines, c.derived) << c.name;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            // Cleared before each step and not once per case, because one step's own layout could
            // otherwise serve the next step's.
            memo::clear();
            const SourceResult<Fragment> own = fx.fragment(fx.engine, steps[i].size, steps[i].expand);
            ASSERT_TRUE(own && laid[i] && sized[i]) << c.name;
            ASSERT_EQ(laid[i]->size(), own->size()) << c.name << " step " << i;
            ASSERT_EQ(sized[i]->size(), own->size()) << c.name << " step " << i;
            for (std::size_t k = 0; k < own->size(); ++k) {
                const Frame& a = (*laid[i])[k];
                const Frame& b = (*own)[k];
                EXPECT_EQ(frame_dump(a), frame_dump(b)) << c.name << " step " << i;
                EXPECT_EQ(a.size.width, b.size.width) << c.name << " step " << i;
                EXPECT_EQ(a.size.height, b.size.height) << c.name << " step " << i;
                EXPECT_EQ(a.baseline, b.baseline) << c.name << " step " << i;
                // The sizes-only answer is held against the independent layout too, not against
                // `laid`, so an error shared by both reused results would still show.
                EXPECT_EQ((*sized[i])[k].width, b.size.width) << c.name << " step " << i;
                EXPECT_EQ((*sized[i])[k].height, b.size.height) << c.name << " step " << i;
            }
        }
    }
}

TEST(LayoutFragment, AHitGivesTheSameFramesAndWarnsOnce) {
    testing::TestLinesScope lines;
    Fixture fx;
    fx.body = content_new<TextElem>({Str("warn:twice abc")});
    const uint64_t hits = fragment_stats().hits;
    SourceResult<Fragment> first = fx.fragment(fx.engine, size_of(100, 100), {false, false});
    SourceResult<Fragment> second = fx.fragment(fx.engine, size_of(100, 100), {false, false});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(fragment_stats().hits, hits + 1);
    EXPECT_EQ(frame_dump(first->front()), frame_dump(second->front()));
    // Both calls report into the same sink, so a single entry shows that the hit did not add the
    // warning a second time.
    ASSERT_EQ(fx.t.sink.warnings.size(), 1u);
    EXPECT_EQ(fx.t.sink.warnings[0].message.to_string(), "warn:twice");
}

TEST(LayoutFragment, FailuresAreCachedToo) {
    Fixture fx;
    const uint64_t hits = fragment_stats().hits;
    // Infinite width with horizontal expansion is an error, and the second identical call has to
    // get it as a hit instead of running into it again.
    EXPECT_FALSE(fx.fragment(fx.engine, raw_size(kInf, 10), {true, false}));
    EXPECT_FALSE(fx.fragment(fx.engine, raw_size(kInf, 10), {true, false}));
    EXPECT_EQ(fragment_stats().hits, hits + 1);
}

TEST(LayoutFragment, EntriesWeighWhatTheirFramesHold) {
    Fixture fx;
    const std::size_t before = fragment_stats().weight;
    SourceResult<Fragment> r = fx.fragment(fx.engine, size_of(100, 100), {true, false});
    ASSERT_TRUE(r);
    std::size_t items = 0;
    // Counts top-level items only. Items inside nested groups are left out, so the product checked
    // below is a lower bound and the comparison is `>=`.
    for (const Frame& frame : *r) items += frame_items(frame).size();
    ASSERT_GT(items, 0u);
    const std::size_t weight = layout_result_weight(r);
    EXPECT_GE(weight, items * sizeof(PositionedItem));
    // The cache's total may grow by more than this result's weight, for instance by what the entry
    // itself costs, but not by less.
    EXPECT_GE(fragment_stats().weight - before, weight);
}

TEST(LayoutFragment, WithoutTheCacheTheFramesAreTheSame) {
    std::string cached;
    {
        Fixture fx;
        SourceResult<Fragment> r = fx.fragment(fx.engine, size_of(100, 100), {true, false});
        ASSERT_TRUE(r);
        cached = frame_dump(r->front());
    }
    memo::set_enabled(false);
    Fixture fx;
    SourceResult<Fragment> r = fx.fragment(fx.engine, size_of(100, 100), {true, false});
    // Switched back on before any assertion: a failing ASSERT returns from the test at once and
    // would leave the cache off for the tests that run after it.
    memo::set_enabled(true);
    ASSERT_TRUE(r);
    EXPECT_EQ(frame_dump(r->front()), cached);
}

TEST(LayoutFrame, GivesTheOnlyFrame) {
    Fixture fx;
    // Both axes expand, so the frame must take the region's 40pt by 30pt whatever the size of the
    // text.
    LayoutRegion region{size_of(40, 30), {true, true}};
    SourceResult<Frame> r = layout_frame(fx.engine, fx.body, fx.locator, fx.styles(), region);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->size.width, Abs::pt(40));
    EXPECT_EQ(r->size.height, Abs::pt(30));
}

TEST(LayoutFrame, IsTheRoutineMeasureReaches) {
    testing::TestLinesScope lines;
    Fixture fx;
    // The routine table is pointed at the real layout_frame, so the size printed below comes from
    // it by way of the measure function.
    fx.t.routines.layout_frame = &layout_frame;
    // Supplies the styles, and a location, that the native function is called with; the test calls
    // it outside any document.
    fx.t.context_value = Context(Location{7, 9}, fx.styles());
    SourceResult<Value> out = fx.t.call(Func::native(measure_native()), testing::args_of({arg_positional(Value(fx.body))}));
    ASSERT_TRUE(out) << testing::only_error(out);
    // "abc" is one test line of three bytes.
    EXPECT_EQ(repr_value(*out).view(), "(width: 15pt, height: 10pt)");
}

TEST(LayoutFrame, OverflowingContentStaysOneFrame) {
    testing::TestLinesScope lines;
    Fixture fx;
    fx.body = content_new<TextElem>({Str("one two three four five")});
    // At 10pt a line, five lines need 50pt, more than twice the region's 20pt. They must still
    // come back in one frame, without an error or a second region.
    LayoutRegion region{size_of(40, 20), {false, false}};
    SourceResult<Frame> r = layout_frame(fx.engine, fx.body, fx.locator, fx.styles(), region);
    ASSERT_TRUE(r) << testing::only_error(r);
    const std::string dump = frame_dump(*r);
    EXPECT_EQ(std::count(dump.begin(), dump.end(), '\n'), 6) << dump; // the frame and five lines
}

TEST(LayoutFrame, ErrorsPassUnchanged) {
    Fixture fx;
    LayoutRegion region{raw_size(kInf, 30), {true, false}};
    SourceResult<Frame> r = layout_frame(fx.engine, fx.body, fx.locator, fx.styles(), region);
    // The text is the one layout_fragment gives for the same kind of region, so layout_frame adds
    // nothing to it and does not replace it.
    EXPECT_EQ(testing::only_error(r), "cannot expand into infinite width");
}

} // namespace
} // namespace glyve
