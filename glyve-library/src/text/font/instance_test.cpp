/*
 * Checks font instancing from the outside: which coordinates a variant, explicit settings and a
 * text size lead to, when two requests share a record, and how metrics and advances follow the
 * weight axis. A typical test loads a font from disk, asks `font_instance_for` for an instance and
 * reads it back through `coord`, `record()` or `metrics()`. The helpers build the inputs, so that
 * a case states just what differs from a regular, upright request. Tests that depend on the memo
 * caches skip themselves when memoisation is off.
 */
#include "glyve-library/src/text/font/instance.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/text/font/variations.hpp"

namespace glyve::instance_test {

Font load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this a variable; without them the line
    // would declare a function.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto font = font_load(Bytes::from_vector(std::move(bytes)), 0);
    EXPECT_TRUE(font.is_ok()) << path;
    return std::move(font).value();
}
Font fixture(std::string_view name) { return load(std::string(GLYVE_TEST_FONTS) + "/" + std::string(name)); }
Font stored(std::string_view name) { return load(std::string(GLYVE_STORED_FONTS) + "/" + std::string(name)); }

// `tag` must have at least four characters, since the first four are read. An empty result means
// that the axis was not set, which differs from a coordinate of 0.
std::optional<float> coord(const Font& f, std::string_view tag) {
    const uint32_t want = FontTag{{tag[0], tag[1], tag[2], tag[3]}}.be();
    for (const VariationCoord& c : f.coords())
        if (c.tag == want) return c.value;
    return std::nullopt;
}

FontVariant variant(FontStyle style = FontStyle::Normal, uint16_t weight = 400, uint16_t stretch = 1000) {
    return FontVariant{style, FontWeight{weight}, FontStretch{stretch}};
}

FontVariations explicit_wght(float v) {
    FontVariations out;
    out.items.push_back(FontVariation{FontTag{{'w', 'g', 'h', 't'}}, v});
    return out;
}

// One request and the single coordinate to inspect in its result. Other coordinates go unchecked,
// so the rule that italic sets `ital` but not `slnt` takes two rows.
struct CoordCase {
    const char* name;
    std::string_view file;
    FontVariant variant;
    FontVariations variations;
    double size_pt;
    const char* tag;
    std::optional<float> expected; // none: no coordinate of that tag
};

// The rows pin down the clamping: weight 900 on an axis that ends at 700 gives 700, and a 4pt text
// gives optical size 8, while an explicit 1200 passes through as it is. An oblique request takes
// the end of the slant range that lies away from zero, -12 in one font and 10 in the other.
TEST(FontInstance, AutomaticAndExplicitCoordinates) {
    const CoordCase cases[] = {
        {"italic takes ital", "VarAll.ttf", variant(FontStyle::Italic), {}, 11, "ital", 1.0f},
        {"italic leaves slnt", "VarAll.ttf", variant(FontStyle::Italic), {}, 11, "slnt", std::nullopt},
        {"oblique takes slnt minimum", "VarAll.ttf", variant(FontStyle::Oblique), {}, 11, "slnt", -12.0f},
        {"oblique leaves ital", "VarAll.ttf", variant(FontStyle::Oblique), {}, 11, "ital", std::nullopt},
        {"positive slant takes maximum", "VarSlntPositive.ttf", variant(FontStyle::Oblique), {}, 11, "slnt", 10.0f},
        {"zero slant range sets none", "VarSlntZero.ttf", variant(FontStyle::Oblique), {}, 11, "slnt", std::nullopt},
        {"condensed stretch", "VarAll.ttf", variant(FontStyle::Normal, 400, 750), {}, 11, "wdth", 75.0f},
        {"weight clamped", "VarWght700.ttf", variant(FontStyle::Normal, 900), {}, 11, "wght", 700.0f},
        {"optical size in points", "VarAll.ttf", variant(), {}, 11, "opsz", 11.0f},
        {"optical size clamped", "VarAll.ttf", variant(), {}, 4, "opsz", 8.0f},
        {"explicit beats bold", "VarAll.ttf", variant(FontStyle::Normal, 700), explicit_wght(650), 11, "wght", 650.0f},
        {"explicit is not clamped", "VarAll.ttf", variant(), explicit_wght(1200), 11, "wght", 1200.0f},
    };
    for (const CoordCase& c : cases) {
        const Font host = fixture(c.file);
        const Font inst = font_instance_for(host, c.variant, c.variations, Abs::pt(c.size_pt));
        EXPECT_EQ(coord(inst, c.tag), c.expected) << c.name;
    }
}

TEST(FontInstance, CoordinatesAreSortedWithTheLastOfATagKept) {
    const Font host = fixture("VarAll.ttf");
    FontVariations v = explicit_wght(300);
    v.items.push_back(FontVariation{FontTag{{'w', 'g', 'h', 't'}}, 500});
    const VariationCoords coords = font_instance_coords(host.info().axes, variant(), v, Abs::pt(11));
    // No `ital` or `slnt`, as the request is upright. Tags sort as text, so `wdth` comes before
    // `wght`. The explicit 300 and then 500 both follow the variant's 400, and the last wins.
    ASSERT_EQ(coords.size(), 3u); // opsz, wdth, wght
    EXPECT_EQ(coords[0].tag, font_tag("opsz"));
    EXPECT_EQ(coords[1].tag, font_tag("wdth"));
    EXPECT_EQ(coords[2].tag, font_tag("wght"));
    EXPECT_EQ(coords[2].value, 500.0f);
}

