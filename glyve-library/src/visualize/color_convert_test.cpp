/*
 * Checks colour conversion end to end: between process spaces, through spot colours and into
 * colorant spaces, along with lightening, parent-relative paints and the debug and hash form of a
 * colorant. Most tests walk a table of rows and compare every lane of the result with a stored
 * expectation, either exactly or within a tolerance set per row. The round-trip and transfer-curve
 * tests instead sweep many inputs and check the error against a bound. Small helpers build the
 * colorants and target spaces, and each test makes its own, so no state passes between tests and
 * they can run in any order.
 */
#include "glyve-library/src/visualize/color_convert.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "glyve-library/src/foundations/color_debug.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/gradient.hpp"
#include "glyve-library/src/foundations/value.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::color_convert_test {
namespace {

using P = ProcessSpace;

std::string debug(const Value& v) {
    DebugFormatter f(false);
    debug_value(v, f);
    return f.take();
}

// Compares the space tag and then all four raw lanes, so the fourth ink of a CMYK colour is
// checked just like an alpha. Hues are not reduced first: -60 and 300 count as different here,
// which lets the tables pin down how a hue is stored.
void expect_near(const ProcessColor& got, const ProcessColor& want, float tolerance, std::string_view what) {
    EXPECT_EQ(got.space, want.space) << what;
    for (int i = 0; i < 4; ++i) {
        // Zero tolerance means plain float equality, under which 0 and -0 match and a NaN matches
        // nothing.
        if (tolerance == 0.0f) EXPECT_EQ(got.c[i], want.c[i]) << what << " lane " << i;
        else EXPECT_NEAR(got.c[i], want.c[i], tolerance) << what << " lane " << i;
    }
}

TEST(ColorConvert, EdgeCases) {
    struct Row {
        std::string_view what;
        ProcessColor from;
        ColorSpace to;
        ProcessColor want;
        float tolerance; // 0: exact
    };
    // Some of the numbers by hand: magenta has its maximum in red, so its hue is 60 * (0 - 1) / 1
    // = -60, stored as it is and not as 300. Translucent red has linear luminance 0.2126, which
    // encodes to 0.4985, and its alpha of 0.5 is replaced by 1. HSV (200, 1, 1) has lightness 1 *
    // (1 - 1/2) = 0.5. Hue -30 reads as 330, halfway from magenta to red, hence blue 0.5.
    const Row rows[] = {
        {"rgb stays unclamped", ProcessColor::rgb(1.2f, -0.1f, 0.5f), ColorSpace::Srgb,
         ProcessColor::rgb(1.2f, -0.1f, 0.5f), 0},
        {"luma to rgb clamps", ProcessColor::luma(1.2f), ColorSpace::Srgb, ProcessColor::rgb(1, 1, 1), 0},
        {"linear to rgb", ProcessColor::of(P::LinearRgb, 0.5f, 0.5f, 0.5f, 0.5f), ColorSpace::Srgb,
         ProcessColor::rgb(0.7354f, 0.7354f, 0.7354f, 0.5f), 1e-4f},
        {"rgb to linear", ProcessColor::rgb(0.5f, 0.5f, 0.5f), ColorSpace::LinearRgb,
         ProcessColor::of(P::LinearRgb, 0.2140f, 0.2140f, 0.2140f, 1), 1e-4f},
        {"translucent red to luma is opaque", ProcessColor::rgb(1, 0, 0, 0.5f), ColorSpace::D65Gray,
         ProcessColor::luma(0.4985f, 1), 1e-4f},
        {"gray to cmyk", ProcessColor::luma(0.3f), ColorSpace::Cmyk,
         ProcessColor::of(P::Cmyk, 0.525f, 0.476f, 0.469f, 0.63f), 1e-6f},
        {"black to cmyk", ProcessColor::rgb(0, 0, 0), ColorSpace::Cmyk, ProcessColor::of(P::Cmyk, 0, 0, 0, 1), 0},
        {"white to cmyk", ProcessColor::rgb(1, 1, 1), ColorSpace::Cmyk, ProcessColor::of(P::Cmyk, 0, 0, 0, 0), 0},
        {"magenta to hsl", ProcessColor::rgb(1, 0, 1), ColorSpace::Hsl, ProcessColor::of(P::Hsl, -60, 1, 0.5f, 1), 0},
        {"and back", ProcessColor::of(P::Hsl, -60, 1, 0.5f, 1), ColorSpace::Srgb, ProcessColor::rgb(1, 0, 1), 0},
        {"mid-grey to hsv", ProcessColor::rgb(0.5f, 0.5f, 0.5f), ColorSpace::Hsv,
         ProcessColor::of(P::Hsv, 0, 0, 0.5f, 1), 0},
        {"hue 720 is 0", ProcessColor::of(P::Hsl, 720, 1, 0.5f, 1), ColorSpace::Srgb, ProcessColor::rgb(1, 0, 0), 0},
        {"hue -30 is 330", ProcessColor::of(P::Hsl, -30, 1, 0.5f, 1), ColorSpace::Srgb,
         ProcessColor::rgb(1, 0, 0.5f), 1e-6f},
        {"negative chroma is 0", ProcessColor::of(P::Oklch, 0.5f, -0.1f, 30, 1), ColorSpace::Oklab,
         ProcessColor::of(P::Oklab, 0.5f, 0, 0, 1), 0},
        {"achromatic oklab has hue 0", ProcessColor::of(P::Oklab, 0.5f, 0, 0, 1), ColorSpace::Oklch,
         ProcessColor::of(P::Oklch, 0.5f, 0, 0, 1), 0},
        {"hsv to hsl directly", ProcessColor::of(P::Hsv, 200, 1, 1, 0.25f), ColorSpace::Hsl,
         ProcessColor::of(P::Hsl, 200, 1, 0.5f, 0.25f), 0},
        {"hsl to hsv directly", ProcessColor::of(P::Hsl, 200, 1, 0.5f, 1), ColorSpace::Hsv,
         ProcessColor::of(P::Hsv, 200, 1, 1, 1), 0},
        {"linear channels clamp, alpha too", ProcessColor::rgb(1.5f, -1, 0.5f, 2), ColorSpace::LinearRgb,
         ProcessColor::of(P::LinearRgb, 1, 0, 0.2140f, 1), 1e-4f},
        {"same space is not clamped", ProcessColor::of(P::Hsl, 400, 2, -1, 3), ColorSpace::Hsl,
         ProcessColor::of(P::Hsl, 400, 2, -1, 3), 0},
    };
    // Goes through the general entry point, so a row checks the choice of conversion by target as
    // well as its arithmetic.
    for (const Row& r : rows) expect_near(color_to_process_space(r.from, r.to), r.want, r.tolerance, r.what);
}

TEST(ColorConvert, OklabOfThePrimariesAndWhite) {
    struct Row {
        ProcessColor rgb;
        float l, a, b;
    };
    // The reference values have five decimals; the tolerance of 2e-4 used with them leaves room
    // for single-precision matrix and cube root steps.
    const Row rows[] = {
        {ProcessColor::rgb(1, 0, 0), 0.62796f, 0.22486f, 0.12585f},
        {ProcessColor::rgb(0, 1, 0), 0.86644f, -0.23389f, 0.17950f},
        {ProcessColor::rgb(0, 0, 1), 0.45201f, -0.03246f, -0.31153f},
    };
    for (const Row& r : rows) {
        expect_near(color_to_oklab(r.rgb), ProcessColor::of(P::Oklab, r.l, r.a, r.b, 1), 2e-4f, "primary");
    }
    // White tests the scale of the whole chain: lightness must reach 1 while a and b cancel to
    // nearly zero.
    expect_near(color_to_oklab(ProcessColor::rgb(1, 1, 1)), ProcessColor::of(P::Oklab, 1, 0, 0, 1), 1e-4f, "white");
    // A gray has no colour in Oklab, through the gray path's own white.
    expect_near(color_to_oklab(ProcessColor::luma(0.4f, 0.5f)), color_to_oklab(ProcessColor::rgb(0.4f, 0.4f, 0.4f, 0.5f)),
                1e-4f, "gray");
    // The way back: the gray level sits in lane 0, and 0.4 must survive the trip through Oklab.
    EXPECT_NEAR(color_to_luma(color_to_oklab(ProcessColor::luma(0.4f))).c[0], 0.4f, 1e-4f);
}

TEST(ColorConvert, RoundTripsOfRandomRgb) {
    // A fixed seed gives the same number sequence on every run, so a failure can be reproduced.
    std::mt19937 rng(20240501);
    // The shift keeps 24 bits, which a float holds exactly, so the result is a multiple of 2^-24
    // from 0 up to 1 - 2^-24. For example, 0x800000 gives 0.5. Converting all 32 bits could round
    // up and yield 1.
    auto unit = [&] { return static_cast<float>(rng() >> 8) * 0x1p-24f; };
    struct Via {
        ColorSpace space;
        float tolerance;
    };
    const Via vias[] = {{ColorSpace::Hsl, 1e-5f},       {ColorSpace::Hsv, 1e-5f},   {ColorSpace::LinearRgb, 1e-5f},
                        {ColorSpace::Oklab, 2e-4f},     {ColorSpace::Oklch, 2e-4f}};
    // Largest error seen so far for each space, indexed in step with the table above.
    float worst[std::size(vias)] = {};
    for (int n = 0; n < 10000; ++n) {
        const ProcessColor c = ProcessColor::rgb(unit(), unit(), unit());
        for (std::size_t v = 0; v < std::size(vias); ++v) {
            // Out to the space and back to sRGB, so both ends are in the same space and can be
            // compared lane by lane, alpha included. The inputs lie inside 0..1, where clamping
            // has nothing to cut off.
            const ProcessColor back = color_to_process_space(color_to_process_space(c, vias[v].space), ColorSpace::Srgb);
            for (int i = 0; i < 4; ++i) worst[v] = std::max(worst[v], std::fabs(back.c[i] - c.c[i]));
        }
    }
    // Checked once after the sweep, so a failing space reports its largest error a single time and
    // not once per sample.
    for (std::size_t v = 0; v < std::size(vias); ++v) {
        EXPECT_LE(worst[v], vias[v].tolerance) << color_space_info(vias[v].space).constructor;
    }
}

// The transfer curves against the same formulas in double precision: at
// most one unit in the last place apart, across the linear pieces, the
// curved pieces and the largest inputs.
TEST(ColorConvert, TransferCurvesWithinOneUnitInTheLastPlace) {
    // Rounds the double result to float first, then accepts that float or either of its direct
    // neighbours.
    auto within_one_ulp = [](float got, double want) {
        const float w = static_cast<float>(want);
        return got == w || got == std::nextafter(w, INFINITY) || got == std::nextafter(w, -INFINITY);
    };
    // Steps of 1/100000 put samples 0 to 4045 on the linear piece, whose end at 0.04045 is
    // included, and the rest on the curved one.
    for (int i = 0; i <= 100000; ++i) {
        const float x = static_cast<float>(i) / 100000.0f;
        // Only the power is taken in double. The product, the fused multiply-add and the exponent
        // 2.4f stay in float as in the conversion, so the comparison measures the error of the
        // power alone.
        const double want = x <= 0.04045f ? static_cast<double>(x * 0.07739938f)
                                          : std::pow(static_cast<double>(std::fma(x, 0.9478673f, 0.0521327f)),
                                                     static_cast<double>(2.4f));
        const float got = color_to_linear_rgb(ProcessColor::rgb(x, x, x)).c[0];
        // Stops at the first miss; otherwise one wrong constant could print thousands of failures.
        ASSERT_TRUE(within_one_ulp(got, want)) << "decoding " << x << ": " << got << " for " << want;
    }
    // Multiplying by 1.0001 gives about 6900 samples per doubling, so tiny and huge inputs are
    // covered equally densely. Inputs far above 1 reach the curve because a linear RGB source is
    // not clamped on its way to sRGB.
    for (float x = 1e-7f; x < 0x1p22f; x *= 1.0001f) {
        const float power = static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(1.0f / 2.4f)));
        const float want = x <= 0.0031308f ? 12.92f * x : 1.055f * power - 0.055f;
        const float got = color_to_rgba(ProcessColor::of(P::LinearRgb, x, x, x, 1))[0];
        // One unit of the power, as the encoding scales it, and the rounding of the result.
        const float unit = 1.055f * (std::nextafter(power, INFINITY) - power);
        // A bound of one unit of the result would be too tight just above the threshold. There the
        // power is about 0.0905 and the result about 0.0404, whose float spacing is half as large,
        // so a single unit of error in the power already moves the result by about two of its own
        // units.
        ASSERT_LE(std::fabs(got - want), unit + (std::nextafter(want, INFINITY) - want))
            << "encoding " << x;
    }
}

