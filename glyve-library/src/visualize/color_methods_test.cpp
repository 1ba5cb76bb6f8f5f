/*
 * Checks the colour functions `mix`, `rotate`, `negate`, `darken` and `lighten`, and the cast to a
 * mixing space, against values worked out in the tests. The function tests go through `call`,
 * which builds the arguments, runs the native function in a fresh engine and unwraps the colour;
 * `hsl`, `space_of` and `pair` build argument values. Many comparisons use exact float equality,
 * so an expected value has to repeat the same single-precision steps.
 */
#include "glyve-library/src/visualize/color_methods.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/color_scope.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/visualize/color_convert.hpp"

namespace glyve::color_methods_test {
namespace {

using testing::args_of;
using testing::TestEngine;

// Calls the colour function `name` with positional values and an optional
// named `space`; the colour it returns.
Color call(std::string_view name, std::initializer_list<Value> positional, std::optional<Value> space = {}) {
    TestEngine t;
    Args args;
    for (const Value& v : positional) args.items.push_back(arg_positional(v));
    if (space) args.items.push_back(arg_named("space", *space));
    // `name` must be one that `color_function` knows, as its result is dereferenced here.
    SourceResult<Value> out = t.call(Func::native(*color_function(name)), std::move(args));
    EXPECT_TRUE(static_cast<bool>(out)) << testing::only_error(out);
    // `EXPECT_TRUE` records a failure but lets the helper run on, so an error has to leave with a
    // default colour before `out` is read.
    if (!out) return Color();
    return out->color();
}

Value hsl(float hue) { return Value(Color(ProcessColor::of(ProcessSpace::Hsl, hue, 0.5f, 0.5f, 1.0f))); }
Value space_of(std::string_view ctor) { return Value(Func::native(*color_function(ctor))); }
// One weighted entry for `mix`: a two-item array of the colour and its weight, 0.7 meaning 70%.
Value pair(Value c, double w) {
    Array a;
    a.push_back(std::move(c));
    a.push_back(Value(Ratio::of(w)));
    return Value::from_array(std::move(a));
}

TEST(ColorMix, WeightsAreTheOklabMean) {
    const ProcessColor red = predefined_color("red");
    const ProcessColor blue = predefined_color("blue");
    const Color mixed = call("mix", {pair(Value(Color(red)), 0.7), pair(Value(Color(blue)), 0.3)});
    const ProcessColor a = color_to_oklab(red);
    const ProcessColor b = color_to_oklab(blue);
    ASSERT_EQ(mixed.space(), ProcessSpace::Oklab);
    const float w0 = 0.7f;
    const float w1 = 0.3f;
    for (std::size_t l = 0; l < 4; ++l) {
        // The products are added in argument order and divided last; another order could round
        // differently and break the exact comparison.
        const float acc = (0.0f + w0 * a.c[l]) + w1 * b.c[l];
        EXPECT_EQ(mixed.process().c[l], acc / (w0 + w1)) << l;
    }
}

TEST(ColorMix, HuesTakeTheShortWayAndStayUnreduced) {
    struct Row {
        float h0, h1, mixed;
    };
    // From 350 the short way to 10 runs up to 370, so the middle is 360, not folded to 0. The pair
    // 10 and 50 gives the plain mean, 30.
    for (const Row row : {Row{350, 10, 360}, Row{10, 50, 30}, Row{10, 350, 360}}) {
        const Color c = call("mix", {hsl(row.h0), hsl(row.h1)}, space_of("hsl"));
        ASSERT_EQ(c.space(), ProcessSpace::Hsl);
        EXPECT_EQ(c.process().c[0], row.mixed) << row.h0 << " " << row.h1;
    }
}

TEST(ColorRotate, HueIsNotReducedAndComesBackInTheOwnSpace) {
    const Color c = call("rotate", {hsl(300), Value(Angle::from_deg(90))}, space_of("hsl"));
    ASSERT_EQ(c.space(), ProcessSpace::Hsl);
    // 300 + 90 stays 390; a reduced hue would be 30.
    EXPECT_EQ(c.process().c[0], 390.0f);
}

TEST(ColorNegate, PerSpaceRules) {
    const Color h = call("negate", {hsl(180)}, space_of("hsl"));
    // Negating an HSL hue adds a half turn: 180 + 180 = 360.
    EXPECT_EQ(h.process().c[0], 360.0f);
    const ProcessColor cmyk = ProcessColor::of(ProcessSpace::Cmyk, 0.2f, 0.4f, 0.6f, 0.8f);
    const Color n = call("negate", {Value(Color(cmyk))}, space_of("cmyk"));
    ASSERT_EQ(n.space(), ProcessSpace::Cmyk);
    // The first three inks are inverted, while the fourth keeps its 0.8.
    EXPECT_EQ(n.process().c, (std::array<float, 4>{1.0f - 0.2f, 1.0f - 0.4f, 1.0f - 0.6f, 0.8f}));
}

TEST(ColorDarkenLighten, ProcessSpacesAndCmykInks) {
    const Color rgb = call("darken", {Value(Color(ProcessColor::rgb(0.2f, 0.4f, 0.6f))), Value(Ratio::of(0.5))});
    EXPECT_EQ(rgb.process().c, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 1.0f}));
    const Value cmyk = Value(Color(ProcessColor::of(ProcessSpace::Cmyk, 0.2f, 0.4f, 0.6f, 0.8f)));
    // CMYK inks move towards 1: x + (1 - x) × f, in single precision.
    const Color darker = call("darken", {cmyk, Value(Ratio::of(0.5))});
    auto inked = [](float x) { return x + (1.0f - x) * 0.5f; };
    EXPECT_EQ(darker.process().c, (std::array<float, 4>{inked(0.2f), inked(0.4f), inked(0.6f), inked(0.8f)}));
    // The inks come to 0.6, 0.7, 0.8 and 0.9; these decimals may round differently, hence the
    // tolerant comparison.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(darker.process().c[i], 0.6f + 0.1f * static_cast<float>(i));
    const Color lighter = call("lighten", {cmyk, Value(Ratio::of(0.5))});
    EXPECT_EQ(lighter.process().c, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST(MixingSpace, ConstructorsAreKnownByIdentityNotName) {
    // A function record that merely shares the name is no colour space.
    static constinit const NativeFunc kImpostor{.name = "rgb", .title = "RGB"};
    // The cast must compare the function record itself, since the name alone matches here.
    EXPECT_FALSE(static_cast<bool>(cast_mixing_space(Value(Func::native(kImpostor)))));
    HintedResult<MixingSpace> rgb = cast_mixing_space(space_of("rgb"));
    ASSERT_TRUE(static_cast<bool>(rgb));
    EXPECT_EQ(rgb->space, ColorSpace::Srgb);
    HintedResult<MixingSpace> bad = cast_mixing_space(Value::auto_());
    ASSERT_FALSE(static_cast<bool>(bad));
    EXPECT_EQ(bad.error()[0].view(),
              "expected `rgb`, `luma`, `cmyk`, `oklab`, `oklch`, `color.linear-rgb`, `color.hsl`, `color.hsv`, or "
              "spot colorant, found auto");
}

} // namespace
} // namespace glyve::color_methods_test
