#include "glyve-layout/src/containers/pad_layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-layout/src/containers/stack_test_support.hpp"
#include "glyve-library/src/foundations/testing/test_chain.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/layout/grid/grid_test_support.hpp"

namespace glyve::pad_layout_test {

using testing::boxes;
using testing::size_of;

Abs pt(double v) { return Abs::pt(v); }

// The full height equals the first region's height, and neither axis expands, so frames are not
// forced to the region's size.
Regions regions_of(double w, double h, std::vector<Abs> backlog = {}, std::optional<Abs> last = std::nullopt) {
    return Regions{Size{pt(w), pt(h)}, pt(h), std::move(backlog), last, Axes<bool>{false, false}};
}

// The items of the body's first frame, as the stand-in flow made them.
const FrameItems*& body_items() {
    static const FrameItems* items = nullptr;
    return items;
}

SourceResult<Fragment> recording_flow(Engine& engine, const Content& content, Locator& locator, StyleChain styles,
                                      const Regions& regions) {
    SourceResult<Fragment> out = testing::stand_in_fragment(engine, content, locator, styles, regions);
    // Taken before the pad layout changes the frame, to compare with afterwards; an error or an
    // empty fragment leaves null.
    body_items() = out && !out->empty() ? out->front().items.get() : nullptr;
    return out;
}

struct PadRun {
    testing::TestEngine t;
    SourceResult<Fragment> result = Fragment{};
};

std::unique_ptr<PadRun> lay(std::string_view code, const Regions& regions, const StyleChain& styles = StyleChain()) {
    auto run = std::make_unique<PadRun>();
    // The tests look at the log's first entry and its size, so regions from an earlier run must
    // not remain in it.
    testing::stand_in_reset();
    const Content elem = grid_test::eval(code).content();
    Locator locator;
    run->result = layout_pad_with(elem, run->t.engine, locator, styles, regions, &recording_flow);
    return run;
}

TEST(PadLayout, GrowsFramesAndMovesContent) {
    struct Case {
        const char* what;
        const char* code;
        Regions regions;
        std::vector<std::string> sizes;
        std::vector<std::string> boxes; // of the first frame
    };
    // With 25% on top, the height grows to 30 / 0.75 = 40pt and the offset is 25% of that, 10pt.
    // In the last case each 100pt region offers 80pt, so 250pt splits into 80, 80 and 90, and
    // adding 20pt gives 100, 100 and 110.
    const Case cases[] = {
        {"every side", "pad(10pt)[b80x20]", regions_of(200, 200), {"100x40"}, {"10,10"}},
        {"ratios against the grown size", "pad(left: 10%, right: 10%)[b80x20]", regions_of(200, 200), {"100x20"},
         {"10,0"}},
        {"top and left only", "pad(left: 5pt, top: 25%)[b10x30]", regions_of(200, 200), {"15x40"}, {"5,10"}},
        {"over three regions", "pad(y: 10pt)[s250]", regions_of(50, 100, {pt(100), pt(100)}),
         {"50x100", "50x100", "50x110"}, {"0,10"}},
    };
    for (const Case& c : cases) {
        const auto run = lay(c.code, c.regions);
        ASSERT_TRUE(run->result) << c.what << ": " << testing::only_error(run->result);
        std::vector<std::string> sizes;
        for (const Frame& f : run->result.value()) sizes.push_back(size_of(f));
        EXPECT_EQ(sizes, c.sizes) << c.what;
        EXPECT_EQ(boxes(run->result.value()[0]), c.boxes) << c.what;
    }
}

TEST(PadLayout, ShrinksEveryRegion) {
    // The width loses 20% of 200pt. The heights lose 5pt plus 10% of themselves: 100 becomes 85,
    // 50 becomes 40 and 300 becomes 265.
    const auto run = lay("pad(x: 10%, top: 5pt, bottom: 10%)[b10x10]", regions_of(200, 100, {pt(50)}, pt(300)));
    ASSERT_TRUE(run->result) << testing::only_error(run->result);
    ASSERT_EQ(testing::stand_in_log().fragments.size(), 1u);
    const Regions& inner = testing::stand_in_log().fragments[0];
    EXPECT_DOUBLE_EQ(inner.size.width.to_pt(), 160);
    EXPECT_DOUBLE_EQ(inner.size.height.to_pt(), 85);
    EXPECT_DOUBLE_EQ(inner.full.to_pt(), 85);
    ASSERT_EQ(inner.backlog.size(), 1u);
    EXPECT_DOUBLE_EQ(inner.backlog[0].to_pt(), 40);
    ASSERT_TRUE(inner.last);
    EXPECT_DOUBLE_EQ(inner.last->to_pt(), 265);
}

TEST(PadLayout, UnboundedRegionsKeepOnlyTheAbsolutePart) {
    const auto run = lay("pad(x: 10% + 5pt)[b10x10]", regions_of(HUGE_VAL, 100));
    ASSERT_TRUE(run->result) << testing::only_error(run->result);
    // The ratio of an infinite width counts as 0, so the body still sees an unbounded region.
    EXPECT_FALSE(std::isfinite(testing::stand_in_log().fragments[0].size.width.to_raw()));
    // (10 + 10) / 0.8, the content 5pt + 10 % of that from the left.
    EXPECT_EQ(size_of(run->result.value()[0]), "25x10");
    EXPECT_EQ(boxes(run->result.value()[0]), std::vector<std::string>{"7.5,0"});
}

TEST(PadLayout, BaselineMovesWithTheContent) {
    const auto run = lay("pad(10pt)[b10x10v8]", regions_of(100, 100));
    ASSERT_TRUE(run->result);
    ASSERT_TRUE(run->result.value()[0].baseline);
    // The baseline is 8pt below the body's top, and the top padding adds 10pt.
    EXPECT_DOUBLE_EQ(run->result.value()[0].baseline->to_pt(), 18);
}

TEST(PadLayout, ZeroPaddingLeavesTheItemsUntouched) {
    const auto run = lay("pad(0pt)[b10x10]", regions_of(100, 100));
    ASSERT_TRUE(run->result);
    const Frame& f = run->result.value()[0];
    ASSERT_NE(body_items(), nullptr);
    // Equal pointers show that a zero offset did not copy the item list, and the check after it
    // that nothing else still holds the list.
    EXPECT_EQ(f.items.get(), body_items());
    EXPECT_TRUE(f.items.is_unique());
    EXPECT_EQ(size_of(f), "10x10");
}

TEST(PadLayout, EmAtThePadsTextSize) {
    // The chain sets 10pt and the body 20pt; 1em measured in the body would give a width of 100pt
    // instead of 90pt.
    const testing::TestChain chain({{StyleEntry(Style(Property{&TextElem::kElement, kTextSizeField,
                                                               PropertyValue::of(TextSize{Length{pt(10), Em::zero()}}),
                                                               Span::detached()}))}});
    const auto run = lay("pad(left: 1em, text(size: 20pt)[b80x20])", regions_of(200, 200), chain.get());
    ASSERT_TRUE(run->result) << testing::only_error(run->result);
    EXPECT_EQ(size_of(run->result.value()[0]), "90x20");
    EXPECT_EQ(boxes(run->result.value()[0]), std::vector<std::string>{"10,0"});
}

TEST(PadLayout, RatiosOfAHundredPercentFailBeforeLayout) {
    // In the second case `left` overrides `x` on its own side only, so the sum is 40% + 70% =
    // 110%.
    for (const char* code : {"pad(left: 50%, right: 50%)[b10x10]", "pad(x: 70%, left: 40%)[b10x10]",
                             "pad(top: 120%)[b10x10]"}) {
        const auto run = lay(code, regions_of(100, 100));
        EXPECT_EQ(testing::only_error(run->result), "padding ratios must add up to less than 100% on each axis")
            << code;
        EXPECT_TRUE(testing::stand_in_log().fragments.empty()) << code;
    }
    // Just below is fine: (10 + 0) / 0.01.
    const auto run = lay("pad(left: 49.5%, right: 49.5%)[b10x10]", regions_of(100, 100));
    ASSERT_TRUE(run->result) << testing::only_error(run->result);
    // The divisor is about 0.01, so rounding in the ratio sum is magnified and exact equality
    // would be too strict.
    EXPECT_NEAR(run->result.value()[0].size.width.to_pt(), 1000, 1e-6);
}

} // namespace glyve::pad_layout_test