TEST(ColorConvert, LightenOrDarken) {
    struct Row {
        ProcessColor from;
        double factor;
        ProcessColor want;
    };
    // Lightening 0.2 by 0.5 gives 0.2 + 0.8 * 0.5 = 0.6, and darkening it by 0.5 gives 0.2 * 0.5 =
    // 0.1. An ink of 0.2 lightened by 0.5 becomes 0.2 * (1 - 0.5) = 0.1, since less ink is
    // lighter. Full factors reach the end of the range: Oklch lightness 1 with chroma still 0.2,
    // and HSV value 0.
    const Row rows[] = {
        {ProcessColor::rgb(0.2f, 0.4f, 0.6f), 0.5, ProcessColor::rgb(0.6f, 0.7f, 0.8f)},
        {ProcessColor::rgb(0.2f, 0.4f, 0.6f), -0.5, ProcessColor::rgb(0.1f, 0.2f, 0.3f)},
        {ProcessColor::of(P::Cmyk, 0.2f, 0.4f, 0.6f, 0.8f), 0.5, ProcessColor::of(P::Cmyk, 0.1f, 0.2f, 0.3f, 0.4f)},
        {ProcessColor::of(P::Hsl, 30, 0.5f, 0.4f, 0.5f), 0.5, ProcessColor::of(P::Hsl, 30, 0.5f, 0.7f, 0.5f)},
        {ProcessColor::of(P::Oklch, 0.4f, 0.2f, 30, 1), 1, ProcessColor::of(P::Oklch, 1, 0.2f, 30, 1)},
        {ProcessColor::of(P::Hsv, 30, 0.5f, 0.4f, 1), -1, ProcessColor::of(P::Hsv, 30, 0.5f, 0, 1)},
        // A factor that narrows to zero lightens by nothing.
        {ProcessColor::luma(0.5f, 0.5f), -1e-50, ProcessColor::luma(0.5f, 0.5f)},
    };
    for (const Row& r : rows) expect_near(color_lighten_or_darken(r.from, r.factor), r.want, 1e-6f, "lighten");
}