TEST(FontVariationHelpers, RegisteredAxesAndTheVariationsHash) {
    const FontAxis axes[] = {{font_tag("wght"), 100, 900}, {font_tag("XOPQ"), 0, 1}, {font_tag("wght"), 200, 300}};
    const RegisteredAxes found = variation_axes_find(axes);
    ASSERT_NE(found.wght, nullptr);
    EXPECT_EQ(found.wght->min, 200); // the later record of a tag
    EXPECT_EQ(found.ital, nullptr);
    auto hash = [](const FontVariations& v) {
        Sip13Hasher128 h;
        font_variations_hash(v, h);
        return h.finish128();
    };
    // Each pair differs in one respect: the value, an empty list against a setting of 0, the
    // number of settings, and the tag under an equal value of 400.
    EXPECT_NE(hash(explicit_wght(1)), hash(explicit_wght(2)));
    EXPECT_NE(hash({}), hash(explicit_wght(0)));
    FontVariations both = explicit_wght(400);
    both.items.push_back(FontVariation{FontTag{{'w', 'd', 't', 'h'}}, 100});
    FontVariations wdth;
    wdth.items.push_back(FontVariation{FontTag{{'w', 'd', 't', 'h'}}, 400});
    EXPECT_NE(hash(explicit_wght(400)), hash(both));
    EXPECT_NE(hash(explicit_wght(400)), hash(wdth));
}

// Sizes 100 and 200 are different requests, but both clamp to the axis maximum of 72 and so reach
// the same coordinates. Equal record pointers show that the cache keyed by coordinates joined
// them.
TEST(FontInstance, EqualCoordinatesShareOneInstance) {
    if (!memo::enabled()) GTEST_SKIP() << "memoisation is off";
    const Font host = fixture("VarAll.ttf");
    const Font a = font_instance_for(host, variant(), {}, Abs::pt(100));
    const Font b = font_instance_for(host, variant(), {}, Abs::pt(200));
    EXPECT_EQ(a.record(), b.record());
    EXPECT_EQ(coord(a, "opsz"), 72.0f);
    EXPECT_FALSE(a == host);
    EXPECT_EQ(&a.info(), &host.info()); // shared with the base
}

TEST(FontInstance, StaticFontWithoutVariationsIsTheHostFont) {
    const Font host = stored("LibertinusSerif-Regular.otf");
    const Font inst = font_instance_for(host, variant(FontStyle::Italic, 700), {}, Abs::pt(11));
    EXPECT_EQ(inst.record(), host.record());
    EXPECT_TRUE(inst.coords().empty());
}

// Weights 100 and 900 move the x-height to 0.4 and 0.6 em. The host, read after both instances
// exist, still gives 0.5: setting coordinates on an instance must leave the base's face alone.
TEST(FontInstance, MetricsAndAdvancesFollowTheCoordinates) {
    const Font host = fixture("VarAll.ttf");
    const Font light = font_instance_for(host, variant(FontStyle::Normal, 100), {}, Abs::pt(12));
    const Font black = font_instance_for(host, variant(FontStyle::Normal, 900), {}, Abs::pt(12));
    EXPECT_NEAR(light.metrics().x_height, 0.4, 1e-3);
    EXPECT_NEAR(black.metrics().x_height, 0.6, 1e-3);
    EXPECT_NEAR(host.metrics().x_height, 0.5, 1e-3);
    const uint32_t x = *host.glyph(U'x');
    EXPECT_EQ(light.glyph_advance_units(x), 400);
    EXPECT_EQ(black.glyph_advance_units(x), 600);
    EXPECT_EQ(host.glyph_advance_units(x), 500);
    EXPECT_NEAR(black.metrics().overline_position, black.metrics().cap_height + 0.1, 1e-9);
}

TEST(FontInstance, ScriptMetricsNeedOs2AndLinesTakeDefaults) {
    const Font bare = fixture("StaticNoOs2.ttf");
    EXPECT_FALSE(bare.metrics().subscript.has_value());
    EXPECT_FALSE(bare.metrics().superscript.has_value());
    EXPECT_EQ(bare.metrics().strikethrough_position, 0.25);
    EXPECT_EQ(bare.metrics().strikethrough_thickness, 0.06);
    EXPECT_EQ(bare.metrics().x_height, bare.metrics().ascender); // none without OS/2

    const Font serif = stored("LibertinusSerif-Regular.otf");
    ASSERT_TRUE(serif.metrics().subscript.has_value());
    ASSERT_TRUE(serif.metrics().superscript.has_value());
    // Positive is up: a subscript sits below the baseline.
    EXPECT_LT(serif.metrics().subscript->vertical_offset, 0);
    EXPECT_GT(serif.metrics().superscript->vertical_offset, 0);
}

TEST(FontInstance, CachesAreBoundedAndEvictionKeepsInstancesInUse) {
    if (!memo::enabled()) GTEST_SKIP() << "memoisation is off";
    const Font host = fixture("VarAll.ttf");
    const Font kept = font_instance_for(host, variant(), {}, Abs::pt(30));
    // Sizes run from 8 to just under 68, inside the optical size axis, so nothing clamps and the
    // requests keep reaching new coordinates.
    for (int i = 0; i < 10'000; ++i) (void)font_instance_for(host, variant(), {}, Abs::pt(8 + i * 0.006));
    // Enough compiles end here for both caches to drop their entries; the zero counts below rely
    // on no lookup in between.
    for (int i = 0; i < 6; ++i) memo::end_compile();
    for (const memo::CacheStats& c : memo::cache_stats()) {
        if (c.name == "font_instance_for" || c.name == "font_instance") {
            EXPECT_EQ(c.stats.entries, 0u) << c.name;
        }
    }
    // `kept` still holds its record after the cache entry has gone, so its coordinates and metrics
    // stay readable.
    EXPECT_EQ(coord(kept, "opsz"), 30.0f);
    EXPECT_GT(kept.metrics().ascender, 0);
}

} // namespace glyve::instance_test
