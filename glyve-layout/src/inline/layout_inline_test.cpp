/*
 * Tests paragraph layout on two levels: `par_config_for` alone for settings that need no text
 * shaping, and the full pipeline for line positions, widths and errors. `Fx` holds the children,
 * their style chains and the engine; its first chain is the shared one, and later children may
 * have their own. Tests that depend on line breaks use narrow regions and check positions or
 * counts that hold whatever the exact break points are. Expected text widths are measured in the
 * test rather than written down.
 */
#include "glyve-layout/src/inline/layout_inline.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "glyve-layout/src/inline/testing/child_list.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/model/enum.hpp"
#include "glyve-library/src/model/list.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-library/src/model/terms.hpp"

namespace glyve::layout_inline_test {

using testing::text_entry;

struct Fx : testing::ChildList {
    // The first chain serves as the shared one, so a chain added later differs from it for the
    // purposes of `par_config_for`.
    const StyleChain& shared() const { return chains.front()->get(); }
    // The default position permits a first-line indent, but the default base sets none, so tests
    // that do not ask for indents start their lines at zero.
    SourceResult<Fragment> layout(Size region, bool expand = false,
                                  std::optional<ParPosition> position = ParPosition::AfterParagraph,
                                  ParConfigBase base = {}) {
        // A new locator for every call gives repeated layouts the same starting point, which the
        // determinism test needs.
        SplitLocator locator(Locator{});
        return layout_inline(b.host.engine, pairs, locator, shared(), region, expand, position, base);
    }
    Fragment ok(Size region, bool expand = false, std::optional<ParPosition> position = ParPosition::AfterParagraph,
                ParConfigBase base = {}) {
        SourceResult<Fragment> r = layout(region, expand, position, base);
        EXPECT_TRUE(r.is_ok());
        // A failed layout is reported by the expectation and then yields an empty fragment, so
        // callers that index into the result should expect success.
        return r.is_ok() ? std::move(r).value() : Fragment{};
    }
};

Size region(double width_pt) { return Size{Abs::pt(width_pt), Abs::pt(500)}; }
Size unbounded() { return Size{Abs::from_raw(std::numeric_limits<double>::infinity()), Abs::pt(500)}; }

// The x of the first text item of a line frame.
double first_text_x(const Frame& f) {
    // Looks at top-level items only, whose positions are relative to the line frame. Without a
    // text item it returns -1, a value no expected indent here has.
    for (const PositionedItem& item : frame_items(f))
        if (std::holds_alternative<TextItem>(item.second)) return item.first.x.to_pt();
    return -1;
}

// One em is 10pt at the text size of the shared chain, which is where the 10pt in the tests below
// comes from.
ParConfigBase indent_base(bool all) {
    ParConfigBase base;
    base.first_line_indent = ResolvedFirstLineIndent{Length{Abs::zero(), Em::of(1)}, all};
    return base;
}

// A paragraph with no children still takes up a line.
TEST(ParagraphLayout, EmptyParagraphHasOneLine) {
    Fx fx;
    EXPECT_EQ(fx.ok(region(100)).size(), 1u);
}

// Covers each position with and without `all`, and the three kinds of list nesting. The nesting
// counts just for the first paragraph in a container: after another paragraph the indent applies
// in a list too.
TEST(ParagraphLayout, FirstLineIndentByPosition) {
    struct Case {
        const char* name;
        std::optional<ParPosition> position;
        bool all;
        int nesting; // 0 none, 1 list, 2 enumeration, 3 term list
        bool indented;
    };
    const std::vector<Case> cases = {
        {"first", ParPosition::FirstInContainer, false, 0, false},
        {"first, all", ParPosition::FirstInContainer, true, 0, true},
        {"first in a list", ParPosition::FirstInContainer, true, 1, false},
        {"first in an enumeration", ParPosition::FirstInContainer, true, 2, false},
        {"first in a term list", ParPosition::FirstInContainer, true, 3, false},
        {"after a paragraph", ParPosition::AfterParagraph, false, 0, true},
        {"after a paragraph in a list", ParPosition::AfterParagraph, false, 1, true},
        {"after other", ParPosition::AfterOther, false, 0, false},
        {"after other, all", ParPosition::AfterOther, true, 0, true},
        {"no position", std::nullopt, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The nesting is added as styles on top of the shared chain, the same place `inside_list`
        // reads it from.
        Styles nesting;
        if (c.nesting == 1) list_depth_push_level(nesting);
        if (c.nesting == 2) enum_parent_number_push(nesting, 1);
        if (c.nesting == 3)
            nesting.push_back(StyleEntry(
                Property{&TermsElem::kElement, kTermsWithinProperty, PropertyValue::of(true), Span::detached()}));
        Fx fx;
        const StyleChain shared = fx.shared().chain(nesting);
        // No children are passed, because the indent depends on the shared chain, the position and
        // the base alone.
        const ParConfig config = par_config_for({}, shared, c.position, indent_base(c.all));
        EXPECT_EQ(config.first_line_indent, c.indented ? Abs::pt(10) : Abs::zero());
    }
}

// The same right alignment is the far side for English and the start side for Arabic, so the
// indent survives only in the second case.
TEST(ParagraphLayout, IndentOnlyOnTheStartSide) {
    struct Case {
        const char* name;
        const char* lang;
        bool indented;
    };
    for (const Case& c : std::vector<Case>{{"right-aligned ltr", "en", false}, {"right-aligned rtl", "ar", true}}) {
        SCOPED_TRACE(c.name);
        Fx fx;
        const StyleChain& shared =
            fx.chain({text_entry(kTextLangField, testing::lang_code(c.lang)),
                      StyleEntry(Property{&AlignElem::kElement, kAlignAlignmentField,
                                          PropertyValue::of(Alignment::h(HAlignment::Right)), Span::detached()})});
        const ParConfig config = par_config_for({}, shared, ParPosition::AfterParagraph, indent_base(false));
        EXPECT_EQ(config.first_line_indent, c.indented ? Abs::pt(10) : Abs::zero());
    }
}

// In a 60pt region the text needs several lines. The first starts at 10pt and not at 17pt, so the
// hanging indent is not added to the first-line indent; the second starts at the 7pt hanging
// indent.
TEST(ParagraphLayout, IndentsMoveTheLines) {
    Fx fx;
    fx.text("aaa bbb ccc ddd eee fff ggg hhh");
    ParConfigBase base = indent_base(false);
    base.hanging_indent = Abs::pt(7);
    const Fragment lines = fx.ok(region(60), false, ParPosition::AfterParagraph, base);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NEAR(first_text_x(lines[0]), 10, 1e-6);
    EXPECT_NEAR(first_text_x(lines[1]), 7, 1e-6);
}

// Both indents are set in the chain, with `all` on, and still every line starts at zero, because
// the entry passes no position.
TEST(ParagraphLayout, EntryHasNoIndents) {
    Fx fx;
    const StyleChain& shared = fx.chain(
        {StyleEntry(Property{&ParElem::kElement, kParFirstLineIndentField,
                             PropertyValue::of(FirstLineIndent{Length{Abs::pt(20), Em::zero()}, true}), Span::detached()}),
         StyleEntry(Property{&ParElem::kElement, kParHangingIndentField,
                             PropertyValue::of(Length{Abs::pt(15), Em::zero()}), Span::detached()})});
    fx.add(content_new<TextElem>({Str("aaa bbb ccc ddd eee fff ggg hhh")}), shared);
    SplitLocator locator(Locator{});
    SourceResult<Fragment> r = layout_inline_entry(fx.b.host.engine, fx.pairs, locator, shared, region(60), false);
    ASSERT_TRUE(r.is_ok());
    ASSERT_GE(r.value().size(), 2u);
    for (const Frame& line : r.value()) EXPECT_NEAR(first_text_x(line), 0, 1e-6);
}

// Goes through the choice between natural and full width. The natural width of "short" is measured
// once in an unbounded region and then serves as the yardstick.
TEST(ParagraphLayout, Width) {
    Fx natural;
    natural.text("short");
    const double text_width = natural.ok(unbounded())[0].size.width.to_pt();
    EXPECT_GT(text_width, 10);
    // A wider region without `expand` leaves the width as it was.
    EXPECT_NEAR(natural.ok(region(200))[0].size.width.to_pt(), text_width, 1e-6);
    EXPECT_EQ(natural.ok(region(200), true)[0].size.width, Abs::pt(200));
    // Expanding in an unbounded region falls back to the natural width, as there is no finite
    // width to fill.
    EXPECT_NEAR(natural.ok(unbounded(), true)[0].size.width.to_pt(), text_width, 1e-6);

    Fx hanging; // the second line is the widest and hangs by 7pt
    hanging.text("a").add(content_new<LinebreakElem>({std::nullopt})).text("short");
    ParConfigBase base;
    base.hanging_indent = Abs::pt(7);
    const Fragment lines = hanging.ok(unbounded(), false, ParPosition::AfterParagraph, base);
    ASSERT_EQ(lines.size(), 2u);
    // The paragraph's width includes the hanging indent: 7pt plus the width of "short", the longer
    // of the two lines.
    EXPECT_NEAR(lines[1].size.width.to_pt(), 7 + text_width, 1e-6);

    Fx boxed; // a fractional box stretches the paragraph without `expand`
    BoxElem::Fields box{};
    box.width = Sizing::of_fr(Fraction::of(1));
    boxed.text("a").add(content_new<BoxElem>(std::move(box)));
    // The fractional box takes what the letter leaves of the 200pt, so the line fills the region
    // with `expand` off.
    EXPECT_EQ(boxed.ok(region(200))[0].size.width, Abs::pt(200));
}

// The German child differs from the shared chain's language, so the paragraph has none. Removing
// it leaves an English child that agrees with the shared chain, and the language comes back.
TEST(ParagraphLayout, MixedLanguagesHaveNoLanguage) {
    Fx fx;
    fx.add(content_new<TextElem>({Str("word")}), fx.chain({text_entry(kTextLangField, testing::lang_code("en"))}));
    fx.add(content_new<TextElem>({Str("Wort")}), fx.chain({text_entry(kTextLangField, testing::lang_code("de"))}));
    EXPECT_FALSE(par_config_for(fx.pairs, fx.shared(), ParPosition::AfterParagraph, {}).lang.has_value());
    fx.pairs.pop_back();
    EXPECT_EQ(par_config_for(fx.pairs, fx.shared(), ParPosition::AfterParagraph, {}).lang, testing::lang_code("en"));
}

// Automatic hyphenation follows justification: on when justified, off otherwise. The added child
// sets it explicitly while the shared chain leaves it automatic, and this mix leaves the
// paragraph's setting unset.
TEST(ParagraphLayout, HyphenateUniformOrMixed) {
    Fx fx;
    fx.text("a");
    ParConfigBase justified;
    justified.justify = true;
    EXPECT_EQ(par_config_for(fx.pairs, fx.shared(), std::nullopt, justified).hyphenate, std::optional<bool>(true));
    EXPECT_EQ(par_config_for(fx.pairs, fx.shared(), std::nullopt, {}).hyphenate, std::optional<bool>(false));
    fx.add(content_new<TextElem>({Str("b")}), fx.chain({text_entry(kTextHyphenateField, Smart<bool>::custom(true))}));
    EXPECT_FALSE(par_config_for(fx.pairs, fx.shared(), std::nullopt, {}).hyphenate.has_value());
}

// With the line breaking mode left automatic, justification alone decides it.
TEST(ParagraphLayout, StrategyFollowsJustify) {
    Fx fx;
    ParConfigBase justified;
    justified.justify = true;
    EXPECT_EQ(par_config_for({}, fx.shared(), std::nullopt, justified).linebreaks, Linebreaks::Optimized);
    EXPECT_EQ(par_config_for({}, fx.shared(), std::nullopt, {}).linebreaks, Linebreaks::Simple);
}

// An inline callback that produces no pieces, only an error with a message the test can recognise.
SourceResult<std::vector<InlinePiece>> failing(const Content&, Engine&, Locator&, const StyleChain&, Size) {
    return err(diagnostics_from_one(SourceDiagnostic::error(Span::detached(), Str("inline failed"))));
}

// The text before the failing child is fine by itself, yet the result is the error and no partial
// lines.
TEST(ParagraphLayout, InlineErrorIsTheResult) {
    Fx fx;
    fx.text("a").add(inline_new(InlineCallback{content_empty_static(), &failing}));
    SourceResult<Fragment> r = fx.layout(region(100));
    ASSERT_FALSE(r.is_ok());
    EXPECT_EQ(r.error().at(0).message.view(), "inline failed");
}

// Lays the same children out twice and compares the frames by hash, line by line. Justification
// brings in the optimized breaking, and the narrow region gives it more than two lines to choose
// breaks for.
TEST(ParagraphLayout, RunsAreDeterministic) {
    Fx fx;
    fx.text("The quick brown fox jumps over the lazy dog, again and again and again.");
    ParConfigBase justified;
    justified.justify = true;
    const Fragment a = fx.ok(region(80), false, ParPosition::AfterParagraph, justified);
    const Fragment b = fx.ok(region(80), false, ParPosition::AfterParagraph, justified);
    // The counts must match before the loop, which uses one index for both fragments.
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 2u);
    for (std::size_t i = 0; i < a.size(); ++i) {
        Sip13Hasher128 ha, hb;
        frame_hash(a[i], ha);
        frame_hash(b[i], hb);
        EXPECT_EQ(ha.finish128(), hb.finish128()) << i;
    }
}

} // namespace glyve::layout_inline_test
