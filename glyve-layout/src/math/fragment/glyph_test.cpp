/*
 * Checks fragment creation, metrics, centring and the raw font records against stored expectations
 * for the same font files. Expected values are in font units and are scaled to a 10pt size, or to
 * em for advances of single glyphs. Creation goes through a process-wide cache, so a test that
 * swaps the shaper must also switch the cache off and restore both.
 */
#include "glyve-layout/src/math/fragment/glyph.hpp"

#include <gtest/gtest.h>

#include "glyve-layout/src/math/testing/math_fonts.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/text/font_math.hpp"

namespace glyve::glyph_test {

using testing::expect_glyph;
using testing::font_family;
using testing::MathHost;
using testing::TextChain;
using testing::kTol;
using testing::pt;



std::vector<FontFamily> math_only() { return testing::math_families(); }

// Metrics from the table: the italics correction widens every glyph but an
// extended shape; both attachments use the width before the widening; a
// glyph without outline has height and baseline 0.
TEST(GlyphFragment, MetricsFollowTheMathTable) {
    MathHost host;
    TextChain styles(math_only(), 10);
    const double u = testing::math_expect().at("NewCMMath-Regular").at("upem").get<double>();
    for (const auto& [c, code] : std::vector<std::pair<char32_t, const char*>>{
             {U'f', "U+0066"}, {U'\u2211', "U+2211"}, {U' ', "U+0020"}}) {
        SCOPED_TRACE(code);
        const auto& e = expect_glyph("NewCMMath-Regular", code);
        const std::optional<GlyphFragment> f = glyph_fragment_from_char(host.engine, styles.chain, c, Span::detached());
        ASSERT_TRUE(f);
        ASSERT_EQ(f->item.glyphs.size(), 1u);
        EXPECT_EQ(f->item.glyphs[0].id, e.at("id").get<int>());
        const double s = 10;
        // An advance of 500 units at 1000 per em gives 5pt at size 10.
        const double adv = e.at("advance").get<double>() / u * s;
        const double ital = e.at("italics").get<double>() / u * s;
        const bool extended = e.at("extended").get<bool>();
        EXPECT_EQ(f->extended_shape, extended);
        EXPECT_NEAR(pt(f->size.width), extended ? adv : adv + ital, kTol);
        EXPECT_NEAR(pt(f->italics_correction), ital, kTol);
        // Without a listed attachment the top one falls back to the middle of advance plus
        // correction, the bottom one to the middle of advance minus correction. With advance 5 and
        // correction 1 these are 3 and 2. An extended shape follows the same formulas, although
        // its width leaves the correction out.
        const double top = e.at("top_accent").is_null() ? (adv + ital) / 2 : e.at("top_accent").get<double>() / u * s;
        EXPECT_NEAR(pt(f->accent_attach.top), top, kTol);
        EXPECT_NEAR(pt(f->accent_attach.bottom), (adv - ital) / 2, kTol);
        const auto& box = e.at("box");
        // Entries 1 and 3 of the box are its lower and upper edges. The baseline is measured from
        // the top and so equals the upper edge; a box from -2 to 7 gives height 9 and baseline 7.
        const double ymax = box.is_null() ? 0 : box[3].get<double>() / u * s;
        const double ymin = box.is_null() ? 0 : box[1].get<double>() / u * s;
        ASSERT_TRUE(f->baseline);
        EXPECT_NEAR(pt(*f->baseline), ymax, kTol);
        EXPECT_NEAR(pt(f->size.height), ymax - ymin, kTol);
        EXPECT_EQ(f->math_size, MathSize::Text);
    }
}

// Text no family covers: one notdef glyph per character, in the first font
// tried; a family whose coverage does not match is passed over and does
// not count as tried.
TEST(GlyphFragment, UncoveredTextEndsInNotdefsOfTheFirstTriedFont) {
    MathHost host;
    const Regex digits = *Regex::compile("[0-9]");
    const Font& math = testing::font_from_file(testing::kNewCMMath);
    struct Case {
        const char* name;
        std::vector<FontFamily> families;
        std::string text;
        std::size_t glyphs;
        bool notdef;
    };
    // The restricted family comes first in the last two cases, so the font check below fails if it
    // is tried at all, either for the glyph or for the notdefs.
    const std::vector<Case> cases = {
        {"missing everywhere", math_only(), "\U0010FFFF", 1, true},
        {"two missing", math_only(), "\U0010FFFF\U0010FFFF", 2, true},
        {"restricted family not tried", {font_family("newcomputermodern10", Covers(digits)), font_family("new computer modern math")},
         "\U0010FFFF", 1, true},
        {"restricted family passes the text on", {font_family("newcomputermodern10", Covers(digits)), font_family("new computer modern math")},
         "x", 1, false},
    };
    // Glyph advances are in em, hence no factor for the text size here.
    const double notdef = testing::math_expect().at("NewCMMath-Regular").at("notdef_advance").get<double>() / 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextChain styles(c.families, 10);
        const std::optional<GlyphFragment> f =
            glyph_fragment_new(host.engine, styles.chain, {}, c.text, MathClass::Normal, MathSize::Text);
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->item.font == math);
        ASSERT_EQ(f->item.glyphs.size(), c.glyphs);
        if (c.notdef) {
            for (const Glyph& g : f->item.glyphs) {
                EXPECT_EQ(g.id, 0);
                EXPECT_NEAR(g.x_advance.get(), notdef, 1e-9);
                // Each glyph covers the whole text, not its own character: U+10FFFF takes four
                // bytes, so in the case with two of them both glyphs end at 8.
                EXPECT_EQ(g.range_end, c.text.size());
            }
        } else {
            EXPECT_NE(f->item.glyphs[0].id, 0);
        }
    }
}

