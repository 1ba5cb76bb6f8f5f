/*
 * Runs layout elements written as source through layout_layout_elem_with, using a flow entry that
 * logs the texts and regions it is given. The tests evaluate one snippet each through lay, then
 * read the returned result and that log. The log is shared between runs, so lay resets it first,
 * and a test has to read it before calling lay again.
 */
#include "glyve-layout/src/rules/layout_elem.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-layout/src/containers/stack_test_support.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/layout/grid/grid_test_support.hpp"
#include "glyve/testing/memory_world.hpp"

// A namespace of its own: the test files of a batch share one unit.
namespace glyve::layout_elem_test {

Abs pt(double v) { return Abs::pt(v); }

// Keeps the world, the traced state and the sink alive next to the result, because the engine in
// lay is built from tracked handles to them. lay creates it on the heap so that their addresses
// stay the same after it returns.
struct LayoutRun {
    testing::MemoryWorld world;
    Sink sink;
    Traced traced;
    SourceResult<Fragment> result = Fragment{};
};

std::unique_ptr<LayoutRun> lay(std::string_view code, const Regions& regions) {
    auto run = std::make_unique<LayoutRun>();
    testing::stand_in_reset();
    const Content elem = grid_test::eval(code).content();
    Engine engine{Tracked<World>(run->world), run->world.library(), Tracked<Introspector>(empty_introspector()),
                  Tracked<Traced>(run->traced), TrackedSink(run->sink), route_root()};
    Locator locator;
    run->result = layout_layout_elem_with(elem, engine, locator, StyleChain(), regions, &testing::stand_in_fragment);
    return run;
}

// 100pt wide, 50pt left of a region 200pt tall, then another region.
Regions partly_filled() { return Regions{Size{pt(100), pt(50)}, pt(200), {pt(300)}, std::nullopt, {true, false}}; }

TEST(LayoutElem, TheFunctionSeesTheContainersSize) {
    // The first region's width and its full height, in that order.
    const auto both = lay("layout(size => repr(size))", partly_filled());
    ASSERT_TRUE(both->result) << testing::only_error(both->result);
    EXPECT_EQ(testing::stand_in_log().texts, std::vector<std::string>{"(width: 100pt, height: 200pt)"});
}

TEST(LayoutElem, TheResultIsLaidOutAcrossTheSameRegions) {
    const auto run = lay("layout(size => [s250])", partly_filled());
    ASSERT_TRUE(run->result) << testing::only_error(run->result);
    ASSERT_EQ(testing::stand_in_log().fragments.size(), 1u);
    const Regions& asked = testing::stand_in_log().fragments[0];
    // 50pt left and 200pt full arrive as separate values, so the flow got the caller's regions and
    // not ones rebuilt from the size dictionary, which holds just the full height.
    EXPECT_EQ(asked.size, (Size{pt(100), pt(50)}));
    EXPECT_EQ(asked.full, pt(200));
    EXPECT_EQ(asked.backlog, std::vector<Abs>{pt(300)});
    EXPECT_TRUE(asked.expand.x);
    EXPECT_EQ(run->result->size(), 2u);
}

TEST(LayoutElem, AFailingFunctionGivesItsError) {
    const auto run = lay("layout(size => panic(\"no room\"))", partly_filled());
    EXPECT_EQ(testing::only_error(run->result), "panicked with: no room");
    // An empty log shows that the error came back before the flow entry was called.
    EXPECT_TRUE(testing::stand_in_log().fragments.empty());
}

} // namespace glyve::layout_elem_test