// Each call creates a new object, so two calls with the same arguments give colorants that are
// equal but not identical. The colorant space test relies on this.
IntrusivePtr<SpotColorant> colorant(SpotNameKind kind, std::string_view name, ProcessColor fallback) {
    return make_counted<SpotColorant>(kind, Str(name), fallback);
}

// A null colorant makes the target a process space.
MixingSpace process_space(ColorSpace s) { return MixingSpace{s, nullptr}; }
// With a colorant set, the target is that colorant's space. The Oklab tag merely fills the field,
// and no expected result depends on it.
MixingSpace spot_space(IntrusivePtr<SpotColorant> c) { return MixingSpace{ColorSpace::Oklab, std::move(c)}; }

TEST(ColorToSpace, SpotColoursToProcessSpaces) {
    const ProcessColor red = ProcessColor::rgb(1, 0, 0);
    auto ink = colorant(SpotNameKind::Custom, "ink", red);
    HintedResult<Color> full = color_to_space(Color::spot(ink, Scalar(1.0)), process_space(ColorSpace::Oklab));
    // Asserted before the result is dereferenced, since a failed conversion holds no colour to
    // look at.
    ASSERT_TRUE(full);
    // Tint 1 lightens by 1 - 1 = 0, which leaves the fallback untouched, so the match can be
    // exact.
    expect_near(full->process(), color_to_oklab(red), 0, "full tint");

    HintedResult<Color> none = color_to_space(Color::spot(ink, Scalar(0.0)), process_space(ColorSpace::Srgb));
    ASSERT_TRUE(none);
    expect_near(none->process(), ProcessColor::rgb(1, 1, 1), 0, "no tint");

    // Tint 0.4 lightens by 0.6, which scales the inks by 1 - 0.6 = 0.4: 0.2 becomes 0.08 and 0.8
    // becomes 0.32. The target is CMYK too, so the inks come back without a detour through RGB.
    auto cmyk = colorant(SpotNameKind::All, "", ProcessColor::of(P::Cmyk, 0.2f, 0.4f, 0.6f, 0.8f));
    HintedResult<Color> part = color_to_space(Color::spot(cmyk, Scalar(0.4)), process_space(ColorSpace::Cmyk));
    ASSERT_TRUE(part);
    expect_near(part->process(), ProcessColor::of(P::Cmyk, 0.08f, 0.16f, 0.24f, 0.32f), 1e-6f, "40 % of the inks");
}

