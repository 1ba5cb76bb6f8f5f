// The decoration, script, small-capitals and raw rules on hand-built
// elements and chains: the text property each puts on its body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-layout/src/rules/rules.hpp"
#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/raw_elem.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/testing/test_chain.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/layout/fold.hpp"
#include "glyve-library/src/text/case.hpp"
#include "glyve-library/src/text/deco/deco.hpp"
#include "glyve-library/src/text/deco/decoration.hpp"
#include "glyve-library/src/text/markup_elems.hpp"
#include "glyve-library/src/text/shift/shift.hpp"
#include "glyve/src/library_build.hpp"

// A namespace of its own: the test files of a batch share one unit.
namespace glyve::text_rules_test {

using testing::TestChain;

// A length with no em part, so it resolves to the same value at any text size.
Length pt(double v) { return Length{Abs::pt(v), Em::zero()}; }
// A length with no absolute part, so it needs a text size in the chain to give a known result.
Length em(double v) { return Length{Abs::zero(), Em::of(v)}; }
Content body() { return text_content_new(Str("x")); }
Paint solid(float r, float g, float b) { return Paint::solid(Color(ProcessColor::rgb(r, g, b, 1.0f))); }

// The value is stored under the exact type T. Callers therefore wrap it as the field expects, such
// as SmartStroke::custom(...) and not a bare Stroke. The field is the element's own numeric id, so
// the same number can mean different things on two elements.
template <class T>
StyleEntry prop(const Element& elem, uint8_t field, T value) {
    return StyleEntry(Style(Property{&elem, field, PropertyValue::of(std::move(value)), Span::detached()}));
}
// Sets the size that the em lengths in these tests resolve against.
StyleEntry text_size(double size) { return prop(TextElem::kElement, kTextSizeField, TextSize{pt(size)}); }

// Runs `rule` on `elem` under `chain`; a rule never fails.
Content run(NativeRuleFn rule, const Content& elem, const StyleChain& chain) {
    // A new engine for every run, so no engine state passes from one rule call to the next.
    testing::TestEngine te;
    SourceResult<Content> out = rule(elem, te.engine, chain);
    // A failure is recorded without stopping the test; the empty content returned then lets the
    // caller's own checks go on.
    EXPECT_TRUE(out);
    return out ? *out : content_empty_static();
}

// The first style entry of a styled result, which must be the text
// element's `field`, and its value as T.
// Copied out, so that it outlives a result the test does not keep.
template <class T>
T front_value(const Content& c, uint8_t field) {
    // ADD_FAILURE is used because the fatal ASSERT macros cannot be used in a function that
    // returns a value. The default T keeps the caller going after the failure is recorded.
    if (!content_is<StyledElem>(c)) {
        ADD_FAILURE() << "not styled";
        return T{};
    }
    // Reads the entry at index 0 alone, so a rule that put its property behind existing ones would
    // fail the two checks below.
    const Property& p = content_fields<StyledElem>(c).styles[0].style.property();
    EXPECT_EQ(p.element, &TextElem::kElement);
    EXPECT_EQ(p.field_id, field);
    // The lookup is by type, so a property stored under another T gives null here and is reported
    // instead of being misread.
    const T* typed = p.value.get_if<T>();
    if (!typed) ADD_FAILURE() << "property of another type";
    return typed ? *typed : T{};
}

// Also checks that the rule added exactly one decoration. The fallback underline keeps list[0]
// from being read on an empty list once the size check has failed.
Decoration only_deco(const Content& c) {
    const Decorations list = front_value<Decorations>(c, kTextDecoField);
    EXPECT_EQ(list.size(), 1u);
    return list.empty() ? Decoration{UnderlineDeco{}, Abs::zero()} : list[0];
}

// Text form of the whole list, which lets one comparison cover all parts of a decoration,
// including those left auto.
std::string debug_of(const Decorations& list) {
    DebugFormatter f;
    property_debug(f, list);
    return f.take();
}

// The body argument replaces any body already in f, so callers need to fill in just the line
// fields.
Content underline_of(Content of, LineDecoFields f = {}) {
    f.body = std::move(of);
    return content_new<UnderlineElem>(std::move(f));
}
// For tests where the body does not matter: they get the plain "x" text.
Content underline(LineDecoFields f) { return underline_of(body(), std::move(f)); }

// ---------------------------------------------------------------- the table

TEST(TextRules, RegisteredForThePagedTarget) {
    // Holds references to the elements and the addresses of the rules, so a table entry is
    // compared by function identity and not by what the rule returns.
    const struct {
        const Element& elem;
        NativeRuleFn fn;
    } built[] = {
        {SubElem::kElement, &sub_rule_paged},           {SuperElem::kElement, &super_rule_paged},
        {UnderlineElem::kElement, &underline_rule_paged}, {OverlineElem::kElement, &overline_rule_paged},
        {StrikeElem::kElement, &strike_rule_paged},     {HighlightElem::kElement, &highlight_rule_paged},
        {SmallcapsElem::kElement, &smallcaps_rule_paged}, {RawElem::kElement, &raw_rule_paged},
    };
    // The element's name is printed on a mismatch, since the loop would not otherwise tell which
    // row failed.
    for (const auto& b : built) EXPECT_EQ(library()->rules.get(b.elem, Target::Paged)->fn, b.fn) << b.elem.name;
}

// ---------------------------------------------------------------- lines

TEST(TextRules, LineStrokeFoldsTheChainThenTheOwnValue) {
    // Three strokes with one part set each, so a merged result shows which source every part came
    // from.
    const Paint red = solid(1, 0, 0);
    const Paint blue = solid(0, 0, 1);
    Stroke red_stroke;
    red_stroke.paint = red;
    Stroke thick;
    thick.thickness = pt(2);
    Stroke blue_stroke;
    blue_stroke.paint = blue;

    // The element's explicit auto hides the set rule's red.
    const TestChain reds({{prop(UnderlineElem::kElement, 0, SmartStroke::custom(red_stroke))}});
    // Explicit auto is a value of its own and not the same as leaving the stroke unset, which
    // would let the red through.
    LineDecoFields own_auto;
    own_auto.stroke = SmartStroke::auto_();
    // The whole stroke is compared with an empty one, so neither the paint nor any other part may
    // leak from the chain.
    const Decoration hidden = only_deco(run(&underline_rule_paged, underline(own_auto), reds.get()));
    EXPECT_EQ(std::get<UnderlineDeco>(hidden.line).stroke, Stroke{});

    // A set thickness under the own paint.
    const TestChain thicks({{text_size(10), prop(UnderlineElem::kElement, 0, SmartStroke::custom(thick))}});
    // Own and set strokes fold part by part: blue comes from the element and 2pt from the chain.
    // The 2pt has no em part, so the 10pt text size leaves it unchanged.
    LineDecoFields own_blue;
    own_blue.stroke = SmartStroke::custom(blue_stroke);
    const Content merged = run(&underline_rule_paged, underline(own_blue), thicks.get());
    // Parts that neither source sets must stay unset in the expected stroke too, because equality
    // covers them.
    Stroke want;
    want.paint = blue;
    want.thickness = pt(2);
    EXPECT_EQ(std::get<UnderlineDeco>(only_deco(merged).line).stroke, want);

    // Nothing set anywhere: every part left to the text and the font.
    const Content bare = run(&underline_rule_paged, underline({}), StyleChain());
    // The string pins the defaults in one go: evade on, background off, extent zero, and auto for
    // the offset and the stroke's parts. A change to the debug format breaks this check as well.
    EXPECT_EQ(debug_of(front_value<Decorations>(bare, kTextDecoField)),
              "[Decoration { line: Underline { stroke: Stroke { paint: Auto, thickness: Auto, cap: Auto, join: Auto, "
              "dash: Auto, miter_limit: Auto }, offset: Auto, evade: true, background: false }, extent: 0.000000pt }]");
}

TEST(TextRules, LineLengthsResolveAtTheElementsSize) {
    // Every em below is worth 12pt, so the expected values can be worked out by hand.
    const TestChain at12({{text_size(12)}});
    Stroke dashed;
    // 0.5 × 12pt gives the 6pt thickness expected below.
    dashed.thickness = em(0.5);
    DashPattern pattern;
    // The array mixes the kinds of dash item: 1em becomes 12pt, the dot carries no length of its
    // own to check, and 1pt + 0.25em becomes 1 + 3 = 4pt.
    pattern.array.push_back(DashItem{false, em(1)});
    pattern.array.push_back(DashItem{true, Length{}});
    pattern.array.push_back(DashItem{false, Length{Abs::pt(1), Em::of(0.25)}});
    pattern.phase = em(0.5);
    // The dash has two optional layers: the outer says whether it was set, the inner whether there
    // is a pattern. The check on the result tests both before reading through them.
    dashed.dash = std::optional<DashPattern>(std::move(pattern));
    LineDecoFields f;
    f.stroke = SmartStroke::custom(dashed);
    // A negative offset must keep its sign: -0.25 × 12pt = -3pt.
    f.offset = Smart<Length>::custom(em(-0.25));
    // Absolute and em parts add up: 1pt + 0.5 × 12pt = 7pt.
    f.extent = Length{Abs::pt(1), Em::of(0.5)};
    f.background = true;
    const Decoration d = only_deco(run(&underline_rule_paged, underline(f), at12.get()));
    const auto& line = std::get<UnderlineDeco>(d.line);
    ASSERT_TRUE(line.stroke.thickness);
    EXPECT_EQ(*line.stroke.thickness, pt(6));
    ASSERT_TRUE(line.stroke.dash && *line.stroke.dash);
    const DashPattern& got = **line.stroke.dash;
    // Fatal, because the indexing that follows relies on three items.
    ASSERT_EQ(got.array.size(), 3u);
    EXPECT_EQ(got.array[0], (DashItem{false, pt(12)}));
    EXPECT_TRUE(got.array[1].dot);
    EXPECT_EQ(got.array[2], (DashItem{false, pt(4)}));
    EXPECT_EQ(got.phase, pt(6));
    EXPECT_EQ(line.offset, std::optional<Abs>(Abs::pt(-3)));
    // Evade was not set on the element or in the chain, so this is the default coming through
    // beside the explicit background.
    EXPECT_TRUE(line.evade);
    EXPECT_TRUE(line.background);
    EXPECT_EQ(d.extent, Abs::pt(7));
}

// The ids in the chain count each element's own fields. Id 3 is evade on underline but background
// on strike, while overline has its background at 4, so the ids cannot be shared between the
// three.
TEST(TextRules, EachLineRuleMakesItsOwnKindFromItsOwnSetRules) {
    // A set rule of underline reaches neither overline nor strike.
    const TestChain chain({{prop(UnderlineElem::kElement, 3, false), prop(OverlineElem::kElement, 4, true),
                            prop(StrikeElem::kElement, 3, true),
                            prop(StrikeElem::kElement, 1, Smart<Length>::custom(pt(2)))}});
    // The same fields, with nothing but a body, serve all three elements, so any difference in the
    // results comes from the chain. Copies are passed because f is used again.
    LineDecoFields f;
    f.body = body();
    const Decoration over =
        only_deco(run(&overline_rule_paged, content_new<OverlineElem>(LineDecoFields(f)), chain.get()));
    const auto& o = std::get<OverlineDeco>(over.line);
    // Stays true although underline's evade is false in the same chain.
    EXPECT_TRUE(o.evade);
    EXPECT_TRUE(o.background);
    // Strike's 2pt offset must not reach overline, whose offset stays auto.
    EXPECT_EQ(o.offset, std::nullopt);
    const Decoration strike =
        only_deco(run(&strike_rule_paged, content_new<StrikeElem>(LineDecoFields(f)), chain.get()));
    const auto& s = std::get<StrikethroughDeco>(strike.line);
    EXPECT_TRUE(s.background);
    EXPECT_EQ(s.offset, std::optional<Abs>(Abs::pt(2)));
    const Decoration under =
        only_deco(run(&underline_rule_paged, content_new<UnderlineElem>(LineDecoFields(f)), chain.get()));
    // Confirms that underline's set rule does work on its own element, without which the checks
    // above would prove little.
    EXPECT_FALSE(std::get<UnderlineDeco>(under.line).evade);
}

// ---------------------------------------------------------------- highlight

TEST(TextRules, DefaultHighlight) {
    // With nothing but a body and an empty chain, all values checked here are the element's
    // defaults.
    HighlightElem::Fields f;
    f.body = body();
    const Decoration d = only_deco(run(&highlight_rule_paged, content_new<HighlightElem>(std::move(f)), StyleChain()));
    const auto& h = std::get<HighlightDeco>(d.line);
    ASSERT_TRUE(h.fill);
    // Alpha is part of the default: 161/255 is about 0.63, so the fill is translucent.
    EXPECT_EQ(*h.fill, Paint::solid(Color(ProcessColor::rgb(255.0f / 255, 253.0f / 255, 17.0f / 255, 161.0f / 255))));
    // All four sides are empty, which is different from sides holding a default stroke.
    EXPECT_EQ(h.stroke, Sides<FixedStroke>{});
    EXPECT_EQ(h.top_edge, TopEdge::of_metric(TopEdgeMetric::Ascender));
    EXPECT_EQ(h.bottom_edge, BottomEdge::of_metric(BottomEdgeMetric::Descender));
    EXPECT_EQ(h.radius, Corners<RelAbs>::splat(RelAbs{}));
    EXPECT_EQ(d.extent, Abs::zero());
}

TEST(TextRules, HighlightStrokesAreCompletedSideBySide) {
    const Paint red = solid(1, 0, 0);
    Stroke just_red;
    just_red.paint = red;
    HighlightElem::Fields f;
    // Splat gives all four sides the same partial stroke, with a paint and nothing else.
    f.stroke = Sides<SideStroke>::splat(SideStroke(just_red));
    f.body = body();
    const auto h = std::get<HighlightDeco>(
        only_deco(run(&highlight_rule_paged, content_new<HighlightElem>(HighlightElem::Fields(f)), StyleChain())).line);
    // The expected stroke takes its other parts from FixedStroke's defaults. The checks on `want`
    // further down pin those to 1pt, butt caps, miter joins and no dash, so the comparison cannot
    // pass with unnoticed defaults.
    FixedStroke want;
    want.paint = red;
    EXPECT_EQ(h.stroke, Sides<FixedStroke>::splat(want));
    EXPECT_EQ(want.thickness, Abs::pt(1));
    EXPECT_EQ(want.cap, LineCap::Butt);
    EXPECT_EQ(want.join, LineJoin::Miter);
    EXPECT_FALSE(want.dash);

    // A set rule's em thickness on the left, the element's explicit none on
    // top and red on the bottom: the left resolved, the top stays empty.
    Stroke thick;
    // At the chain's 20pt text size this is 0.1 × 20 = 2pt.
    thick.thickness = em(0.1);
    Sides<SideStroke> set_sides;
    set_sides.left = SideStroke(thick);
    set_sides.top = SideStroke(thick);
    const TestChain chain({{text_size(20), prop(HighlightElem::kElement, 1, set_sides)}});
    HighlightElem::Fields g;
    // Engages the optional with all sides unset, so left and right are free to take the chain's
    // value; only then can single sides be assigned through the arrow.
    g.stroke = Sides<SideStroke>{};
    // A side set to none is not an unset side: it must hide the chain's thick stroke.
    g.stroke->top = SideStroke(std::nullopt);
    g.stroke->bottom = SideStroke(just_red);
    g.body = body();
    const auto mixed = std::get<HighlightDeco>(
        only_deco(run(&highlight_rule_paged, content_new<HighlightElem>(std::move(g)), chain.get())).line);
    // No paint is set, so the left side is expected with the default paint and just the thickness
    // from the set rule.
    FixedStroke two;
    two.thickness = Abs::pt(2);
    EXPECT_EQ(mixed.stroke.left, two);
    EXPECT_EQ(mixed.stroke.top, std::nullopt);
    // Set by neither the element nor the chain, so it ends empty like the top, but for a different
    // reason.
    EXPECT_EQ(mixed.stroke.right, std::nullopt);
    EXPECT_EQ(mixed.stroke.bottom, want);
}

TEST(TextRules, HighlightFillRadiusEdgesAndExtent) {
    // Two corners are set in the chain; the element overrides one of them below, which leaves a
    // corner for each case of the merge.
    Corners<Rel> set_radius;
    set_radius.top_left = Rel{Ratio::zero(), pt(3)};
    set_radius.bottom_right = Rel{Ratio::zero(), pt(9)};
    const TestChain chain({{text_size(10), prop(HighlightElem::kElement, 0, std::optional<Paint>(solid(1, 0, 0))),
                            prop(HighlightElem::kElement, 5, set_radius),
                            prop(HighlightElem::kElement, 2, TopEdge::of_length(em(1)))}});
    HighlightElem::Fields f;
    // The outer optional is set and the inner one empty. Leaving the field unset instead would let
    // the chain's red fill through.
    f.fill = std::optional<Paint>();
    f.radius = Corners<Rel>{};
    // Ratio and length are checked together: 0.2em at 10pt gives 2pt, while the 50% stays as it
    // is. The chain's 3pt for this corner is replaced, not added.
    f.radius->top_left = Rel{Ratio::of(0.5), em(0.2)};
    // A negative extent is allowed through: -0.1 × 10pt = -1pt.
    f.extent = em(-0.1);
    f.bottom_edge = BottomEdge::of_metric(BottomEdgeMetric::Baseline);
    f.body = body();
    const Decoration d = only_deco(run(&highlight_rule_paged, content_new<HighlightElem>(std::move(f)), chain.get()));
    const auto& h = std::get<HighlightDeco>(d.line);
    // An own none is kept: fills do not fold.
    EXPECT_FALSE(h.fill);
    // The own corner first, else the chain's, else zero; ratios kept.
    EXPECT_EQ(h.radius.top_left, (RelAbs{Ratio::of(0.5), Abs::pt(2)}));
    EXPECT_EQ(h.radius.top_right, RelAbs{});
    EXPECT_EQ(h.radius.bottom_right, (RelAbs{Ratio::zero(), Abs::pt(9)}));
    // Edges pass on unresolved.
    EXPECT_EQ(h.top_edge, TopEdge::of_length(em(1)));
    // The bottom edge comes from the element while the top one comes from the chain, so the two
    // edges are read independently.
    EXPECT_EQ(h.bottom_edge, BottomEdge::of_metric(BottomEdgeMetric::Baseline));
    EXPECT_EQ(d.extent, Abs::pt(-1));
}

// ---------------------------------------------------------------- scripts

TEST(TextRules, ScriptLengthsBecomeEmAtTheElementsSize) {
    // Stands for an unset row value in the table; the capital keeps it apart from the keyword.
    const auto Auto = Smart<Length>::auto_();
    struct Case {
        const char* what;
        double size;
        Smart<Length> baseline, scale;
        Smart<Em> shift, em_size;
    };
    // Baseline is measured downwards and shift upwards, so the sign flips: 3pt at 12pt is -(3 /
    // 12) = -0.25em. Mixed lengths are converted and summed: 0.2em + 2pt at 10pt is 0.2 + 0.2 =
    // 0.4, stored as -0.4em. Size keeps its sign.
    const Case cases[] = {
        {"baseline 3pt at 12pt", 12, Smart<Length>::custom(pt(3)), Auto, Smart<Em>::custom(Em::of(-0.25)),
         Smart<Em>::auto_()},
        {"auto stays auto", 12, Auto, Auto, Smart<Em>::auto_(), Smart<Em>::auto_()},
        {"size 0.5em", 12, Auto, Smart<Length>::custom(em(0.5)), Smart<Em>::auto_(), Smart<Em>::custom(Em::of(0.5))},
        {"baseline 0.2em + 2pt at 10pt", 10, Smart<Length>::custom(Length{Abs::pt(2), Em::of(0.2)}), Auto,
         Smart<Em>::custom(Em::of(-0.4)), Smart<Em>::auto_()},
    };
    for (const Case& c : cases) {
        // The chain is rebuilt for every case, because the text size is what the absolute parts
        // are divided by.
        const TestChain chain({{text_size(c.size)}});
        ShiftFields f;
        f.baseline = c.baseline;
        // An auto scale leaves the size field unset, so that case tests the default and not an
        // explicit auto.
        if (c.scale.is_custom()) f.size = ShiftSize::custom(TextSize{c.scale.get()});
        f.body = body();
        const Content out = run(&sub_rule_paged, content_new<SubElem>(std::move(f)), chain.get());
        const auto s = front_value<std::optional<ShiftSettings>>(out, kTextShiftField);
        ASSERT_TRUE(s) << c.what;
        EXPECT_EQ(s->kind, ScriptKind::Sub) << c.what;
        EXPECT_TRUE(s->typographic) << c.what;
        // Compared fatally before get() is called, so the values are read only when both sides are
        // custom.
        ASSERT_EQ(s->shift.is_custom(), c.shift.is_custom()) << c.what;
        if (c.shift.is_custom()) {
            // The division by the text size need not be exact in floating point, hence a tolerance
            // instead of equality.
            EXPECT_NEAR(s->shift.get().get(), c.shift.get().get(), 1e-12) << c.what;
        }
        ASSERT_EQ(s->size.is_custom(), c.em_size.is_custom()) << c.what;
        if (c.em_size.is_custom()) {
            EXPECT_NEAR(s->size.get().get(), c.em_size.get().get(), 1e-12) << c.what;
        }
    }
}

TEST(TextRules, SuperReadsItsOwnSetRules) {
    // A set rule of sub does not reach super.
    const TestChain chain({{text_size(10), prop(SubElem::kElement, 0, false),
                            prop(SuperElem::kElement, 1, Smart<Length>::custom(pt(-5))),
                            prop(SuperElem::kElement, 2, ShiftSize::custom(TextSize{pt(6)}))}});
    // Just a body, so shift and size can come from the chain alone. The fields are copied for both
    // elements.
    ShiftFields f;
    f.body = body();
    const auto s = front_value<std::optional<ShiftSettings>>(
        run(&super_rule_paged, content_new<SuperElem>(ShiftFields(f)), chain.get()), kTextShiftField);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->kind, ScriptKind::Super);
    EXPECT_TRUE(s->typographic);
    // A raise of 5pt at 10pt: -(-5 / 10) = 0.5em, positive because super moves up. The size is 6 /
    // 10 = 0.6em.
    EXPECT_EQ(s->shift, Smart<Em>::custom(Em::of(0.5)));
    EXPECT_EQ(s->size, Smart<Em>::custom(Em::of(0.6)));
    // The reverse check in the same chain: sub sees its own typographic setting, but neither
    // super's baseline nor its size.
    const auto sub = front_value<std::optional<ShiftSettings>>(
        run(&sub_rule_paged, content_new<SubElem>(ShiftFields(f)), chain.get()), kTextShiftField);
    ASSERT_TRUE(sub);
    EXPECT_FALSE(sub->typographic);
    EXPECT_TRUE(sub->shift.is_auto());
}

