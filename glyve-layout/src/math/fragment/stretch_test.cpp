/*
 * Tests stretching at three levels: whole fragments shaped from real fonts, constructions built by
 * hand over a real glyph, and the pure functions with made-up records. Expected glyph ids and
 * measures for the real fonts come from the data behind expect_glyph and math_expect. Styles are
 * set at 10 pt, so 100 font units correspond to 1 pt, which explains the divisions by 100.
 * Warnings gather in the fixture's sink, so a test that stretches several times sees them all
 * together.
 */
#include "glyve-layout/src/math/fragment/stretch.hpp"

#include <gtest/gtest.h>

#include "glyve-layout/src/math/testing/math_fonts.hpp"

namespace glyve::stretch_test {

using testing::expect_glyph;
using testing::MathHost;
using testing::TextChain;
using testing::kTol;
using testing::pt;


// One host, one 10 pt style chain and one sink per test. Both builders abort when no fragment
// comes back, since nothing after that could be checked.
struct Fixture {
    MathHost host;
    TextChain styles{testing::math_families(), 10};
    Sink sink;

    GlyphFragment glyph(char32_t c) {
        std::optional<GlyphFragment> f = glyph_fragment_from_char(host.engine, styles.chain, c, Span::detached());
        if (!f) std::abort();
        return std::move(*f);
    }
    GlyphFragment text(std::string_view s, MathClass cls = MathClass::Normal, MathSize size = MathSize::Text) {
        std::optional<GlyphFragment> f = glyph_fragment_new(host.engine, styles.chain, {}, s, cls, size);
        if (!f) std::abort();
        return std::move(*f);
    }
    // Joins each warning and its hints into one line with " | ", so a single comparison covers the
    // message, the hints and their order.
    std::vector<std::string> warnings() const {
        std::vector<std::string> out;
        for (const SourceDiagnostic& d : sink.warnings) {
            std::string line = d.message.to_string();
            for (const Hint& h : d.hints) line += " | " + h.text.to_string();
            out.push_back(line);
        }
        return out;
    }
};

// The axis height is stored in font units; at 10 pt and 1000 units per em, dividing by 100 gives
// points.
double axis_pt() { return testing::math_expect().at("NewCMMath-Regular").at("axis_height").get<double>() / 100; }

// The baseline, measured from the top, must be half the height plus the axis height. With height
// 30 and axis 2.5 it is 17.5, leaving 12.5 below, so both edges are 15 from the axis. A failed
// ASSERT_TRUE leaves only this helper, not the calling test.
void expect_centred(const GlyphFragment& f) {
    ASSERT_TRUE(f.baseline);
    EXPECT_NEAR(pt(*f.baseline), (pt(f.size.height) + 2 * axis_pt()) / 2, kTol);
}

// "(" at 30 pt takes the first variant, in font order, whose advance
// reaches 30 pt less the short fall; at 200 pt, beyond every variant, it is
// assembled to exactly 200 pt; both end centred on the axis.
TEST(Stretch, ParenthesisTakesAVariantThenAnAssembly) {
    Fixture t;
    const auto& paren = expect_glyph("NewCMMath-Regular", "U+0028").at("vertical");
    // 0 stands for no variant found; the check after the loop then fails the test instead of
    // comparing with a meaningless id.
    uint16_t first = 0;
    for (const auto& v : paren.at("variants")) {
        // 29 is the target of 30 less the short fall of 1. Each entry holds the glyph id first and
        // its advance in font units second.
        if (v[1].get<double>() / 100 >= 29.0) {
            first = v[0].get<uint16_t>();
            break;
        }
    }
    ASSERT_NE(first, 0);
    GlyphFragment f = t.glyph(U'(');
    stretch_fragment(f, TrackedSink(t.sink), MathAxis::Vertical, Abs::pt(30), Abs::pt(1));
    ASSERT_EQ(f.item.glyphs.size(), 1u);
    EXPECT_EQ(f.item.glyphs[0].id, first);
    expect_centred(f);

    GlyphFragment big = t.glyph(U'(');
    stretch_fragment(big, TrackedSink(t.sink), MathAxis::Vertical, Abs::pt(200), Abs::pt(1));
    EXPECT_NEAR(pt(big.size.height), 200, kTol);
    EXPECT_TRUE(big.extended_shape);
    EXPECT_GT(big.item.glyphs.size(), 3u);
    // The advances already have the overlaps taken off, so their plain sum is the whole height;
    // the factor 10 turns em into points at this size.
    double sum = 0;
    for (const Glyph& g : big.item.glyphs) {
        EXPECT_EQ(g.x_advance.get(), 0);
        sum += g.y_advance.get() * 10;
    }
    EXPECT_NEAR(sum, 200, kTol);
    // The plan keeps the parts in the font's order, so the run begins with the first part.
    EXPECT_EQ(big.item.glyphs.front().id, paren.at("parts")[0][0].get<int>());
    expect_centred(big);
    EXPECT_TRUE(t.warnings().empty());
}

TEST(Stretch, TargetWithinTheExtentOnlyCentres) {
    Fixture t;
    GlyphFragment f = t.glyph(U'(');
    const uint16_t id = f.item.glyphs[0].id;
    const Size size = f.size;
    // Target equal to the height with no short fall is the boundary case: the goal equals the
    // current extent, which counts as reached. Glyph and size stay, and only the baseline changes.
    stretch_fragment(f, TrackedSink(t.sink), MathAxis::Vertical, size.height, Abs::zero());
    EXPECT_EQ(f.item.glyphs[0].id, id);
    EXPECT_EQ(f.size, size);
    expect_centred(f);
}

// Constructions built by hand over the font's glyphs.
TEST(Stretch, HandBuiltConstructions) {
    Fixture t;
    const auto& paren = expect_glyph("NewCMMath-Regular", "U+0028");
    const uint16_t own = paren.at("id").get<uint16_t>();
    // The second variant, so that its id can be told apart from the glyph's own, used as the first
    // variant below.
    const uint16_t v1 = paren.at("vertical").at("variants")[1][0].get<uint16_t>();

    // No variants and no assembly: the run is rebuilt from its own glyph.
    GlyphFragment two = t.text("((");
    ASSERT_EQ(two.item.glyphs.size(), 2u);
    GlyphConstruction empty;
    // The goal of 100 pt is out of reach, so stretch_steps does not return early. With nothing to
    // choose from, choose_variant gives back the first glyph, and the run of two shrinks to that
    // one.
    stretch_fragment_with(two, TrackedSink(t.sink), MathAxis::Vertical, Abs::pt(100), Abs::zero(), &empty, 20);
    ASSERT_EQ(two.item.glyphs.size(), 1u);
    EXPECT_EQ(two.item.glyphs[0].id, own);
    EXPECT_NEAR(pt(two.size.width), paren.at("advance").get<double>() / 100, kTol);

    // An assembly without parts counts as absent: the last variant stands.
    GlyphConstruction no_parts;
    // At 10 pt these advances are 9.97 and 10.95 pt, far below 100 pt, so the scan runs through to
    // the last entry.
    no_parts.variants = {{own, 997}, {v1, 1095}};
    no_parts.assembly = GlyphAssembly{};
    GlyphFragment f = t.glyph(U'(');
    stretch_fragment_with(f, TrackedSink(t.sink), MathAxis::Vertical, Abs::pt(100), Abs::zero(), &no_parts, 20);
    ASSERT_EQ(f.item.glyphs.size(), 1u);
    EXPECT_EQ(f.item.glyphs[0].id, v1);
    // The flag is set by an assembly only, so this shows that the variant path was taken.
    EXPECT_FALSE(f.extended_shape);

    // A connector overlap below the minimum warns and still assembles.
    GlyphConstruction thin;
    const uint16_t part = paren.at("vertical").at("parts")[1][0].get<uint16_t>();
    // Each joint overlaps by 10 units against a minimum of 20. At 10 pt, six extenders give 39.3
    // pt and seven give 44.2 pt, so seven are needed for 40 pt.
    thin.assembly = GlyphAssembly{0, {{part, 0, 10, 500, 0}, {part, 10, 10, 500, 1}, {part, 10, 0, 500, 0}}};
    GlyphFragment g = t.glyph(U'(');
    stretch_fragment_with(g, TrackedSink(t.sink), MathAxis::Vertical, Abs::pt(40), Abs::zero(), &thin, 20);
    EXPECT_TRUE(g.extended_shape);
    const std::vector<std::string> w = t.warnings();
    // One warning for the whole assembly, however many joints are too short. The same sink also
    // served the two stretches above, so this shows they raised none.
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0], "glyph has assembly parts with overlap less than minConnectorOverlap"
                    " | its rendering may appear broken - this is probably a font bug"
                    " | please report this problem to the makers of Velmo, naming the font");
}

