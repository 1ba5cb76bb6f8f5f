/*
 * Tests hex output of colours, sharing of spot colorants, values that wrap directions and
 * locations, and the angles that directions give to gradients. The hex cases run from a table of
 * colours and expected strings. The sharing test watches the colorant's reference count, and the
 * dynamic value test checks representation, equality and downcasts together.
 */
#include "glyve-library/src/foundations/color.hpp"

#include <gtest/gtest.h>

#include <numbers>

#include "glyve-library/src/foundations/dir.hpp"
#include "glyve-library/src/foundations/gradient.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/foundations/value.hpp"

namespace glyve {
namespace {

TEST(ColorToHex, ChannelsAndAlpha) {
    struct Row {
        ProcessColor color;
        std::string_view hex;
    };
    // Each channel is scaled by 255 and rounded: 0.521569 gives about 133, which is 85 in hex, and
    // 0.6666666 gives just under 170, which is aa. Full alpha adds no digits, while 0.5 adds a
    // fourth pair.
    const Row rows[] = {
        {ProcessColor::rgb(1, 0.521569f, 0.105882f), "#ff851b"},          // opaque orange
        {ProcessColor::rgb(1, 0.521569f, 0.105882f, 0.5f), "#ff851b80"},  // 127.5 rounds to even 128
        {ProcessColor::rgb(0.5f / 255, 1.5f / 255, 2.5f / 255), "#000202"}, // ties to even
        {ProcessColor::rgb(-1, 2, 0), "#00ff00"},                          // clamped
        {ProcessColor::luma(0.6666666f), "#aaaaaa"},
        {ProcessColor::of(ProcessSpace::LinearRgb, 1, 0, 0, 1), "#ff0000"},
        {ProcessColor::of(ProcessSpace::Hsl, 120, 1, 0.5f, 1), "#00ff00"},
        {ProcessColor::of(ProcessSpace::Hsv, 240, 1, 1, 1), "#0000ff"},
        {ProcessColor::of(ProcessSpace::Hsl, 480, 1, 0.5f, 1), "#00ff00"}, // hue reduced
        {ProcessColor::of(ProcessSpace::Oklab, 1, 0, 0, 1), "#ffffff"},
    };
    for (const Row& r : rows) EXPECT_EQ(color_to_hex(Color(r.color)).view(), r.hex);
}

TEST(ColorToHex, SpotColourUsesItsTintedFallback) {
    auto ink = make_counted<SpotColorant>(SpotNameKind::Custom, Str("ink"), ProcessColor::rgb(1, 0, 0));
    // The tint runs from the full fallback at 1.0 to white at 0.0.
    EXPECT_EQ(color_to_hex(Color::spot(ink, Scalar(1.0))).view(), "#ff0000");
    EXPECT_EQ(color_to_hex(Color::spot(ink, Scalar(0.0))).view(), "#ffffff");
}

TEST(Color, SpotSharesItsColorant) {
    auto ink = make_counted<SpotColorant>(SpotNameKind::All, Str(), ProcessColor::luma(0));
    const Value a(Color::spot(ink, Scalar(0.4)));
    EXPECT_TRUE(a.owns_counted());
    const Value b = a;
    EXPECT_EQ(a.color().colorant_ptr(), b.color().colorant_ptr());
    // One reference each for ink, a and b. Copying the value adds a reference to the same colorant
    // instead of cloning it.
    EXPECT_EQ(ink->count_for_testing(), 3);
    EXPECT_EQ(a.color().tint().get(), 0.4);
    // A process colour is stored without any counted object, so there is nothing to share.
    EXPECT_FALSE(Value(Color(ProcessColor::rgb(0, 0, 0))).owns_counted());
}

TEST(DynamicValues, DirectionsAndLocations) {
    const std::pair<Dir, std::string_view> dirs[] = {
        {Dir::Ltr, "ltr"}, {Dir::Rtl, "rtl"}, {Dir::Ttb, "ttb"}, {Dir::Btt, "btt"}};
    for (const auto& [d, text] : dirs) {
        const Value v = dir_value(d);
        EXPECT_EQ(v.dynamic().repr().view(), text);
        EXPECT_EQ(value_type(v).short_name, "direction");
        EXPECT_TRUE(v.dynamic().eq(dir_value(d)));
    }
    EXPECT_FALSE(dir_value(Dir::Ltr).dynamic().eq(dir_value(Dir::Rtl)));

    const Value loc = location_value(Location{1, 2});
    // The representation leaves the numbers out, so equality has to be checked separately with
    // locations that differ in one part.
    EXPECT_EQ(loc.dynamic().repr().view(), "location(..)");
    EXPECT_TRUE(loc.dynamic().eq(location_value(Location{1, 2})));
    EXPECT_FALSE(loc.dynamic().eq(location_value(Location{1, 3})));
    // Comparing two different dynamic types gives false, not an error.
    EXPECT_FALSE(loc.dynamic().eq(dir_value(Dir::Ltr)));
    EXPECT_NE(dyn_cast<LocationObj>(loc), nullptr);
    EXPECT_EQ(dyn_cast<DirObj>(loc), nullptr);
    // The downcast also has to cope with a value that is not dynamic at all, and gives null for
    // it.
    EXPECT_EQ(dyn_cast<DirObj>(Value::integer(1)), nullptr);
}

TEST(Gradient, DirectionAngles) {
    EXPECT_EQ(gradient_dir_angle(Dir::Ltr).to_rad(), 0.0);
    // Compared exactly, without a tolerance, so the angles must be the same doubles as these
    // expressions. The sequence is ltr, ttb, rtl, btt in quarter turns from 0.
    EXPECT_EQ(gradient_dir_angle(Dir::Ttb).to_rad(), std::numbers::pi / 2);
    EXPECT_EQ(gradient_dir_angle(Dir::Rtl).to_rad(), std::numbers::pi);
    EXPECT_EQ(gradient_dir_angle(Dir::Btt).to_rad(), 3 * std::numbers::pi / 2);
}

} // namespace
} // namespace glyve