// ---------------------------------------------------------------- small capitals, bodies

TEST(TextRules, SmallcapsMode) {
    const TestChain all({{prop(SmallcapsElem::kElement, 0, true)}});
    // Covers the order own value, then chain, then default. An own false and an unset value give
    // the same mode under an empty chain.
    const struct {
        std::optional<bool> own;
        StyleChain chain;
        Smallcaps want;
    } cases[] = {
        {true, StyleChain(), Smallcaps::All},
        {std::nullopt, StyleChain(), Smallcaps::Minuscules},
        {false, StyleChain(), Smallcaps::Minuscules},
        {std::nullopt, all.get(), Smallcaps::All},
    };
    for (const auto& c : cases) {
        const Content out = run(&smallcaps_rule_paged, content_new<SmallcapsElem>({c.own, body()}), c.chain);
        // The type must be the optional mode the rule stores; asking for a bare Smallcaps would
        // find no value.
        EXPECT_EQ(front_value<std::optional<Smallcaps>>(out, kTextSmallcapsField), std::optional<Smallcaps>(c.want));
    }
}

TEST(TextRules, AStyledBodyGainsTheEntryInFront) {
    // The body already carries a style, the case in which a careless wrap would nest one styled
    // element in another.
    const Content red_text = content_styled(body(), Property{&TextElem::kElement, kTextFillField,
                                                             PropertyValue::of(solid(1, 0, 0)), Span::detached()});
    const Content out = run(&underline_rule_paged, underline_of(red_text), StyleChain());
    ASSERT_TRUE(content_is<StyledElem>(out));
    const StyledElem::Fields& f = content_fields<StyledElem>(out);
    // The child is the plain text, so the new entry joined the existing list and there is a single
    // styled layer.
    EXPECT_FALSE(content_is<StyledElem>(f.child));
    ASSERT_EQ(f.styles.size(), 2u);
    // The order matters to front_value, which looks at index 0 alone.
    EXPECT_EQ(f.styles[0].style.property().field_id, kTextDecoField);
    EXPECT_EQ(f.styles[1].style.property().field_id, kTextFillField);
    // The body the element holds is not changed.
    EXPECT_EQ(content_fields<StyledElem>(red_text).styles.size(), 1u);
}

