#include "glyve-layout/src/containers/columns_layout.hpp"

#include <gtest/gtest.h>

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

TEST(ColumnsLayout, TheBodyIsLaidOutAsAFlowWhoseErrorsComeBack) {
    testing::TestEngine t;
    t.routines = engine_routines();
    const Content elem = grid_test::eval("columns[#pagebreak()]").content();
    Locator locator = locator_root();
    const SourceResult<Fragment> out = layout_columns(elem, t.engine, locator, StyleChain(),
                                                      Regions::one(Size{Abs::pt(300), Abs::pt(100)}, {true, false}));
    ASSERT_FALSE(out);
    EXPECT_EQ(out.error()[0].message.to_string(), "pagebreaks are not allowed inside of containers");
}

} // namespace glyve::columns_layout_test