// A horizontal assembly: as wide as the first repeat count that reaches the
// target makes it (three extenders: 5 × 70 − 4 × 10 = 310 units), as tall as
// its parts, its accents over the middle.
TEST(Stretch, HorizontalAssemblyMetrics) {
    Fixture t;
    TextChain fixture({testing::font_family("math kern fixture")}, 10);
    std::optional<GlyphFragment> p =
        glyph_fragment_new(t.host.engine, fixture.chain, {}, "P", MathClass::Normal, MathSize::Text);
    ASSERT_TRUE(p);
    stretch_fragment(*p, TrackedSink(t.sink), MathAxis::Horizontal, Abs::pt(30), Abs::zero());
    EXPECT_EQ(p->item.glyphs.size(), 5u);
    EXPECT_NEAR(pt(p->size.width), 31, kTol);
    // Every part of the fixture spans -100 to 600 units.
    EXPECT_NEAR(pt(*p->baseline), 6, kTol);
    // 6 pt above the baseline and 1 pt below it.
    EXPECT_NEAR(pt(p->size.height), 7, kTol);
    // Half of the 31 pt reached, not of the 30 pt asked for.
    EXPECT_NEAR(pt(p->accent_attach.top), 15.5, kTol);
    EXPECT_NEAR(pt(p->accent_attach.bottom), 15.5, kTol);
    EXPECT_TRUE(p->extended_shape);
    // Horizontal parts advance in x only; a y_advance on all of them would make the kerning code
    // take the run for a vertical one.
    for (const Glyph& g : p->item.glyphs) EXPECT_EQ(g.y_advance.get(), 0);
}