// ---------------------------------------------------------------- raw

Content raw_of(std::size_t lines, std::optional<bool> block, std::optional<HAlignment> align) {
    // Zero lines leaves the lines field unset, not set to an empty list. Block and align are
    // passed as optionals so that a test can leave them unset.
    RawElem::Fields f;
    f.text = RawContent(Str("x"));
    f.block = block;
    f.align = align;
    if (lines) {
        RawLines made;
        for (std::size_t i = 0; i < lines; ++i) {
            // Line texts run a, b, c and so on, so they differ from each other and from the
            // element's own text "x".
            const Str text(std::string(1, static_cast<char>('a' + i)));
            // Line numbers start at 1 while i starts at 0; the total is the same for all lines.
            made.lines.push_back(raw_line_new(static_cast<int64_t>(i + 1), static_cast<int64_t>(lines), text,
                                              text_content_new(text), Span::detached()));
        }
        f.lines = std::move(made);
    }
    return content_new<RawElem>(std::move(f));
}

TEST(TextRules, RawJoinsItsLinesByLineBreaks) {
    // Without lines the element's text "x" is not used as a fallback: the result is empty.
    const Content none = run(&raw_rule_paged, raw_of(0, std::nullopt, std::nullopt), StyleChain());
    EXPECT_TRUE(content_eq(none, content_empty_static()));
    // One line comes back bare, with no sequence around it and no break after it.
    const Content one = run(&raw_rule_paged, raw_of(1, std::nullopt, std::nullopt), StyleChain());
    EXPECT_TRUE(content_is<RawLine>(one));
    const Content three = run(&raw_rule_paged, raw_of(3, false, std::nullopt), StyleChain());
    ASSERT_TRUE(content_is<SequenceElem>(three));
    const ContentList& children = content_fields<SequenceElem>(three).children;
    // Breaks stand between lines and not after the last, so three lines give 3 + 2 = 5 children.
    ASSERT_EQ(children.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        // Even positions hold lines and odd ones hold breaks.
        EXPECT_TRUE(i % 2 ? content_is<LinebreakElem>(children[i]) : content_is<RawLine>(children[i])) << i;
    }
    EXPECT_FALSE(content_fields<LinebreakElem>(children[1]).justify);
}