TEST(ColorToRgba, SpotColoursByTint) {
    const ProcessColor teal = ProcessColor::rgb(0, 0.5f, 0.5f);
    auto ink = colorant(SpotNameKind::Custom, "teal", teal);
    const auto rgba = [](const ProcessColor& p) { return color_to_rgba(p); };
    EXPECT_EQ(color_to_rgba_tinted(Color(teal)), rgba(teal));
    EXPECT_EQ(color_to_rgba_tinted(Color::spot(ink, Scalar(1.0))), rgba(teal));
    // Half tint is the fallback lightened by 1 - 0.5, an exact float, so the arrays can be
    // compared for equality; teal becomes 0.5, 0.75, 0.75.
    EXPECT_EQ(color_to_rgba_tinted(Color::spot(ink, Scalar(0.5))), rgba(color_lighten_or_darken(teal, 0.5)));
    EXPECT_EQ(color_to_rgba_tinted(Color::spot(ink, Scalar(0.0))), (std::array<float, 4>{1, 1, 1, 1}));
}

TEST(RelativeToParent, SharedBodiesAreClonedUniqueOnesWritten) {
    Gradient shared(GradientKind::Linear, make_counted<GradientBody>());
    // A second holder of the same body, which forces the call below to clone.
    const Gradient other = shared;
    const Gradient parent = gradient_relative_to_parent(shared);
    EXPECT_EQ(parent.body().relative, RelativeTo::Parent);
    // The other holder must not see the change; writing in place would have turned it to Parent as
    // well.
    EXPECT_EQ(other.body().relative, RelativeTo::Auto);
    EXPECT_EQ(parent.kind(), GradientKind::Linear);

    Gradient unique(GradientKind::Radial, make_counted<GradientBody>());
    // The address is taken before the move and compared afterwards, which proves that the body was
    // written in place and not copied.
    const GradientBody* record = &unique.body();
    // The move matters: passing a copy would leave a second holder and lead to a clone.
    const Gradient written = gradient_relative_to_parent(std::move(unique));
    EXPECT_EQ(&written.body(), record);
    EXPECT_EQ(written.body().relative, RelativeTo::Parent);

    Tiling tile(make_counted<TilingBody>());
    // Moving the tiling in does not make it the sole holder while this copy exists, so the body is
    // still cloned and the copy stays Auto.
    const Tiling kept = tile;
    EXPECT_EQ(tiling_relative_to_parent(std::move(tile)).body().relative, RelativeTo::Parent);
    EXPECT_EQ(kept.body().relative, RelativeTo::Auto);
}

