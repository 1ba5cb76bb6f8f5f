// Device colours, colour mixing and curves as writer paths.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "glyve-library/src/visualize/color_convert.hpp"
#include "glyve-pdf/src/color.hpp"
#include "glyve-pdf/src/path.hpp"

namespace glyve {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The fourth byte must be 0, because the defaulted equality compares all four channel bytes, even
// for RGB.
DeviceColorOpacity rgb(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return {{DeviceSpace::Rgb, {r, g, b, 0}}, a}; }

TEST(DeviceColor, QuantisesEachSpace) {
    struct Case {
        ProcessColor in;
        DeviceColorOpacity want;
    };
    const Case cases[] = {
        {ProcessColor::rgb(1, 0.5f, 0, 1), rgb(255, 128, 0, 255)},
        {ProcessColor::rgb(-0.2f, kNaN, 1.3f, 1), rgb(0, 0, 255, 255)},
        {ProcessColor::luma(0.5f, 0.25f), {{DeviceSpace::Gray, {128, 0, 0, 0}}, 64}},
        {ProcessColor::of(ProcessSpace::Cmyk, 0.1f, 0.5f, 1, 0), {{DeviceSpace::Cmyk, {26, 128, 255, 0}}, 255}},
        {ProcessColor::of(ProcessSpace::Cmyk, 0, 0, 0, 0), {{DeviceSpace::Cmyk, {0, 0, 0, 0}}, 255}},
    };
    for (const Case& c : cases) EXPECT_EQ(device_color_of(Color(c.in)), c.want) << c.in.c[0];
}

TEST(DeviceColor, OtherSpacesGoThroughSrgb) {
    // The alpha of 0.5 shows that opacity survives the trip through sRGB, as byte 128.
    const ProcessColor oklch = ProcessColor::of(ProcessSpace::Oklch, 0.6f, 0.15f, 140, 0.5f);
    HintedResult<Color> srgb = color_to_space(Color(oklch), MixingSpace{ColorSpace::Srgb, {}});
    ASSERT_TRUE(srgb);
    const DeviceColorOpacity got = device_color_of(Color(oklch));
    EXPECT_EQ(got, device_color_of(srgb.value()));
    EXPECT_EQ(got.color.space, DeviceSpace::Rgb);
    EXPECT_EQ(got.opacity, 128);
}

WeightedColor weighted(ProcessColor c, float w) { return {Color(c), w}; }

TEST(MixColors, HueTakesTheShortWayUnwrapped) {
    HintedResult<Color> mixed = mix_colors(weighted(ProcessColor::of(ProcessSpace::Hsl, 350, 0.5f, 0.5f, 1), 0.5f),
                                           weighted(ProcessColor::of(ProcessSpace::Hsl, 10, 0.5f, 0.5f, 1), 0.5f),
                                           MixingSpace{ColorSpace::Hsl, {}});
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed.value().process().space, ProcessSpace::Hsl);
    // Compared exactly: 0.5 * 350 + 0.5 * (10 + 360) is 360, so a result wrapped to 0 would fail.
    EXPECT_EQ(mixed.value().process().c[0], 360.0f);
}

TEST(MixColors, ZeroWeightsAreRefused) {
    // The two spaces reach different weight checks: Hsl the one in the hue path, Srgb the one
    // after the general loop.
    for (ColorSpace space : {ColorSpace::Hsl, ColorSpace::Srgb}) {
        HintedResult<Color> mixed = mix_colors(weighted(ProcessColor::rgb(1, 0, 0), 0),
                                               weighted(ProcessColor::rgb(0, 0, 1), 0), MixingSpace{space, {}});
        ASSERT_FALSE(mixed);
        EXPECT_EQ(mixed.error()[0].view(), "sum of weights must be positive");
    }
}

