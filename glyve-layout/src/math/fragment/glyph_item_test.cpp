/*
 * Runs glyph items through `stretch_glyph_memoized` with real font files and compares the appended
 * fragment with recorded font data or with a fragment built by hand. `ItemRun` keeps host, styles
 * and context together for one font, and its `lay` sets one payload. The retry ladder is tested
 * apart from fonts, with a maker that only records which feature pairs it was asked for.
 */
#include "glyve-layout/src/math/fragment/glyph_item.hpp"

#include <gtest/gtest.h>

#include "glyve-layout/src/math/testing/math_fonts.hpp"

namespace glyve::glyph_item_test {
namespace {

using testing::expect_glyph;
using testing::kTol;
using testing::MathHost;
using testing::pt;
using testing::TextChain;

// Members are initialised in declaration order, and `ctx` is built from `host.engine`, so `host`
// must stay first. `family` steers the shaping while `path` gives the context's current font,
// which is asked for "dtls"; both should name the same font.
struct ItemRun {
    MathHost host;
    TextChain styles;
    MathContext ctx;
    explicit ItemRun(const char* family, const std::string& path)
        : styles({testing::font_family(family)}, 10),
          ctx{host.engine, LayoutRegion{}, {testing::font_from_file(path)}, {}} {}

    // Gives null unless exactly one fragment was appended and it is a glyph. The pointer leads
    // into `ctx.fragments`, so use it before the next call, which may move the fragments.
    const GlyphFragment* lay(GlyphPayload glyph, uint8_t item_class = kMathClassNone) {
        // The item's own payload stays empty: the function takes the glyph as a separate argument
        // and reads only the header of the item.
        MathComponent item{MathHeader{}, MathPayload(GlyphPayload{}), styles.chain};
        item.header.math_class = item_class;
        const std::size_t before = ctx.fragments.size();
        stretch_glyph_memoized(ctx, glyph, styles.chain, item);
        if (ctx.fragments.size() != before + 1) return nullptr;
        return std::get_if<GlyphFragment>(&ctx.fragments.back());
    }
};

GlyphPayload payload(const char* text, MathClass cls = MathClass::Normal) {
    GlyphPayload p;
    p.text = Str(text);
    p.math_class = cls;
    return p;
}

// A dotless i is set as the styled i with "dtls" on where the math font has
// the feature, as itself where it has not.
TEST(GlyphItem, DotlessForms) {
    {
        ItemRun run("new computer modern math", testing::kNewCMMath);
        const GlyphFragment* g = run.lay(payload("\u0131"));
        ASSERT_TRUE(g);
        // The expected id is the "dtls" form of U+1D456, the italic i, because the text is
        // rewritten before shaping.
        EXPECT_EQ(g->item.glyphs[0].id, expect_glyph("NewCMMath-Regular", "U+1D456").at("dtls").get<int>());
        EXPECT_EQ(g->item.text.view(), "\U0001D456");
    }
    {
        ItemRun run("newcomputermodern10", testing::kNewCM10);
        const GlyphFragment* g = run.lay(payload("\u0131"));
        ASSERT_TRUE(g);
        EXPECT_EQ(g->item.glyphs[0].id, expect_glyph("NewCM10-Regular", "U+0131").at("id").get<int>());
    }
}

TEST(GlyphItem, CentringAndClass) {
    ItemRun run("new computer modern math", testing::kNewCMMath);
    // Font units at 1000 per em and a size of 10pt: dividing by 1000 and multiplying by 10 is
    // dividing by 100.
    const double axis = testing::math_expect().at("NewCMMath-Regular").at("axis_height").get<double>() / 100;

    // A large operator is centred without any request; the item's lack of a
    // class makes it Normal.
    const GlyphFragment* sum = run.lay(payload("\u2211", MathClass::Large));
    ASSERT_TRUE(sum);
    // The centre lies on the axis when baseline - height / 2 = axis. With height 14 and axis 2.5
    // the baseline is (14 + 5) / 2 = 9.5, leaving 4.5 below it.
    EXPECT_NEAR(pt(*sum->baseline), (pt(sum->size.height) + 2 * axis) / 2, kTol);
    EXPECT_EQ(sum->math_class, MathClass::Normal);
    const GlyphFragment* rel = run.lay(payload("\u2211", MathClass::Large), math_class_byte(MathClass::Relation));
    ASSERT_TRUE(rel);
    EXPECT_EQ(rel->math_class, MathClass::Relation);

    // Stretched vertically and Large: centred once.
    GlyphPayload paren = payload("(", MathClass::Large);
    // The short fall of 0.1 em is 1pt at the 10pt size, which is the value handed to
    // `stretch_fragment` below.
    paren.vertical = StretchRequest::plain(1.0, Abs::zero(), 0.1, true);
    paren.vertical->length_a = Length{Abs::pt(40), Em::zero()};
    const GlyphFragment* g = run.lay(paren);
    ASSERT_TRUE(g);
    std::optional<GlyphFragment> alone =
        glyph_fragment_new(run.host.engine, run.styles.chain, {}, "(", MathClass::Large, MathSize::Text);
    ASSERT_TRUE(alone);
    GlyphFragment expected = *alone;
    // No centring call follows here, yet the baselines must agree: stretching already centres this
    // glyph, and the second centring in the item's path must not move it or change `align`.
    stretch_fragment(expected, run.host.engine.sink, MathAxis::Vertical, Abs::pt(40), Abs::pt(1));
    EXPECT_EQ(g->item.glyphs[0].id, expected.item.glyphs[0].id);
    EXPECT_NEAR(pt(*g->baseline), pt(*expected.baseline), kTol);
    EXPECT_NEAR(pt(g->align), pt(expected.align), kTol);
    EXPECT_NEAR(pt(*g->baseline), (pt(g->size.height) + 2 * axis) / 2, kTol);
}

// A font with constructions on both axes is warned about; the glyph stays.
TEST(GlyphItem, BothConstructionsWarn) {
    ItemRun run("math kern fixture", testing::kKernFixture);
    GlyphPayload p = payload("P");
    p.horizontal = StretchRequest::plain(3.0, Abs::zero(), 0, true);
    p.vertical = StretchRequest::plain(3.0, Abs::zero(), 0, true);
    const GlyphFragment* g = run.lay(p);
    ASSERT_TRUE(g);
    // A single glyph shows that no assembly was built although both requests ask for three times
    // the size.
    EXPECT_EQ(g->item.glyphs.size(), 1u);
    ASSERT_EQ(run.host.test.sink.warnings.size(), 1u);
    const SourceDiagnostic& w = run.host.test.sink.warnings[0];
    EXPECT_EQ(w.message.to_string(), "glyph has both vertical and horizontal constructions");
    ASSERT_EQ(w.hints.size(), 2u);
    EXPECT_EQ(w.hints[0].text.to_string(), "this is probably a font bug");
    EXPECT_EQ(w.hints[1].text.to_string(), "please report this problem to the makers of Velmo, naming the font");
}

// The retries after "flac" on and "ssty" 2 gave a glyph too small without
// construction, in their order; the first that fits wins.
TEST(GlyphItem, ScriptFormRetryLadder) {
    const std::vector<FeatureSetting> features = {
        {font_tag("kern"), 1, 0, 0xFFFFFFFFu}, {font_tag("flac"), 1, 0, 0xFFFFFFFFu}, {font_tag("ssty"), 2, 0, 0xFFFFFFFFu}};
    // Reads the pair back from the features, with 0 for an absent one. "kern" must stay in front,
    // since the script features are appended after the untouched ones.
    auto pair_of = [](std::span<const FeatureSetting> f) {
        int flac = 0, ssty = 0;
        for (const FeatureSetting& x : f) {
            if (x.tag == font_tag("flac")) flac = static_cast<int>(x.value);
            if (x.tag == font_tag("ssty")) ssty = static_cast<int>(x.value);
        }
        EXPECT_EQ(f[0].tag, font_tag("kern"));
        return std::make_pair(flac, ssty);
    };
    struct Case {
        std::optional<std::pair<int, int>> fits;
        std::vector<std::pair<int, int>> tried;
    };
    // The starting pair (1, 2) is in no list, as it has already failed. When (0, 2) fits, the
    // ladder stops after three attempts; when nothing fits, all five remaining pairs are tried.
    const std::vector<Case> cases = {
        {std::nullopt, {{1, 1}, {1, 0}, {0, 2}, {0, 1}, {0, 0}}},
        {std::make_pair(0, 2), {{1, 1}, {1, 0}, {0, 2}}},
        {std::make_pair(1, 1), {{1, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> tried;
        const GlyphAttempt out = retry_script_forms(features, [&](std::span<const FeatureSetting> f) -> GlyphAttempt {
            tried.push_back(pair_of(f));
            StretchDecision d;
            d.kind = c.fits && *c.fits == tried.back() ? StretchKind::None : StretchKind::TooSmall;
            // A filler item with no glyphs is enough, because the ladder looks only at the
            // decision's kind.
            TextItem item{Font(Hash128{1, 2}), Abs::pt(10), Paint::black(), std::nullopt, Lang{}, std::nullopt, Str(""), {}};
            return std::make_pair(GlyphFragment(std::move(item)), d);
        });
        EXPECT_EQ(tried, c.tried);
        EXPECT_EQ(out.has_value(), c.fits.has_value());
    }
}

} // namespace
} // namespace glyve::glyph_item_test