TEST(ColorToSpace, ColorantSpaces) {
    auto ink = colorant(SpotNameKind::Custom, "ink", ProcessColor::rgb(1, 0, 0));
    const Color tinted = Color::spot(ink, Scalar(0.3));

    // An equal colorant (another object) keeps the colour, colorant and tint.
    HintedResult<Color> same = color_to_space(tinted, spot_space(colorant(SpotNameKind::Custom, "ink", ProcessColor::rgb(1, 0, 0))));
    ASSERT_TRUE(same);
    // The result keeps the source's colorant object, not the equal one that the target names.
    EXPECT_EQ(same->colorant_ptr(), ink.get());
    EXPECT_EQ(same->tint().get(), 0.3);

    // The expected errors are listed in order: the message first, then its hints.
    struct Row {
        Color color;
        IntrusivePtr<SpotColorant> target;
        std::vector<std::string_view> error;
    };
    // In the first row both colorants are called `ink` and differ just in their fallback, so
    // equality takes in more than the name. In the last row the process colour equals the fallback
    // of the ink, and the conversion is refused all the same.
    const Row rows[] = {
        {tinted,
         colorant(SpotNameKind::Custom, "ink", ProcessColor::rgb(0, 0, 1)),
         {"cannot convert spot color to different spot colorant", "colorant of the color is `ink`",
          "colorant of the color space is `ink`"}},
        {Color::spot(colorant(SpotNameKind::All, "", ProcessColor::luma(0)), Scalar(1.0)),
         colorant(SpotNameKind::None, "", ProcessColor::luma(0)),
         {"cannot convert spot color to different spot colorant", "colorant of the color is `all`",
          "colorant of the color space is `none`"}},
        {Color(ProcessColor::rgb(1, 0, 0)),
         ink,
         {"cannot convert process color to spot colorant space",
          "process color cannot be expressed in spot colorant `ink`",
          "try converting the spot color to the process space instead"}},
    };
    for (const Row& r : rows) {
        HintedResult<Color> got = color_to_space(r.color, spot_space(r.target));
        ASSERT_FALSE(got);
        // The sizes must agree before the loop indexes both lists.
        ASSERT_EQ(got.error().size(), r.error.size());
        for (std::size_t i = 0; i < r.error.size(); ++i) EXPECT_EQ(got.error()[i].view(), r.error[i]);
    }
}

