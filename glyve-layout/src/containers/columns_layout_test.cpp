/*
 * Checks how columns layout settles its column count and gutter and hands the body to the flow.
 * The first test passes in a recording flow, which leaves its arguments in the shared `last_call`
 * to be read after each layout. The other two call `layout_columns`: one compares it with a direct
 * memoised call through the cache's hit counter and then tries an infinite width, the other lets a
 * page break fail inside the body.
 */
#include "glyve-layout/src/containers/columns_layout.hpp"

#include <gtest/gtest.h>

#include "glyve-layout/src/containers/layout_lengths.hpp"
#include "glyve-layout/src/flow/layout.hpp"
#include "glyve-layout/src/inline/testing/child_list.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-realize/src/realize.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/layout/columns.hpp"
#include "glyve-library/src/layout/grid/grid_test_support.hpp"
#include "glyve/src/engine_routines.hpp"

namespace glyve::columns_layout_test {

struct FlowCall {
    uint64_t count = 0;
    RelAbs gutter;
    std::string body;
};
FlowCall last_call;

// Records the arguments instead of laying out the body, so the test depends on no text
// measurement. The single frame, as wide as the region and of height zero, gives the caller a
// successful result.
SourceResult<Fragment> recording_flow(Engine&, const Content& content, Locator&, StyleChain, const Regions& regions,
                                      uint64_t count, RelAbs gutter) {
    last_call = FlowCall{count, gutter, content_repr(content).to_string()};
    Fragment out;
    out.push_back(frame_new(Size{regions.size.width, Abs::zero()}));
    return out;
}

TEST(ColumnsLayout, CountAndGutterWhereTheElementStands) {
    struct Case {
        const char* code;
        double text_size_pt;
        uint64_t count;
        double ratio;
        double abs_pt;
    };
    // With nothing given, two columns and a gutter of 4% are expected. The 1em cases give 10pt at
    // the chain's text size of 10pt, and 10% + 2pt stays split as 0.1 and 2 rather than becoming
    // 32pt in the 300pt region.
    const Case cases[] = {
        {"columns[a]", 10, 2, 0.04, 0},
        {"columns(3, gutter: 1em)[a]", 10, 3, 0, 10},
        // The body's own text size does not reach the gutter.
        {"columns(gutter: 1em, text(size: 20pt)[a])", 10, 2, 0, 10},
        {"columns(gutter: 10% + 2pt)[a]", 10, 2, 0.1, 2},
    };
    for (const Case& c : cases) {
        testing::TestEngine t;
        const Content elem = grid_test::eval(c.code).content();
        const Styles size = grid_test::text_size_styles(Abs::pt(c.text_size_pt));
        const StyleChain chain(size, nullptr);
        Locator locator = locator_root();
        const Regions regions = Regions::one(Size{Abs::pt(300), Abs::pt(100)}, Axes<bool>{true, false});
        ASSERT_TRUE(layout_columns_with(elem, t.engine, locator, chain, regions, &recording_flow)) << c.code;
        EXPECT_EQ(last_call.count, c.count) << c.code;
        EXPECT_DOUBLE_EQ(last_call.gutter.rel.get(), c.ratio) << c.code;
        EXPECT_NEAR(last_call.gutter.abs.to_pt(), c.abs_pt, 1e-9) << c.code;
        EXPECT_EQ(last_call.body, content_repr(content_fields<ColumnsElem>(elem).body).to_string());
    }
}

// Finds the counters by the cache's name and returns them by value, so a reading taken earlier can
// be compared with a later one.
memo::Stats fragment_stats() {
    for (const memo::CacheStats& c : memo::cache_stats())
        if (c.name == "layout fragment") return c.stats;
    return {};
}

TEST(ColumnsLayout, TheBodyGoesThroughTheMemoisedFlow) {
    // The settled count and gutter are the flow's own key: the same call
    // made directly afterwards is answered from the cache.
    testing::ChildList list;
    memo::clear();
    list.b.host.test.routines.realize = &realize;
    Engine& engine = list.b.host.engine;
    const StyleChain styles = list.chains.front()->get();
    const Content elem = grid_test::eval("columns(3, gutter: 1em)[abc]").content();
    const Regions regions = Regions::one(Size{Abs::pt(300), Abs::pt(100)}, Axes<bool>{true, false});
    Locator locator = locator_root();
    const SourceResult<Fragment> out = layout_columns(elem, engine, locator, styles, regions);
    ASSERT_TRUE(out);
    // Read after the first layout, so that hits made during it do not count towards the one
    // expected below.
    const uint64_t hits = fragment_stats().hits;
    // A hit needs the same arguments as the call made inside `layout_columns`, so 3 and a zero
    // ratio with 10pt are what `gutter: 1em` must have settled to under these styles.
    const SourceResult<Fragment> direct =
        layout_fragment_memoized(engine.library, engine.world, engine.introspector, engine.traced, engine.sink,
                                 route_track(engine.route), content_fields<ColumnsElem>(elem).body,
                                 Tracked<Locator>(locator), styles, regions, 3, RelAbs{Ratio::zero(), Abs::pt(10)});
    ASSERT_TRUE(direct);
    EXPECT_EQ(fragment_stats().hits, hits + 1);
    ASSERT_EQ(out->size(), direct->size());
    EXPECT_EQ(out->front().size, direct->front().size);

    // Errors of the flow come back unchanged.
    const Regions unbounded = Regions::one(Size{abs_inf(), Abs::pt(100)}, Axes<bool>{true, false});
    EXPECT_EQ(testing::only_error(layout_columns(elem, engine, locator, styles, unbounded)),
              "cannot expand into infinite width");
}

TEST(ColumnsLayout, TheBodyIsLaidOutAsAFlowWhoseErrorsComeBack) {
    testing::TestEngine t;
    // Unlike the recording test, this one lays out a real body, so the engine gets its routines
    // before the call.
    t.routines = engine_routines();
    const Content elem = grid_test::eval("columns[#pagebreak()]").content();
    Locator locator = locator_root();
    const SourceResult<Fragment> out = layout_columns(elem, t.engine, locator, StyleChain(),
                                                      Regions::one(Size{Abs::pt(300), Abs::pt(100)}, {true, false}));
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error()[0].message.to_string(), "pagebreaks are not allowed inside of containers");
}

} // namespace glyve::columns_layout_test
