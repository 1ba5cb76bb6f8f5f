/*
 * Exercises the tiling constructor with a stub in place of real layout, so that each frame size is
 * a number picked by the test. `construct` resets the shared stub, installs it in the engine,
 * builds the arguments and makes the call. The tests then compare the returned tile with what the
 * stub recorded. Since the stub is one global, a second `construct` wipes the record of the first.
 */
#include "glyve-library/src/visualize/tiling.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/layout/regions.hpp"

namespace glyve::tiling_test {
namespace {

using testing::TestEngine;

// The stub layout: a frame of the chosen size, or of the region's size when
// none is chosen; it keeps what it was asked with.
struct StubLayout {
    std::optional<Size> body;
    LayoutRegion region;
    StyleChain styles;
    // A count of zero shows that an argument was rejected before layout began.
    int calls = 0;
};
// Global because the layout hook is a plain function whose parameters have no room for test state.
StubLayout stub;

SourceResult<Frame> stub_layout(Engine&, const Content&, Locator&, StyleChain styles, const LayoutRegion& region) {
    ++stub.calls;
    stub.region = region;
    stub.styles = styles;
    // With neither a body nor a tile size this would return an infinite frame, so tests that leave
    // the size out choose a body.
    return frame_new(stub.body ? *stub.body : region.size);
}

Abs pt(double v) { return Abs::pt(v); }
Value pts(double x, double y) {
    Array a;
    a.push_back(Value(Length{pt(x), Em::zero()}));
    a.push_back(Value(Length{pt(y), Em::zero()}));
    return Value::from_array(std::move(a));
}
Value ratios(double x, double y) {
    Array a;
    a.push_back(Value(Ratio::of(x)));
    a.push_back(Value(Ratio::of(y)));
    return Value::from_array(std::move(a));
}

// An empty optional leaves the argument out of the call, which differs from passing auto. `body`
// is not an argument but the size the stub reports.
struct Call {
    std::optional<Value> size, spacing, offset;
    std::optional<Size> body;
};

SourceResult<Value> construct(TestEngine& t, const Call& c) {
    // The reset must come before the body is set, and it makes `calls` count a single
    // construction.
    stub = StubLayout{};
    stub.body = c.body;
    t.routines.layout_frame = &stub_layout;
    Args args;
    // The empty-body test expects this exact span on its error, so both places must change
    // together.
    args.span = span_from_range(*FileId::from_raw(1), 0, 40);
    if (c.size) args.items.push_back(arg_named("size", *c.size));
    if (c.spacing) args.items.push_back(arg_named("spacing", *c.spacing));
    if (c.offset) args.items.push_back(arg_named("offset", *c.offset));
    args.items.push_back(arg_positional(Value(content_empty_static())));
    return t.call(Func::native(tiling_constructor()), std::move(args));
}

// One body is smaller than the 30 pt tile and one larger, so neither growing nor shrinking to the
// content would pass.
TEST(Tiling, GivenSizeWinsOverTheBody) {
    for (const double body : {10.0, 50.0}) {
        TestEngine t;
        SourceResult<Value> out = construct(t, {.size = pts(30, 30), .body = Size{pt(body), pt(body)}});
        ASSERT_TRUE(static_cast<bool>(out)) << testing::only_error(out);
        EXPECT_EQ(out->tiling().body().size, (Size{pt(30), pt(30)})) << body;
        EXPECT_EQ(out->tiling().body().frame.size, (Size{pt(30), pt(30)}));
        EXPECT_EQ(stub.region.size, (Size{pt(30), pt(30)}));
        EXPECT_EQ(stub.region.expand, (Axes<bool>{false, false}));
    }
}

TEST(Tiling, WithoutSizeTheBodyDecidesInAnInfiniteRegion) {
    TestEngine t;
    SourceResult<Value> out = construct(t, {.body = Size{pt(12), pt(7)}});
    ASSERT_TRUE(static_cast<bool>(out)) << testing::only_error(out);
    EXPECT_EQ(out->tiling().body().size, (Size{pt(12), pt(7)}));
    EXPECT_TRUE(std::isinf(stub.region.size.width.to_raw()));
    EXPECT_TRUE(std::isinf(stub.region.size.height.to_raw()));
}

// Only the height is zero, which shows that one empty axis is enough for the error.
TEST(Tiling, AnEmptyBodyNeedsASize) {
    TestEngine t;
    SourceResult<Value> out = construct(t, {.body = Size{pt(12), pt(0)}});
    ASSERT_FALSE(static_cast<bool>(out));
    const SourceDiagnostic& e = out.error()[0];
    EXPECT_EQ(e.message.view(), "tile size must be non-zero");
    ASSERT_EQ(e.hints.size(), 1u);
    EXPECT_EQ(e.hints[0].text.view(), "try setting the size manually");
    EXPECT_EQ(e.span, span_from_range(*FileId::from_raw(1), 0, 40));
}

TEST(Tiling, OffsetIsAFractionOfOneTileStepAndSpacingMayOverlap) {
    TestEngine t;
    SourceResult<Value> out = construct(t, {.size = pts(20, 20), .spacing = pts(10, 0), .offset = ratios(0.5, 0.5)});
    ASSERT_TRUE(static_cast<bool>(out)) << testing::only_error(out);
    // Across, half of 20 + 10 is 15; down, the spacing is 0, so half of 20 is 10.
    EXPECT_EQ(out->tiling().body().offset, (Axes<Abs>{pt(15), pt(10)}));
    SourceResult<Value> overlap = construct(t, {.size = pts(20, 20), .spacing = pts(-5, -5)});
    ASSERT_TRUE(static_cast<bool>(overlap)) << testing::only_error(overlap);
    EXPECT_EQ(overlap->tiling().body().spacing, (Axes<Abs>{pt(-5), pt(-5)}));
}

TEST(Tiling, TheBodySeesTheLibraryStylesAlone) {
    TestEngine t;
    SourceResult<Value> out = construct(t, {.size = pts(20, 20)});
    ASSERT_TRUE(static_cast<bool>(out)) << testing::only_error(out);
    EXPECT_EQ(stub.calls, 1);
    EXPECT_EQ(stub.styles.outer, nullptr);
    // Comparing the pointer shows that the chain refers to the library's own storage, not to an
    // equal copy.
    EXPECT_EQ(stub.styles.entries, t.library.styles.data());
    EXPECT_EQ(stub.styles.len, t.library.styles.size());
}

TEST(Tiling, ChecksRunBeforeLayoutAndLayoutMayBeAbsent) {
    TestEngine t;
    Array size;
    // The em part sits in one axis alone; the other is a valid absolute length, yet the whole size
    // is refused.
    size.push_back(Value(Length{Abs::zero(), Em::of(1)}));
    size.push_back(Value(Length{pt(10), Em::zero()}));
    SourceResult<Value> out = construct(t, {.size = Value::from_array(std::move(size))});
    EXPECT_EQ(testing::only_error(out), "tile size must be absolute");
    EXPECT_EQ(stub.calls, 0);

    // Calls the constructor directly, because `construct` would install the stub. The layout
    // pointer of a new engine stays unset.
    TestEngine absent;
    Args args;
    args.items.push_back(arg_positional(Value(content_empty_static())));
    EXPECT_EQ(testing::only_error(absent.call(Func::native(tiling_constructor()), std::move(args))),
              "layout: not available yet");
}

} // namespace
} // namespace glyve::tiling_test