// The two ends of the ink range: no ink at all is pure white, and full ink in all four lanes is
// pure black.
TEST(ColorToHex, CmykThroughTheProfile) {
    EXPECT_EQ(color_to_hex(Color(ProcessColor::of(P::Cmyk, 0, 0, 0, 0))).view(), "#ffffff");
    EXPECT_EQ(color_to_hex(Color(ProcessColor::of(P::Cmyk, 1, 1, 1, 1))).view(), "#000000");
}

// The colorant's optional name: None, Some(All), Some(Custom(..)).
TEST(SpotColorant, DebugAndHashOfTheName) {
    struct Row {
        SpotNameKind kind;
        std::string_view name;
        std::string_view debug_name;
    };
    const Row rows[] = {
        {SpotNameKind::None, "", "None"},
        {SpotNameKind::All, "", "Some(All)"},
        {SpotNameKind::Custom, "ink", "Some(Custom(\"ink\"))"},
    };
    // The hue of 370 is stored as given; the debug text and the hash must both reduce it to 10.
    const ProcessColor fallback = ProcessColor::of(P::Hsl, 370, 0.5f, 0.5f, 1);
    for (const Row& r : rows) {
        auto c = colorant(r.kind, r.name, fallback);
        std::string want("SpotColorant { name: ");
        want += r.debug_name;
        want += ", fallback: Hsl(10.0deg, 0.5, 0.5, 1.0) }";
        EXPECT_EQ(debug(Value(IntrusivePtr<DynObj>(c))), want);

        Sip13Hasher128 got;
        spot_colorant_hash_fields(*c, got);
        // Feeds a second hasher by hand with the sequence the hash must follow: whether there is a
        // name, then the variant number and the text of a custom name, then the space tag and the
        // four lanes. The digest depends on the order and width of the writes, so swapping or
        // resizing one changes it. For no name, the false flag is all that precedes the space.
        Sip13Hasher128 hand;
        hand.write_bool(r.kind != SpotNameKind::None);
        if (r.kind == SpotNameKind::All) hand.write_u64(0);
        if (r.kind == SpotNameKind::Custom) {
            hand.write_u64(1);
            hand.write_str(r.name);
        }
        hand.write_u64(static_cast<uint64_t>(P::Hsl));
        for (float x : {10.0f, 0.5f, 0.5f, 1.0f}) hand.write_f32(x); // the hue reduced
        EXPECT_EQ(got.finish128(), hand.finish128()) << r.debug_name;
    }
}

} // namespace
} // namespace glyve::color_convert_test
