#include "glyve-library/src/introspection/route.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "glyve-library/src/introspection/memo/memo.hpp"

namespace glyve {
namespace {

// A chain: a root, then `segments` segments of depth 1, the innermost
// entered `enters` times more.
struct Chain {
    Route root;
    std::vector<std::unique_ptr<Route>> segments;

    explicit Chain(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) segments.push_back(std::unique_ptr<Route>(new Route(route_extend(route_track(last())))));
    }
    Route& last() { return segments.empty() ? root : *segments.back(); }
};

TEST(Route, DepthLimits) {
    struct Case {
        std::size_t segments, enters, limit;
        bool ok;
    } cases[] = {
        // On a root alone: its own depth decides.
        {0, 64, kMaxShowRuleDepth, true},  {0, 65, kMaxShowRuleDepth, false},
        {0, 72, kMaxLayoutDepth, true},    {0, 73, kMaxLayoutDepth, false},
        {0, 80, kMaxCallDepth, true},      {0, 81, kMaxCallDepth, false},
        // Through chains of extended segments.
        {64, 0, kMaxShowRuleDepth, true},  {65, 0, kMaxShowRuleDepth, false},
        {40, 24, kMaxShowRuleDepth, true}, {40, 25, kMaxShowRuleDepth, false},
        {72, 0, kMaxLayoutDepth, true},    {73, 0, kMaxLayoutDepth, false},
        {80, 0, kMaxCallDepth, true},      {81, 0, kMaxCallDepth, false},
    };
    for (const Case& c : cases) {
        Chain chain(c.segments);
        for (std::size_t i = 0; i < c.enters; ++i) route_enter(chain.last());
        EXPECT_EQ(route_check_depth(route_track(chain.last()), c.limit), c.ok) << c.segments << " + " << c.enters;
    }
}

TEST(Route, LimitErrors) {
    Route root;
    for (int i = 0; i < 81; ++i) route_enter(root);
    const Span at = span_from_range(*FileId::from_raw(2), 1, 4);
    SourceResult<std::monostate> calls = route_check_call_depth(route_track(root), at);
    ASSERT_FALSE(calls);
    EXPECT_EQ(calls.error()[0].message.view(), "maximum function call depth exceeded");
    EXPECT_TRUE(calls.error()[0].hints.empty());
    EXPECT_EQ(calls.error()[0].span, at);
    SourceResult<std::monostate> layout = route_check_layout_depth(route_track(root), at);
    ASSERT_FALSE(layout);
    EXPECT_EQ(layout.error()[0].hints[0].text.view(), "try to reduce the amount of nesting in your layout");
    SourceResult<std::monostate> show = route_check_show_rule_depth(route_track(root), at);
    ASSERT_FALSE(show);
    EXPECT_EQ(show.error()[0].message.view(), "maximum show rule depth exceeded");
    ASSERT_EQ(show.error()[0].hints.size(), 2u);
    EXPECT_EQ(show.error()[0].hints[1].text.view(), "maybe there are too deeply nested elements");
    route_leave(root);
    EXPECT_TRUE(route_check_call_depth(route_track(root), at));
}

TEST(Route, UnnestedSegmentsAddNothingAndAreSkipped) {
    Chain chain(60);
    Route a = route_unnested(route_track(chain.last()));
    Route b = route_unnested(route_track(a));
    EXPECT_TRUE(route_check_depth(route_track(b), 60));
    EXPECT_FALSE(route_check_depth(route_track(b), 59));
    // A file-less depth-0 segment hands on its outer handle.
    memo::Recording rec;
    Route c = route_unnested(Tracked<Route>(chain.last(), &rec));
    const Tracked<Route> passed = route_track(c);
    EXPECT_EQ(passed.target(), &chain.last());
    EXPECT_EQ(passed.recording(), &rec);
    EXPECT_EQ(route_track(chain.last()).target(), &chain.last());
}

TEST(Route, CycleCheck) {
    const FileId main = *FileId::from_raw(10), lib = *FileId::from_raw(11), other = *FileId::from_raw(12);
    Route root;
    EXPECT_FALSE(route_check_cycle(route_track(root), main));
    Route with_file = route_with_file(route_track(root), main);
    Route one = route_extend(route_track(with_file));
    Route two = route_with_file(route_track(one), lib);
    EXPECT_TRUE(route_check_cycle(route_track(two), main)); // two segments out
    EXPECT_TRUE(route_check_cycle(route_track(two), lib));
    EXPECT_FALSE(route_check_cycle(route_track(two), other));
}

TEST(Route, DepthBoundSparesTheWalk) {
    Chain chain(10);
    memo::Recording rec;
    Route seg = route_extend(Tracked<Route>(chain.last(), &rec));
    EXPECT_TRUE(route_check_depth(route_track(seg), 40));
    EXPECT_EQ(rec.read_count(), 1u);
    EXPECT_EQ(seg.depth_bound(), 39u); // the outer part was asked for 40 - 1

    // The outer route grows past any limit: a check that still walked out
    // would now fail.
    for (int i = 0; i < 100; ++i) route_enter(chain.last());
    EXPECT_TRUE(route_check_depth(route_track(seg), 40)); // the same check again: depth 1 + bound 39
    EXPECT_TRUE(route_check_depth(route_track(seg), 41));
    Route zero = route_unnested(Tracked<Route>(chain.last(), &rec));
    EXPECT_FALSE(route_check_depth(route_track(zero), 40)); // a fresh segment knows nothing
    route_leave(seg); // depth 0 now: asked itself, it answers by its bound
    EXPECT_TRUE(route_check_depth(Tracked<Route>(seg), 40));
    EXPECT_EQ(rec.read_count(), 2u); // only the fresh segment's walk
}

} // namespace
} // namespace glyve