TEST(GlyphFragment, CharacterWithoutMathClassIsNormalAtTextSize) {
    MathHost host;
    TextChain styles(math_only(), 10);
    // Guards the premise: if this character had a class, the Normal below would not show the
    // default.
    ASSERT_FALSE(math_class(U'\u4E00'));
    const std::optional<GlyphFragment> f = glyph_fragment_from_char(host.engine, styles.chain, U'\u4E00', Span::detached());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->math_class, MathClass::Normal);
    EXPECT_EQ(f->math_size, MathSize::Text);
    // The character is an equals sign. Its Relation class shows that Normal above is not simply
    // what every character gets.
    const std::optional<GlyphFragment> plus = glyph_fragment_from_char(host.engine, styles.chain, U'=', Span::detached());
    ASSERT_TRUE(plus);
    EXPECT_EQ(plus->math_class, MathClass::Relation);
}

std::vector<Glyph> no_glyphs(const Font&, std::string_view, std::span<const FeatureSetting>,
                             std::optional<std::string_view>) {
    return {};
}

// A shaping that yields no glyph leaves nothing to measure: no fragment.
TEST(GlyphFragment, ShapingWithoutGlyphGivesNone) {
    MathHost host;
    TextChain styles(math_only(), 10);
    // The shaper is not part of the cache key. With the cache on, an "x" made earlier could be
    // returned in place of the stub's result, and the empty result could be kept for later
    // callers.
    memo::set_enabled(false);
    set_math_shaper_for_testing(&no_glyphs);
    const std::optional<GlyphFragment> f =
        glyph_fragment_new(host.engine, styles.chain, {}, "x", MathClass::Normal, MathSize::Text);
    // Both settings are global, so they are restored before the expectation.
    set_math_shaper_for_testing(nullptr);
    memo::set_enabled(true);
    EXPECT_FALSE(f);
}

// A hit gives a copy: changing one fragment leaves the next one as made.
TEST(GlyphFragment, CacheHitsAreCopies) {
    MathHost host;
    TextChain styles(math_only(), 10);
    std::optional<GlyphFragment> first = glyph_fragment_new(host.engine, styles.chain, {}, "(", MathClass::Opening,
                                                            MathSize::Text);
    ASSERT_TRUE(first);
    // Id and size are saved first, because the changes below are made to `first` itself.
    const uint16_t id = first->item.glyphs[0].id;
    const Size size = first->size;
    // The glyph list is changed as well as a plain field: a list still shared with the cached
    // fragment would show up as id 0 in `second`.
    first->item.glyphs.mut_at(0).id = 0;
    first->size = Size{};
    // The arguments must equal those of the first call, or the key would differ and the test would
    // prove nothing about hits.
    const std::optional<GlyphFragment> second =
        glyph_fragment_new(host.engine, styles.chain, {}, "(", MathClass::Opening, MathSize::Text);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->item.glyphs[0].id, id);
    EXPECT_EQ(second->size, size);
}