TEST(Stretch, AssemblyPlans) {
    // s = u: lengths in font units.
    const GlyphPart end{1, 100, 100, 500, 0};
    // The numbers are glyph id, start connector, end connector, full advance and the extender
    // flag.
    const GlyphPart ext{2, 100, 100, 300, 1};
    struct Case {
        const char* name;
        GlyphAssembly assembly;
        int32_t min_overlap;
        double target;
        double full;
        double ratio;
        std::size_t repeats;
        std::size_t glyphs;
        bool warns;
    };
    // One extender gives 500 + 300 + 500 - 2 * 100 = 1100, so no slack is used. Without it the
    // ends measure 900, and 940 takes 40 of their 80 units of slack. In the 1024 case each
    // extender adds only 101 - 100 = 1 unit, and each of the 1025 joints gives up its 80. The
    // first case has no extender, so the count runs to the cap while the glyphs stay at two.
    const std::vector<Case> cases = {
        // Overlaps at the minimum: nothing to grow, ratio 1, size kept.
        {"every overlap at the minimum", {0, {end, end}}, 100, 2000, 900, 1, 1024, 2, false},
        {"one extender reaches", {0, {end, ext, end}}, 20, 1100, 1100, 0, 1, 3, false},
        {"overlaps give up half their slack", {0, {end, ext, end}}, 20, 940, 940, 0.5, 0, 2, false},
        {"stops at 1024 repeats", {0, {end, GlyphPart{2, 100, 100, 101, 1}, end}}, 20, 1e9, 900 + 1024 + 80 * 1025, 1,
         1024, 1026, false},
        {"overlap below the minimum", {0, {GlyphPart{1, 0, 10, 500, 0}, GlyphPart{1, 10, 0, 500, 0}}}, 20, 100, 990,
         0, 0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AssemblyPlan plan = plan_assembly(c.assembly, 1000, 1000, c.min_overlap, c.target);
        EXPECT_NEAR(plan.full, c.full, 1e-6);
        EXPECT_NEAR(plan.ratio, c.ratio, 1e-9);
        EXPECT_EQ(plan.repeats, c.repeats);
        EXPECT_EQ(plan.glyphs.size(), c.glyphs);
        EXPECT_EQ(plan.overlap_below_minimum, c.warns);
        // plan.full comes from multiplied totals and the advances from a walk over the glyphs; the
        // two must agree, or the fragment's size would not match its run.
        double sum = 0;
        for (const AssemblyGlyph& g : plan.glyphs) sum += g.advance;
        EXPECT_NEAR(sum, plan.full, 1e-6);
    }
    // No parts is a valid input and gives an empty plan.
    EXPECT_TRUE(plan_assembly(GlyphAssembly{}, 1000, 1000, 20, 500).glyphs.empty());
}

TEST(Stretch, VariantsInFontOrder) {
    GlyphConstruction c;
    // Out of size order on purpose: goal 250 takes glyph 6 because 300 comes before 200, and goal
    // 350 has to pass both to reach 400. Goal 500 is beyond them all and ends on the last. With
    // `s` equal to `u`, advances are lengths as they stand.
    c.variants = {{5, 100}, {6, 300}, {7, 200}, {8, 400}};
    struct Case {
        double goal;
        uint16_t glyph;
    };
    for (const Case& k : std::vector<Case>{{50, 5}, {150, 6}, {250, 6}, {350, 8}, {500, 8}}) {
        SCOPED_TRACE(k.goal);
        EXPECT_EQ(choose_variant(c, 1, 10, k.goal, 1000, 1000).glyph, k.glyph);
    }
    // With no variants the glyph passed in comes back, even though its extent of 10 misses the
    // goal.
    EXPECT_EQ(choose_variant(GlyphConstruction{}, 1, 10, 500, 1000, 1000).glyph, 1);
}

// A request without an absolute part, so the target is simply the ratio times the base.
StretchRequest request(double ratio, double short_fall = 0) {
    return StretchRequest::plain(ratio, Abs::zero(), short_fall, true);
}

TEST(Stretch, Decisions) {
    Fixture t;
    const GlyphFragment paren = t.glyph(U'(');
    const GlyphFragment x = t.glyph(U'x');
    using K = StretchKind;
    // A construction stretches; without one, an extent short of the target
    // is too small.
    EXPECT_EQ(stretch_decision(paren, std::nullopt, request(3)).kind, K::Stretch);
    // The parenthesis has a construction on the vertical axis only. Horizontally it is too small,
    // as the check on that axis alone shows, but the axis that can stretch decides.
    EXPECT_EQ(stretch_decision(paren, request(3), request(3)).axis, MathAxis::Vertical);
    // Ratio 1 asks for the glyph's own width, which it already has.
    EXPECT_EQ(stretch_decision(paren, request(1), std::nullopt).kind, K::None);
    EXPECT_EQ(stretch_decision(paren, request(3), std::nullopt).kind, K::TooSmall);
    EXPECT_EQ(stretch_decision(x, std::nullopt, request(1)).kind, K::None);
    EXPECT_EQ(stretch_decision(x, std::nullopt, request(2)).kind, K::TooSmall);
    EXPECT_EQ(stretch_decision(x, std::nullopt, std::nullopt).kind, K::None);

    // The target and the short fall, against the glyph's height or a base.
    StretchRequest with_base = request(1.5, 0.1);
    // The given base replaces the glyph's height: 1.5 * 20 = 30 pt. The short fall is 0.1 of the
    // 10 pt font size, so 1 pt.
    with_base.length_a = Length{Abs::pt(20), Em::zero()};
    const StretchDecision d = stretch_decision(paren, std::nullopt, with_base);
    EXPECT_NEAR(pt(d.target), 30, kTol);
    EXPECT_NEAR(pt(d.short_fall), 1, kTol);
    EXPECT_NEAR(pt(stretch_decision(paren, std::nullopt, request(2)).target), 2 * pt(paren.size.height), kTol);

    // A large operator in display size measures from the display minimum.
    const GlyphFragment sum = t.text("\u2211", MathClass::Large, MathSize::Display);
    const StretchDecision display = stretch_decision(sum, std::nullopt, display_operator_request());
    EXPECT_EQ(display.kind, K::Stretch);
    // The constant is in em, hence the factor 10 for the font size.
    EXPECT_NEAR(pt(display.target), sum.item.font.math_constants().display_operator_min_height * 10, kTol);

    // Constructions on both axes.
    TextChain fixture({testing::font_family("math kern fixture")}, 10);
    const std::optional<GlyphFragment> p =
        glyph_fragment_new(t.host.engine, fixture.chain, {}, "P", MathClass::Normal, MathSize::Text);
    ASSERT_TRUE(p);
    // Either request alone would stretch this glyph; together they give Both, and the decision
    // itself raises no warning. The message is built by a separate function, checked next.
    EXPECT_EQ(stretch_decision(*p, request(3), request(3)).kind, K::Both);
    EXPECT_EQ(both_constructions_warning(Span::detached()).message.to_string(),
              "glyph has both vertical and horizontal constructions");
}

} // namespace glyve::stretch_test
