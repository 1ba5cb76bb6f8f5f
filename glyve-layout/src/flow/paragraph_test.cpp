/*
 * Runs paragraphs through the memoized layout on a test host and tells from the cache's hit count,
 * or from a count of realizations, whether the work was done again. The fixture clears the memo
 * and installs the real realization routine; a test that needs another one replaces it afterwards.
 * The settings test calls `paragraph_settings` directly.
 */
#include "glyve-layout/src/flow/paragraph.hpp"

#include <gtest/gtest.h>

#include "glyve-layout/src/inline/testing/child_list.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-realize/src/realize.hpp"

namespace glyve {
namespace {

// The fields are positional: the third is justify and the eighth the body; the rest stay unset.
Content paragraph_of(std::string_view text, std::optional<bool> justify = std::nullopt) {
    return content_new<ParElem>({std::nullopt, std::nullopt, justify, std::nullopt, std::nullopt, std::nullopt,
                                 std::nullopt, content_new<TextElem>({Str(text)})});
}

memo::Stats paragraph_stats() {
    // Looked up by the name given to the cache in paragraph.cpp. If the two differ, the same empty
    // stats come back each time and the check for one more hit fails.
    for (const memo::CacheStats& c : memo::cache_stats())
        if (c.name == "layout paragraph") return c.stats;
    return {};
}

// Counts across calls, so a test sets it to zero before it starts.
int g_realizations = 0;
SourceResult<std::vector<Pair>> failing_realize(RealizeKind&, Engine&, SplitLocator&, Arenas&, const Content& content,
                                                StyleChain) {
    ++g_realizations;
    return err(hinted_error_at(content.span(), hinted_from_message("realization failed")));
}

struct ParFixture {
    testing::ChildList list;
    Locator locator = locator_root();
    Engine& engine() { return list.b.host.engine; }

    ParFixture() {
        // The caches outlive a test, so entries left by an earlier one must go first.
        memo::clear();
        // Without a routine the paragraph body returns an error instead of lines.
        list.b.host.test.routines.realize = &realize;
    }
    // Passes no key, so `layout_paragraph` hashes its own; expansion is false throughout.
    SourceResult<Fragment> lay(const Content& par, Size base, ParPosition position) {
        Engine& e = engine();
        return layout_paragraph(par, e.library, e.world, e.introspector, e.traced, e.sink, route_track(e.route),
                                Tracked<Locator>(locator), list.chains.front()->get(), base, false, position);
    }
};

Size base_of(double w, double h) { return Size{Abs::pt(w), Abs::pt(h)}; }

TEST(LayoutParagraph, SameParagraphInTheSameSituationIsLaidOutOnce) {
    ParFixture fx;
    const Content par = paragraph_of("a few words");
    // Taken as a baseline, so that only the hits of this test count.
    const uint64_t hits = paragraph_stats().hits;
    SourceResult<Fragment> first = fx.lay(par, base_of(200, 300), ParPosition::FirstInContainer);
    SourceResult<Fragment> again = fx.lay(par, base_of(200, 300), ParPosition::FirstInContainer);
    ASSERT_TRUE(first && again) << testing::only_error(first);
    ASSERT_EQ(first->size(), 1u);
    ASSERT_EQ(again->size(), 1u);
    EXPECT_EQ(first->front().size.width, again->front().size.width);
    // The first call misses and the second hits: one more than the baseline.
    EXPECT_EQ(paragraph_stats().hits, hits + 1);

    // Another base height or another situation is another key.
    ASSERT_TRUE(fx.lay(par, base_of(200, 301), ParPosition::FirstInContainer));
    ASSERT_TRUE(fx.lay(par, base_of(200, 300), ParPosition::AfterParagraph));
    EXPECT_EQ(paragraph_stats().hits, hits + 1);
}

TEST(LayoutParagraph, NarrowBaseBreaksIntoLines) {
    ParFixture fx;
    // At 1pt wide no two words fit on one line, so three words make three frames.
    SourceResult<Fragment> lines = fx.lay(paragraph_of("alpha beta gamma"), base_of(1, 300), ParPosition::AfterOther);
    ASSERT_TRUE(lines) << testing::only_error(lines);
    EXPECT_EQ(lines->size(), 3u);
}

TEST(LayoutParagraph, FailureFailsAgainFromTheCache) {
    ParFixture fx;
    fx.list.b.host.test.routines.realize = &failing_realize;
    g_realizations = 0;
    const Content par = paragraph_of("x");
    EXPECT_EQ(testing::only_error(fx.lay(par, base_of(50, 50), ParPosition::FirstInContainer)), "realization failed");
    EXPECT_EQ(testing::only_error(fx.lay(par, base_of(50, 50), ParPosition::FirstInContainer)), "realization failed");
    // Both calls report the failure, but only the first reached the routine.
    EXPECT_EQ(g_realizations, 1);
}

TEST(ParagraphSettings, OwnValueBeforeTheChainsBeforeTheDefault) {
    ParFixture fx;
    testing::TestChain justified({{StyleEntry(
        Property{&ParElem::kElement, kParJustifyField, PropertyValue::of(true), Span::detached()})}});
    const StyleChain& chain = justified.get();
    EXPECT_FALSE(paragraph_settings(paragraph_of("x"), StyleChain()).justify);
    EXPECT_TRUE(paragraph_settings(paragraph_of("x"), chain).justify);
    // The paragraph's own false must not be taken for an unset field, which would let the chain's
    // true through.
    EXPECT_FALSE(paragraph_settings(paragraph_of("x", false), chain).justify);
    EXPECT_TRUE(paragraph_settings(paragraph_of("x", true), StyleChain()).justify);
}

} // namespace
} // namespace glyve