TEST(GlyphFragment, CenteringOnTheAxisIsIdempotent) {
    MathHost host;
    TextChain styles(math_only(), 10);
    std::optional<GlyphFragment> f = glyph_fragment_from_char(host.engine, styles.chain, U'(', Span::detached());
    ASSERT_TRUE(f);
    const double axis = testing::math_expect().at("NewCMMath-Regular").at("axis_height").get<double>() / 1000 * 10;
    // Taken before the call, since centring replaces the baseline from which the ascent is read.
    const double ascent = pt(f->ascent());
    center_on_axis(*f);
    const double h = pt(f->size.height);
    EXPECT_NEAR(pt(*f->baseline), (h + 2 * axis) / 2, kTol);
    // `align` is the old ascent minus the new one. With ascent 8, height 10 and axis 2.5 the new
    // ascent is 7.5 and the glyph has moved by 0.5.
    EXPECT_NEAR(pt(f->align), ascent - (h + 2 * axis) / 2, kTol);
    const GlyphFragment once = *f;
    // The second pass finds nothing to move but must keep the recorded `align`. Overwriting it
    // with the latest move would turn the 0.5 of that example into 0.
    center_on_axis(*f);
    EXPECT_NEAR(pt(*f->baseline), pt(*once.baseline), 1e-9);
    EXPECT_NEAR(pt(f->align), pt(once.align), 1e-9);
}

TEST(GlyphFragment, MathFontOfFamily) {
    MathHost host;
    // This pattern matches practically any character, yet the family is refused below: having a
    // coverage restriction is what counts, not whether it would match.
    const Regex any = *Regex::compile(".");
    const FontVariations none;
    EXPECT_TRUE(math_font_of_family(host.engine, font_family("new computer modern math"), FontVariant{}, none, Abs::pt(10)));
    EXPECT_FALSE(math_font_of_family(host.engine, font_family("new computer modern math", Covers(any)), FontVariant{},
                                     none, Abs::pt(10)));
    EXPECT_FALSE(math_font_of_family(host.engine, font_family("no such family"), FontVariant{}, none, Abs::pt(10)));
}

// The raw checks behind HarfBuzz's answers: a listed top accent, an
// absent one, the dotless feature, a construction.
TEST(FontMath, RecordsOfTheStoredFonts) {
    // One font with a math table and one text font, so that the feature check is seen to answer
    // both ways.
    const Font& math = testing::font_from_file(testing::kNewCMMath);
    const Font& text = testing::font_from_file(testing::kNewCM10);
    const auto& f = expect_glyph("NewCMMath-Regular", "U+0066");
    const auto& paren = expect_glyph("NewCMMath-Regular", "U+0028");
    const MathGlyphInfo* info = font_math_glyph_info(math, f.at("id").get<uint16_t>());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->italics_correction, f.at("italics").get<int>());
    EXPECT_EQ(info->top_accent, f.at("top_accent").get<int>());
    const MathGlyphInfo* paren_info = font_math_glyph_info(math, paren.at("id").get<uint16_t>());
    ASSERT_TRUE(paren_info);
    // An absent attachment must stay distinct from one at 0, because only the absent one leads to
    // the computed middle.
    EXPECT_FALSE(paren_info->top_accent);
    EXPECT_TRUE(font_gsub_has_feature(math, font_tag("dtls")));
    EXPECT_FALSE(font_gsub_has_feature(text, font_tag("dtls")));
    EXPECT_EQ(font_min_connector_overlap(math), testing::math_expect().at("NewCMMath-Regular").at("min_overlap").get<int>());
    const GlyphConstruction* c = font_glyph_construction(math, paren.at("id").get<uint16_t>(), MathAxis::Vertical);
    ASSERT_TRUE(c);
    const auto& variants = paren.at("vertical").at("variants");
    // A fatal check, as the loop indexes both lists by the same counter.
    ASSERT_EQ(c->variants.size(), variants.size());
    for (std::size_t i = 0; i < variants.size(); ++i) {
        // Each record is a glyph id followed by its advance in font units, and the order of the
        // variants has to match too.
        EXPECT_EQ(c->variants[i].glyph, variants[i][0].get<int>());
        EXPECT_EQ(c->variants[i].advance, variants[i][1].get<int>());
    }
    ASSERT_TRUE(c->assembly);
    EXPECT_EQ(c->assembly->parts.size(), paren.at("vertical").at("parts").size());
    // The parenthesis has a construction on the vertical axis only; the other axis gives null, not
    // an empty construction.
    EXPECT_FALSE(font_glyph_construction(math, paren.at("id").get<uint16_t>(), MathAxis::Horizontal));
}

} // namespace glyve::glyph_test