TEST(MixColors, RgbIsThePerComponentFloatMean) {
    const ProcessColor a = ProcessColor::rgb(0.1f, 0.7f, 0.33f, 1);
    const ProcessColor b = ProcessColor::rgb(0.9f, 0.2f, 0.61f, 0.4f);
    HintedResult<Color> mixed = mix_colors(weighted(a, 0.3f), weighted(b, 0.7f), MixingSpace{ColorSpace::Srgb, {}});
    ASSERT_TRUE(mixed);
    // The expectation repeats the float operations of the mix in the same order, with the products
    // summed from zero and one division at the end. The comparison is exact, so a rearranged
    // formula, such as normalising the weights first, could differ in the last bit.
    const float total = 0.3f + 0.7f;
    for (int i = 0; i < 4; ++i) {
        float acc = 0.0f;
        acc += 0.3f * a.c[i];
        acc += 0.7f * b.c[i];
        EXPECT_EQ(mixed.value().process().c[i], acc / total) << i;
    }
}

TEST(MixColors, TintsOfOneColorantMixToANewRecord) {
    auto colorant = make_counted<SpotColorant>(SpotNameKind::Custom, Str("PANTONE 300 C"), ProcessColor::rgb(0, 0.3f, 0.6f));
    const Color a = Color::spot(colorant, Scalar(0.2));
    const Color b = Color::spot(colorant, Scalar(0.8));
    // The colorant makes this a colorant space, so the mix averages tints and the Oklab beside it
    // does not choose the hue or per-component path.
    const MixingSpace space{ColorSpace::Oklab, colorant};
    HintedResult<Color> mixed = mix_colors({a, 0.5f}, {b, 0.5f}, space);
    ASSERT_TRUE(mixed);
    ASSERT_TRUE(mixed.value().is_spot());
    // The mean is 0.5 * 0.2 + 0.5 * 0.8 = 0.5, but the tints are narrowed to float on the way,
    // hence the tolerance.
    EXPECT_NEAR(mixed.value().tint().get(), 0.5, 1e-6);
    // The result holds a colorant record of its own, so identity differs while the name carries
    // over; code that compares colorants by pointer would see two.
    EXPECT_NE(mixed.value().colorant_ptr(), colorant.get());
    EXPECT_EQ(mixed.value().colorant().name().view(), "PANTONE 300 C");

    // A process colour is not in a colorant space: the conversion's words.
    const Color process(ProcessColor::rgb(1, 0, 0));
    HintedResult<Color> refused = mix_colors({process, 0.5f}, {b, 0.5f}, space);
    HintedResult<Color> converted = color_to_space(process, space);
    ASSERT_FALSE(refused);
    ASSERT_FALSE(converted);
    EXPECT_EQ(refused.error()[0].view(), converted.error()[0].view());
}

// Takes raw length units; the expectations below show 127 of them becoming 1.0 in the written
// path.
Point at(double x, double y) { return Point{Abs::from_raw(x), Abs::from_raw(y)}; }

// Seven items become five verbs: a move directly followed by another is replaced by it, and a
// repeated close is dropped. The line after the close is kept without a new move in front of it.
TEST(CurveToPath, PointsAndBuilderRules) {
    Curve curve;
    curve.items = {CurveItem::move(at(0, 0)),    CurveItem::move(at(127, 254)),
                   CurveItem::line(at(381, 0)),  CurveItem::cubic(at(127, 0), at(254, 127), at(381, 381)),
                   CurveItem::close(),           CurveItem::close(),
                   CurveItem::line(at(0, 127))};
    pdfw::Path path;
    curve_to_path(curve, path);
    using V = pdfw::Path::Verb;
    EXPECT_EQ(std::vector<V>(path.verbs().begin(), path.verbs().end()),
              (std::vector<V>{V::Move, V::Line, V::Cubic, V::Close, V::Line}));
    const std::span<const pdfw::Point> p = path.points();
    // One point each for the move and the two lines plus three for the cubic make six; a close
    // adds none.
    ASSERT_EQ(p.size(), 6u);
    // The surviving move is the second one, (127, 254), which gives (1, 2); the first would have
    // given (0, 0).
    EXPECT_EQ(p[0].x, 1.0f);
    EXPECT_EQ(p[0].y, 2.0f);
    EXPECT_EQ(p[1].x, 3.0f);
    EXPECT_EQ(p[2].x, 1.0f);  // first control point
    EXPECT_EQ(p[3].y, 1.0f);  // second control point
    EXPECT_EQ(p[4].x, 3.0f);  // end
    EXPECT_EQ(p[4].y, 3.0f);
}

} // namespace
} // namespace glyve
