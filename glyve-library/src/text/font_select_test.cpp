/*
 * Checks variant selection, the distance function and fallback on small books built in memory,
 * with no font files. A helper fills in each font's description, and the expected results are
 * positions in the list given to the book. Cases often place the winner after a plausible loser,
 * so that a wrong comparison order shows up as a different index.
 */
#include "glyve-library/src/text/font_select.hpp"

#include <gtest/gtest.h>

namespace glyve::font_select_test {

// Builds a font description with the same three-character coverage each time; a stretch of 1000 is
// the normal width.
FontInfo info(std::string family, FontStyle style, uint16_t weight, uint16_t stretch = 1000, uint32_t flags = 0,
              std::vector<FontAxis> axes = {}) {
    FontInfo i;
    i.family = std::move(family);
    i.variant = FontVariant{style, FontWeight{weight}, FontStretch{stretch}};
    // The variable flag is derived from the axes because selection reads the flag for its
    // tie-break and the axes for distances; the two must agree.
    i.flags = flags | (axes.empty() ? 0 : kFontVariable);
    i.axes = std::move(axes);
    // Listed in ascending order, as the coverage builder's input has to be sorted.
    const char32_t covered[] = {U'a', U'b', U'\u4e00'};
    i.coverage = font_coverage_from_sorted(covered);
    return i;
}

FontVariant want(FontStyle style, uint16_t weight, uint16_t stretch = 1000) {
    return FontVariant{style, FontWeight{weight}, FontStretch{stretch}};
}

// One row of the table below; `expected` is an index into `fonts`.
struct VariantCase {
    const char* what;
    std::vector<FontInfo> fonts; // all of family "f"
    FontVariant request;
    uint32_t expected;
};

TEST(FontSelect, VariantWithinAFamily) {
    using enum FontStyle;
    const FontAxis wght{font_tag("wght"), 100, 900};
    const FontAxis wide_wght{font_tag("wght"), 50, 1000};
    // Traced for the oblique row: all three styles are 1 away from italic, the stretch distances
    // are 0.25, 0 and 0, and the weights of the last two are 300 and 0 away, so index 2 wins. In
    // the last row 0.25 of stretch loses to a weight distance of 500, since weight is compared
    // later.
    const VariantCase cases[] = {
        {"italic requested: the italic face whatever its weight", {info("f", Normal, 400), info("f", Italic, 900)},
         want(Italic, 400), 1},
        {"only oblique faces: closest stretch, then weight",
         {info("f", Oblique, 400, 750), info("f", Oblique, 700, 1000), info("f", Oblique, 400, 1000)},
         want(Italic, 400), 2},
        {"variable wght 100-900 beats a static 700 on a tie",
         {info("f", Normal, 700), info("f", Normal, 400, 1000, 0, {wght})}, want(Normal, 700), 1},
        {"a wght axis of 50-1000 counts as 100-900: 950 is 50 away from it, 20 from a static 930",
         {info("f", Normal, 400, 1000, 0, {wide_wght}), info("f", Normal, 930)}, want(Normal, 950), 1},
        {"equal distance: the first listed", {info("f", Normal, 300), info("f", Normal, 500)}, want(Normal, 400), 0},
        {"stretch before weight", {info("f", Normal, 400, 750), info("f", Normal, 900, 1000)}, want(Normal, 400), 1},
    };
    for (const VariantCase& c : cases) {
        // Names the row in a failure message, as all rows share one assertion.
        SCOPED_TRACE(c.what);
        const FontBook book = FontBook::from_infos(c.fonts);
        EXPECT_EQ(font_book_select_variant(book, "f", c.request), c.expected);
    }
    EXPECT_EQ(font_book_select_variant(FontBook::from_infos({info("f", Normal, 400)}), "g", want(Normal, 400)),
              std::nullopt);
    // The map's keys are lower case; the lookup is exact.
    EXPECT_EQ(font_book_select_variant(FontBook::from_infos({info("Alpha", Normal, 400)}), "Alpha", want(Normal, 400)),
              std::nullopt);
    EXPECT_EQ(font_book_select_variant(FontBook::from_infos({info("Alpha", Normal, 400)}), "alpha", want(Normal, 400)),
              0u);
}

TEST(FontSelect, StyleDistanceWithAxes) {
    using enum FontStyle;
    const FontAxis ital{font_tag("ital"), 0, 1};
    const FontAxis slnt{font_tag("slnt"), -12, 0};
    EXPECT_EQ(font_variant_distance(info("f", Normal, 400, 1000, 0, {ital}), want(Italic, 400)).style, 0);
    // The upright face alone would be 2 away from oblique; the `ital` axis brings it down to 1.
    EXPECT_EQ(font_variant_distance(info("f", Normal, 400, 1000, 0, {ital}), want(Oblique, 400)).style, 1);
    EXPECT_EQ(font_variant_distance(info("f", Normal, 400, 1000, 0, {slnt}), want(Oblique, 400)).style, 0);
    EXPECT_EQ(font_variant_distance(info("f", Normal, 400, 1000, 0, {slnt}), want(Italic, 400)).style, 1);
    EXPECT_EQ(font_variant_distance(info("f", Italic, 400), want(Normal, 400)).style, 2);
    const FontAxis wdth{font_tag("wdth"), 75, 100};
    // 0.875 lies inside the axis range of 0.75 to 1.0, so the distance is exactly 0.
    EXPECT_EQ(font_variant_distance(info("f", Normal, 400, 1000, 0, {wdth}), want(Normal, 400, 875)).stretch, 0);
    // Beyond the range the nearer end counts: 1.25 is 0.25 from 1.0 and 0.5 from 0.75.
    EXPECT_DOUBLE_EQ(font_variant_distance(info("f", Normal, 400, 1000, 0, {wdth}), want(Normal, 400, 1250)).stretch,
                     0.25);
    // A NaN axis bound reads as the narrowest width, never as NaN.
    const FontAxis nan_wdth{font_tag("wdth"), std::numeric_limits<float>::quiet_NaN(), 100};
    // The request of 0.5 equals the lower bound that NaN turns into, and the lower bound belongs
    // to the range.
    EXPECT_EQ(font_variant_distance(info("f", Normal, 400, 1000, 0, {nan_wdth}), want(Normal, 400, 500)).stretch, 0);
}

TEST(FontSelect, FallbackByCoverageLikenessAndVariant) {
    using enum FontStyle;
    // Covers "z" and nothing else, so it drops out of every lookup for "a" although it is listed
    // first and has the requested weight.
    FontInfo no_a = info("zeta", Normal, 400);
    const char32_t only_z[] = {U'z'};
    no_a.coverage = font_coverage_from_sorted(only_z);
    const FontBook book = FontBook::from_infos({no_a, info("beta", Normal, 700),
                                                info("gamma", Normal, 400)});
    // Leading spaces and U+200B are skipped: "a" decides.
    EXPECT_EQ(font_book_select_fallback(book, nullptr, want(Normal, 400), "  \u200Ba"), 2u);
    // Nothing but skipped characters, or no text at all, gives no font instead of a default one.
    EXPECT_EQ(font_book_select_fallback(book, nullptr, want(Normal, 400), " \t\u200B "), std::nullopt);
    EXPECT_EQ(font_book_select_fallback(book, nullptr, want(Normal, 400), ""), std::nullopt);
    EXPECT_EQ(font_book_select_fallback(book, nullptr, want(Normal, 400), "\u0416"), std::nullopt);
    // Coverage comes before the variant: "beta" has the exact weight of 700 but lacks "z".
    EXPECT_EQ(font_book_select_fallback(book, nullptr, want(Normal, 700), "z"), 0u);

    // A monospace like-font: the monospace face wins over a closer variant.
    const FontBook mono = FontBook::from_infos({info("sans", Normal, 400), info("code", Italic, 900, 1000, kFontMonospace)});
    const FontInfo like = info("mono", Normal, 400, 1000, kFontMonospace);
    EXPECT_EQ(font_book_select_fallback(mono, &like, want(Normal, 400), "a"), 1u);
    // The same book without a like-font: the variant decides, and the upright 400 face is an exact
    // match.
    EXPECT_EQ(font_book_select_fallback(mono, nullptr, want(Normal, 400), "a"), 0u);

    // Both share two leading words with the like-font: the shorter name wins.
    const FontBook words = FontBook::from_infos({info("alpha sans cjk", Normal, 400), info("alpha sans", Normal, 400),
                                                 info("alphabet", Normal, 400)});
    // "alphabet" is the shortest name, but its first word differs, so it shares no words and loses
    // before length is compared. Between the other two, 10 bytes beat 14.
    const FontInfo alpha_mono = info("alpha sans mono", Normal, 400);
    EXPECT_EQ(font_book_select_fallback(words, &alpha_mono, want(Normal, 400), "a"), 1u);
    // Non-ASCII names go through the word rules.
    const FontBook accented = FontBook::from_infos({info("x", Normal, 400), info("caf\u00e9 sans", Normal, 400)});
    const FontInfo cafe = info("caf\u00e9 sans mono", Normal, 400);
    // "x" is shorter and listed first, so the accented name can win only through its shared words.
    EXPECT_EQ(font_book_select_fallback(accented, &cafe, want(Normal, 400), "a"), 1u);
}

} // namespace glyve::font_select_test
