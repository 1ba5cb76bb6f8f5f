/*
 * Runs the figure and quote rules on hand-built elements and checks the content they return,
 * without laying it out. The style chain is empty throughout, so a field left unset shows the
 * rule's own default. Structure is compared as text: `block_body` steps into a block and
 * `fn_pieces` turns its sequence into a list of strings. Spans, flags and shared identity are read
 * from the fields instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-layout/src/rules/rules.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/pad.hpp"
#include "glyve-library/src/layout/place.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/model/figure.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/text/markup_elems.hpp"

namespace glyve {
namespace {

using testing::TestEngine;

Content fn_text(std::string_view s) { return text_content_new(Str(s)); }
// An em length with no absolute part, the same shape as the default gap in the figure rule.
Length fn_em(double v) { return Length{Abs::zero(), Em::of(v)}; }

std::string fn_repr(const Content& c) { return content_repr(c).to_string(); }

// The pieces of a sequence (styled content is looked through), each by repr.
std::vector<std::string> fn_pieces(Content c) {
    while (content_is<StyledElem>(c)) c = content_fields<StyledElem>(c).child;
    std::vector<std::string> out;
    // Content that is not a sequence counts as one piece, so callers can compare lists in either
    // case.
    if (!content_is<SequenceElem>(c)) return {fn_repr(c)};
    for (const Content& piece : content_fields<SequenceElem>(c).children) out.push_back(fn_repr(piece));
    return out;
}

// The reference points into `block`, so the caller has to keep that content alive while using it.
const Content& block_body(const Content& block) {
    EXPECT_TRUE(content_is<BlockElem>(block)) << fn_repr(block);
    return content_fields<BlockElem>(block).body->value().content;
}

// ---------------------------------------------------------------- figures

Content caption(std::optional<OuterVAlignment> position) {
    // An empty `position` leaves the field unset, and the rule then falls back to the bottom.
    return content_new<FigureCaption>({.position = position, .body = fn_text("C")});
}

TEST(FigureRule, CaptionGapBodyAndBreak) {
    TestEngine t;
    // A real position, so that the span checks below cannot pass merely because both sides are
    // detached.
    const Span at = span_from_range(testing::test_file_id("/main.glv"), 0, 6);
    struct Case {
        const char* name;
        std::optional<FigureCaptionSetting> caption;
        std::optional<Length> gap;
        std::vector<std::string> body;
    };
    // Made with the same repr as the results, so the cases fix where the caption stands and not
    // how a caption prints.
    const std::string cap = fn_repr(caption(OuterVAlignment::Top));
    const std::string bottom_cap = fn_repr(caption(std::nullopt));
    // The gap of 0.65em is the rule's fallback when neither figure nor styles set one; the last
    // case shows that a gap on the figure replaces it. The paragraph break comes last in every
    // case, with or without a caption.
    const std::vector<Case> cases = {
        {"caption on top", caption(OuterVAlignment::Top), std::nullopt,
         {cap, "v(amount: 0.65em, weak: true)", "[B]", "parbreak()"}},
        {"caption at the default bottom", caption(std::nullopt), std::nullopt,
         {"[B]", "v(amount: 0.65em, weak: true)", bottom_cap, "parbreak()"}},
        {"no caption", std::nullopt, std::nullopt, {"[B]", "parbreak()"}},
        {"gap of 1em", caption(std::nullopt), fn_em(1), {"[B]", "v(amount: 1em, weak: true)", bottom_cap, "parbreak()"}},
    };
    for (const Case& c : cases) {
        const Content figure = content_new<FigureElem>({.body = fn_text("B"), .caption = c.caption, .gap = c.gap}, at);
        const Content shown = figure_rule_paged(figure, t.engine, StyleChain()).value();
        ASSERT_TRUE(content_is<BlockElem>(shown)) << c.name;
        EXPECT_EQ(shown.span(), at) << c.name;
        const BlockElem::Fields& b = content_fields<BlockElem>(shown);
        // All three must be unset, not merely zero or false, so that set rules on blocks can still
        // fill them.
        EXPECT_FALSE(b.breakable || b.width || b.above) << c.name;
        EXPECT_EQ(fn_pieces(block_body(shown)), c.body) << c.name;
        // With a caption, the gap is the second piece whether the caption stands above or below.
        // Without one, the second piece is the paragraph break, so these checks are skipped.
        if (c.caption) {
            // The gap is plain weak spacing: it ends the group before it.
            const Content& seq = block_body(shown);
            const Content& gap = content_fields<SequenceElem>(seq).children[1];
            EXPECT_FALSE(content_fields<VElem>(gap).attach) << c.name;
            EXPECT_EQ(gap.span(), at) << c.name;
        }
    }
}

TEST(FigureRule, FloatingPlacement) {
    TestEngine t;
    const Span at = span_from_range(testing::test_file_id("/main.glv"), 0, 6);
    // Parent scope is accepted here because a placement is set; the next test shows the same scope
    // failing without one.
    const Content automatic = content_new<FigureElem>(
        {.body = fn_text("B"), .placement = FigurePlacement(Smart<VAlignment>::auto_()), .scope = PlacementScope::Parent}, at);
    const Content place = figure_rule_paged(automatic, t.engine, StyleChain()).value();
    ASSERT_TRUE(content_is<PlaceElem>(place));
    EXPECT_EQ(place.span(), at);
    const PlaceElem::Fields& p = content_fields<PlaceElem>(place);
    // The field has to be present and hold auto; leaving it unset would fail.
    EXPECT_TRUE(p.alignment && p.alignment->is_auto());
    EXPECT_EQ(p.scope, PlacementScope::Parent);
    EXPECT_EQ(p.float_, true);
    // Offsets and clearance stay unset for set rules on place to fill.
    EXPECT_FALSE(p.clearance || p.dx || p.dy);
    // The float wraps the same kind of block that a figure in the flow returns.
    EXPECT_TRUE(content_is<BlockElem>(p.body));

    const Content top = content_new<FigureElem>(
        {.body = fn_text("B"), .placement = FigurePlacement(Smart<VAlignment>::custom(VAlignment::Top))}, at);
    const Content top_place = figure_rule_paged(top, t.engine, StyleChain()).value();
    const PlaceElem::Fields& q = content_fields<PlaceElem>(top_place);
    ASSERT_TRUE(q.alignment && q.alignment->is_custom());
    // The figure named just the vertical side; the horizontal centering is added by the rule.
    EXPECT_EQ(q.alignment->get(), Alignment::both(HAlignment::Center, VAlignment::Top));
    // The scope was left unset, so this is the default.
    EXPECT_EQ(q.scope, PlacementScope::Column);
}

TEST(FigureRule, ParentScopeNeedsFloating) {
    TestEngine t;
    const Span at = span_from_range(testing::test_file_id("/main.glv"), 2, 9);
    const Content figure = content_new<FigureElem>({.body = fn_text("B"), .scope = PlacementScope::Parent}, at);
    const SourceResult<Content> shown = figure_rule_paged(figure, t.engine, StyleChain());
    // Stops the test on success, as the next line reads the error.
    ASSERT_FALSE(shown);
    const SourceDiagnostic& d = shown.error()[0];
    EXPECT_EQ(d.message.view(), "parent-scoped placement is only available for floating figures");
    EXPECT_EQ(d.span, at);
    // The count is checked first because the hint is then read by index.
    ASSERT_EQ(d.hints.size(), 1u);
    EXPECT_EQ(d.hints[0].text.view(), "you can enable floating placement with `figure(placement: auto, ..)`");
}

// ----------------------------------------------------------------- quotes

using Attribution = std::optional<std::variant<Label, Content>>;

// The attribution field is set in every quote made here, if only to none, because the value is
// wrapped in a second optional. `block` and `quotes` are passed through, so an empty one stays
// unset and takes the rule's default.
Content quote(std::optional<bool> block, std::optional<Smart<bool>> quotes, Attribution attribution = std::nullopt) {
    return content_new<QuoteElem>({.block = block,
                                   .quotes = quotes,
                                   .attribution = std::optional<Attribution>(std::move(attribution)),
                                   .body = fn_text("q")});
}

// Looks for the opening curly mark, which the body "q" cannot supply itself.
bool has_marks(const Content& c) { return fn_repr(c).find("\u201c") != std::string::npos; }

TEST(QuoteRule, MarksInlineByDefault) {
    TestEngine t;
    struct Case {
        const char* name;
        std::optional<bool> block;
        std::optional<Smart<bool>> quotes;
        bool marks;
    };
    // Two cases leave `quotes` unset and show the default of each form; the other two set it
    // against that default and must win.
    const std::vector<Case> cases = {
        {"inline", std::nullopt, std::nullopt, true},
        {"inline, quotes: false", false, Smart<bool>::custom(false), false},
        {"block", true, std::nullopt, false},
        {"block, quotes: true", true, Smart<bool>::custom(true), true},
    };
    for (const Case& c : cases) {
        const Content shown = quote_rule_paged(quote(c.block, c.quotes), t.engine, StyleChain()).value();
        EXPECT_EQ(has_marks(shown), c.marks) << c.name << ": " << fn_repr(shown);
        // Just block quotes are padded. An unset `block` is read as false here, as in the rule.
        EXPECT_EQ(content_is<PadElem>(shown), c.block.value_or(false)) << c.name;
    }
    // Weak zero spaces stand between the marks and the body.
    const std::vector<std::string> marked = fn_pieces(quote_rule_paged(quote(false, std::nullopt), t.engine, StyleChain()).value());
    // Opening mark, body, closing mark. The body with its weak spaces stays one nested sequence,
    // so it counts as a single piece.
    ASSERT_EQ(marked.size(), 3u);
    EXPECT_EQ(marked[0], "[\u201c]");
    EXPECT_EQ(marked[1], "sequence(\n  h(amount: 0pt, weak: true),\n  [q],\n  h(amount: 0pt, weak: true),\n)");
    EXPECT_EQ(marked[2], "[\u201d]");
}

TEST(QuoteRule, BlockAttributions) {
    TestEngine t;
    const Content shown =
        quote_rule_paged(quote(true, std::nullopt, Attribution(fn_text("Ann"))), t.engine, StyleChain()).value();
    ASSERT_TRUE(content_is<PadElem>(shown));
    // No side of its own: the quote's own styles pad it.
    const PadElem::Fields& pad = content_fields<PadElem>(shown);
    EXPECT_FALSE(pad.left || pad.right || pad.top || pad.bottom);
    EXPECT_TRUE(shown.span().is_detached());
    const ContentList& parts = content_fields<SequenceElem>(pad.body).children;
    // The quote's block, the gap and the attribution line, in that order.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(fn_repr(block_body(parts[0])), "[q]");
    EXPECT_EQ(fn_repr(parts[1]), "v(amount: 0.9em, weak: true)");
    ASSERT_TRUE(content_is<StyledElem>(parts[2]));
    const StyledElem::Fields& styled = content_fields<StyledElem>(parts[2]);
    const StyleChain chain(styled.styles, nullptr);
    // The fallback is the start side, so a missing alignment property would fail the check and not
    // slip through.
    EXPECT_EQ(style_get<Alignment>(chain, AlignElem::kElement, kAlignAlignmentField, Alignment::h(HAlignment::Start)),
              Alignment::h(HAlignment::End));
    // The line holds an em dash, a space and the name, each as its own piece.
    EXPECT_EQ(fn_pieces(block_body(styled.child)), (std::vector<std::string>{"[\u2014]", "[ ]", "[Ann]"}));

    const Content cited =
        quote_rule_paged(quote(true, std::nullopt, Attribution(Label::intern("l"))), t.engine, StyleChain()).value();
    const ContentList& cparts = content_fields<SequenceElem>(content_fields<PadElem>(cited).body).children;
    ASSERT_EQ(cparts.size(), 3u);
    const Content& cline = block_body(content_fields<StyledElem>(cparts[2]).child);
    ASSERT_EQ(fn_pieces(cline).size(), 3u);
    EXPECT_EQ(fn_pieces(cline)[0], "[\u2014]");
    // The citation is the third piece, after the dash and the space.
    const CiteElem::Fields& prose = content_fields<CiteElem>(content_fields<SequenceElem>(cline).children[2]);
    EXPECT_EQ(prose.key, Label::intern("l"));
    // In a block quote the label is cited in prose form; the inline test below expects the form to
    // stay unset.
    EXPECT_EQ(prose.form, CiteForm::Prose);
}

TEST(QuoteRule, InlineAttributions) {
    TestEngine t;
    const Span at = span_from_range(testing::test_file_id("/main.glv"), 1, 3);
    // Marks are switched off so that the first piece is the bare body.
    Content labelled = quote(std::nullopt, Smart<bool>::custom(false), Attribution(Label::intern("l")));
    labelled.set_span(at);
    const Content shown = quote_rule_paged(labelled, t.engine, StyleChain()).value();
    const ContentList& parts = content_fields<SequenceElem>(shown).children;
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(fn_repr(parts[0]), "[q]");
    // Compares addresses: the rule must reuse the shared space and not make a new one.
    EXPECT_EQ(&parts[1].header(), &shared_space().header());
    const CiteElem::Fields& cite = content_fields<CiteElem>(parts[2]);
    EXPECT_EQ(cite.key, Label::intern("l"));
    // Both stay unset, which leaves them to set rules on citations.
    EXPECT_FALSE(cite.form || cite.supplement);
    // The citation takes the position of the whole quote, as the label has none of its own here.
    EXPECT_EQ(parts[2].span(), at);

    const Content content_attr =
        quote_rule_paged(quote(std::nullopt, Smart<bool>::custom(false), Attribution(fn_text("Ann"))), t.engine,
                         StyleChain())
            .value();
    // An inline quote ignores an attribution given as content: the result is the body alone, with
    // no sequence around it.
    EXPECT_EQ(fn_repr(content_attr), "[q]");
}

} // namespace
} // namespace glyve