TEST(TextRules, RawBlockIsAlignedHorizontallyOnly) {
    // Two lines, so that the body is a sequence and can be told apart from a single bare line at
    // the end.
    const Content out = run(&raw_rule_paged, raw_of(2, true, HAlignment::Center), StyleChain());
    ASSERT_TRUE(content_is<BlockElem>(out));
    const BlockElem::Fields& block = content_fields<BlockElem>(out);
    // Width and breakable are left unset rather than given values, so set rules on block can still
    // supply them.
    EXPECT_FALSE(block.width);
    EXPECT_FALSE(block.breakable);
    // The body has two layers, one for being set and one for having content. Both are checked
    // before the double dereference below.
    ASSERT_TRUE(block.body);
    ASSERT_TRUE(*block.body);
    EXPECT_EQ((*block.body)->kind, BlockInner::Kind::Content);
    // Points into `out`, which must therefore stay alive for the rest of the test.
    const Content* inner = &(*block.body)->content;
    ASSERT_TRUE(content_is<StyledElem>(*inner));
    const Property& p = content_fields<StyledElem>(*inner).styles[0].style.property();
    EXPECT_EQ(p.element, &AlignElem::kElement);
    const Alignment* align = p.value.get_if<Alignment>();
    ASSERT_TRUE(align);
    // Equality with a purely horizontal alignment also proves that no vertical part was added.
    EXPECT_EQ(*align, Alignment::h(HAlignment::Center));
    // The alignment wraps the joined lines as a whole, not line by line.
    EXPECT_TRUE(content_is<SequenceElem>(content_fields<StyledElem>(*inner).child));
}

} // namespace glyve::text_rules_test
