/*
 * Feeds small child lists through collect_paragraph in a region 200 by 100 pt and checks what
 * comes back. The fixture gathers children and style chains, collect() runs them with a fresh
 * locator, and the tests then compare the text, the segments and the span runs with each other.
 * Lengths are counted in UTF-8 bytes, and a child that adds no text can still leave a run of
 * length 0. Element and box layout is replaced by stub callbacks, so frame sizes are known
 * exactly.
 */
#include "glyve-layout/src/inline/collect.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "glyve-layout/src/inline/testing/child_list.hpp"
#include "glyve-library/src/introspection/tag_elem.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/text/case.hpp"
#include "glyve-library/src/foundations/url.hpp"
#include "glyve-library/src/model/link.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-layout/src/inline/style_readers.hpp"
#include "glyve-library/src/text/markup_elems.hpp"

namespace glyve::collect_test {

using testing::ParBuilder;
using testing::TestChain;
using testing::text_entry;

// A failed collection is reported here and turned into an empty one, so the caller's own checks go
// on and fail on sizes. Tests that expect an error must therefore call collect_paragraph
// themselves.
struct Fx : testing::ChildList {
    ParCollection collect() {
        SplitLocator locator(Locator{});
        SourceResult<ParCollection> r =
            collect_paragraph(b.host.engine, pairs, locator, Size{Abs::pt(200), Abs::pt(100)}, config);
        EXPECT_TRUE(r.is_ok());
        return r.is_ok() ? std::move(r).value() : ParCollection{};
    }
};

Spacing pt(double v) { return testing::spacing_pt(v); }

// Both at() and std::get throw, so a missing segment or a text segment where an item is expected
// ends the test instead of reading a wrong value.
const ParItem& item_at(const ParCollection& c, std::size_t i) { return std::get<ParItem>(c.segments.at(i)); }

TEST(InlineCollection, WeakSpacingMergesIntoTheLarger) {
    Fx weak;
    weak.h(pt(1), true).h(pt(2), true);
    const ParCollection c = weak.collect();
    ASSERT_EQ(c.segments.size(), 1u);
    EXPECT_EQ(std::get<AbsoluteSpacing>(item_at(c, 0)).amount, Abs::pt(2));
    EXPECT_EQ(c.text, " ");
    ASSERT_EQ(c.spans.size(), 2u);
    // The second spacing adds no text of its own, since it was merged into the first, but its run
    // is still there with length 0.
    EXPECT_EQ(c.spans[1].len, 0u);

    Fx mixed;
    // Only two weak spacings merge; a weak one followed by a strong one keeps both.
    mixed.h(pt(1), true).h(pt(2), false);
    EXPECT_EQ(mixed.collect().segments.size(), 2u);
}

TEST(InlineCollection, ZeroSpacingLeavesNoTrace) {
    Fx fx;
    // Zero is dropped for both kinds, absolute and fractional, and unlike a merged spacing it
    // leaves not even an empty run.
    fx.h(pt(0)).h(Spacing::of_fr(Fraction::of(0)));
    const ParCollection c = fx.collect();
    EXPECT_TRUE(c.segments.empty());
    EXPECT_TRUE(c.spans.empty());
    EXPECT_TRUE(c.text.empty());
}

TEST(InlineCollection, IndentsComeFirstWithOneByteRuns) {
    Fx fx;
    fx.config.first_line_indent = Abs::pt(12);
    fx.config.hanging_indent = Abs::pt(5);
    fx.text("a");
    const ParCollection c = fx.collect();
    ASSERT_EQ(c.segments.size(), 3u);
    EXPECT_EQ(std::get<AbsoluteSpacing>(item_at(c, 0)).amount, Abs::pt(12));
    // The hanging indent enters the first line as a negative item because line commit starts each
    // left-to-right line at that indent: 5 + 12 − 5 puts the text at 12.
    EXPECT_EQ(std::get<AbsoluteSpacing>(item_at(c, 1)).amount, Abs::pt(-5));
    ASSERT_EQ(c.spans.size(), 3u);
    EXPECT_EQ(c.spans[0].len, 1u);
    EXPECT_EQ(c.spans[1].len, 1u);
    // The indent comes from the paragraph's settings and not from a child, so there is no source
    // position to point to.
    EXPECT_TRUE(c.spans[0].span.is_detached());
}

TEST(InlineCollection, OtherDirectionIsEmbeddedInItsSegment) {
    Fx fx;
    // Arabic runs against the paragraph's direction, so its text is wrapped in a right-to-left
    // embedding mark and the mark that ends it.
    fx.add(content_new<TextElem>({Str("\u0628\u0628")}), fx.chain({text_entry(kTextLangField, testing::lang_code("ar"))}));
    const ParCollection c = fx.collect();
    ASSERT_EQ(c.segments.size(), 1u);
    EXPECT_EQ(c.text, "\u202B\u0628\u0628\u202C");
    // The segment's length includes both marks: 3 + 2 + 2 + 3 = 10 bytes.
    EXPECT_EQ(std::get<TextSegment>(c.segments[0]).len, c.text.size());
}

TEST(InlineCollection, CaseTransformAppliesToTheText) {
    Fx fx;
    fx.add(content_new<TextElem>({Str("Abc")}), fx.chain({text_entry(kTextCaseField, Case::Upper)}));
    EXPECT_EQ(fx.collect().text, "ABC");
}

// Stands in for an inline element that yields a frame and then a spacing, so one child has to
// become several items.
SourceResult<std::vector<InlinePiece>> two_pieces(const Content&, Engine&, Locator&, const StyleChain&, Size) {
    std::vector<InlinePiece> out;
    out.emplace_back(frame_new(Size{Abs::pt(4), Abs::pt(6)}));
    out.emplace_back(InlineSpacing{Abs::pt(3), false});
    return out;
}
SourceResult<std::vector<InlinePiece>> failing(const Content&, Engine&, Locator&, const StyleChain&, Size) {
    return err(diagnostics_from_one(SourceDiagnostic::error(Span::detached(), Str("inline failed"))));
}

// The pieces sit between a left-to-right isolate and its end mark, so their order is not mixed
// with the text around them. The frame is one object replacement character in the text and the
// spacing one space.
TEST(InlineCollection, InlineElementIsIsolated) {
    Fx fx;
    fx.text("a").add(inline_new(InlineCallback{content_empty_static(), &two_pieces}));
    const ParCollection c = fx.collect();
    ASSERT_EQ(c.segments.size(), 5u);
    EXPECT_EQ(std::get<SkipText>(item_at(c, 1)).text.view(), "\u2066");
    EXPECT_EQ(std::get<InlineFrame>(item_at(c, 2)).frame.size.width, Abs::pt(4));
    EXPECT_EQ(std::get<AbsoluteSpacing>(item_at(c, 3)).amount, Abs::pt(3));
    EXPECT_EQ(std::get<SkipText>(item_at(c, 4)).text.view(), "\u2069");
    EXPECT_EQ(c.text, "a\u2066\uFFFC \u2069");
    ASSERT_EQ(c.spans.size(), 2u);
    // One run covers all that the element produced: 3 + 3 + 1 + 3 = 10 of the 11 bytes, the first
    // being the "a".
    EXPECT_EQ(c.spans[1].len, c.text.size() - 1);
}

TEST(InlineCollection, InlineElementErrorIsTheResult) {
    Fx fx;
    fx.text("a").add(inline_new(InlineCallback{content_empty_static(), &failing}));
    // Calls the collector directly, as collect() would count the expected error as a test failure.
    SplitLocator locator(Locator{});
    SourceResult<ParCollection> r =
        collect_paragraph(fx.b.host.engine, fx.pairs, locator, Size{Abs::pt(200), Abs::pt(100)}, fx.config);
    ASSERT_FALSE(r.is_ok());
    EXPECT_EQ(r.error().at(0).message.view(), "inline failed");
}

TEST(InlineCollection, SmartQuotes) {
    // Hides the text-case type of the same name, used in an earlier test, within this function.
    struct Case {
        const char* name;
        std::vector<std::variant<std::string, bool>> children; // text, or a quote (double?)
        std::string text;
    };
    // After a digit the result depends on what is open: with nothing open the quote becomes a
    // prime, with a double quote open it closes that one. A bracket before the quote makes it open
    // again, even inside an open quote.
    const std::vector<Case> cases = {
        {"apostrophe", {std::string("it"), false, std::string("s")}, "it\u2019s"},
        {"single after space", {std::string("a "), false, std::string("b")}, "a \u2018b"},
        {"double pair", {true, std::string("a"), true}, "\u201Ca\u201D"},
        {"inch", {std::string("1"), true}, "1\u2033"},
        {"foot", {std::string("1"), false}, "1\u2032"},
        {"digit inside an open double", {true, std::string("1"), true}, "\u201C1\u201D"},
        {"open after a bracket", {true, std::string("a ("), true}, "\u201Ca (\u201C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fx fx;
        for (const auto& child : c.children) {
            if (const auto* s = std::get_if<std::string>(&child)) fx.text(*s);
            else fx.quote(std::get<bool>(child));
        }
        EXPECT_EQ(fx.collect().text, c.text);
    }
}

TEST(InlineCollection, DisabledQuotesAreStraight) {
    Fx fx;
    fx.add(content_new<SmartQuoteElem>({true, false, std::nullopt, std::nullopt}))
        .add(content_new<SmartQuoteElem>({false, false, std::nullopt, std::nullopt}));
    EXPECT_EQ(fx.collect().text, "\"'");
}

TEST(InlineCollection, QuoteDepthIsRecordedToThirtyTwo) {
    const QuoteStrings quotes = {"\u2018", "\u2019", "\u201C", "\u201D"};
    QuoteState state;
    // The 33rd call still returns an opening quote but leaves the depth at 32, since the mask has
    // 32 bits and a shift by 32 would be undefined.
    for (int i = 0; i < 33; ++i) EXPECT_EQ(smart_quote_resolve(state, true, U' ', quotes), "\u201C");
    EXPECT_EQ(state.depth, 32);
    // A letter before the quote closes the innermost recorded one, so 32 calls bring the depth
    // back to 0.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(smart_quote_resolve(state, true, U'a', quotes), "\u201D");
    EXPECT_EQ(state.depth, 0);
    EXPECT_EQ(smart_quote_resolve(state, true, U'a', quotes), "\u201C"); // the 33rd was never recorded
}

TEST(InlineCollection, ForeignElementWarnsAndIsDropped) {
    Fx fx;
    // A span of its own lets the last check show that the warning points at the dropped element
    // and not at its neighbour.
    const Span span = Span::from_raw((uint64_t{7} << 48) | 42);
    fx.text("a").add(content_new<BlockElem>({}).spanned(span));
    const ParCollection c = fx.collect();
    EXPECT_EQ(c.text, "a");
    ASSERT_EQ(c.spans.size(), 2u);
    // The dropped block leaves an empty run but no segment text.
    EXPECT_EQ(c.spans[1].len, 0u);
    const auto& warnings = fx.b.host.test.sink.warnings;
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message.view(), "block may not occur inside of a paragraph and was ignored");
    EXPECT_EQ(warnings[0].span, span);
}

TEST(InlineCollection, TagGivesAMarkerAndAnEmptyRun) {
    Fx fx;
    fx.text("a").add(tag_elem_new(Tag{Tag::Kind::End}));
    const ParCollection c = fx.collect();
    EXPECT_EQ(c.text, "a");
    ASSERT_EQ(c.segments.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<TagMarker>(item_at(c, 1)));
    EXPECT_EQ(c.spans.at(1).len, 0u);
}

TEST(InlineCollection, TextOfOneChainFormsOneSegment) {
    Fx fx;
    fx.text("ab").add(shared_space()).text("cd");
    const ParCollection c = fx.collect();
    EXPECT_EQ(c.text, "ab cd");
    ASSERT_EQ(c.segments.size(), 1u);
    // Segments join by chain, runs do not: each of the three children keeps its own, so a place in
    // the text can still be traced to its source.
    EXPECT_EQ(c.spans.size(), 3u);

    Fx other; // the same settings in another chain: a segment of its own
    other.text("ab").add(content_new<TextElem>({Str("cd")}), other.chain());
    EXPECT_EQ(other.collect().segments.size(), 2u);
}

TEST(InlineCollection, FractionalBoxWaitsForCommit) {
    Fx fx; // no layout routine is installed: laying the box out would fail
    BoxElem::Fields box{};
    box.width = Sizing::of_fr(Fraction::of(1));
    fx.add(content_new<BoxElem>(std::move(box)));
    const ParCollection c = fx.collect();
    ASSERT_EQ(c.segments.size(), 1u);
    const auto& spacing = std::get<FractionalSpacing>(item_at(c, 0));
    EXPECT_EQ(spacing.fraction.get(), 1.0);
    // The box travels inside the spacing item, because line commit needs it once the share of the
    // free width is known.
    EXPECT_TRUE(spacing.box.has_value());
}

// Whether a link was active for each box body laid out.
std::vector<bool> linked_bodies;
// A plain function has nowhere to keep results, so it writes to the global list, which a test must
// clear before use.
SourceResult<Frame> recording_body(Engine&, const Content&, Locator&, StyleChain styles, const LayoutRegion&) {
    linked_bodies.push_back(link_current_in(styles).dest.has_value());
    return frame_new(Size{Abs::pt(5), Abs::pt(8)});
}

TEST(InlineCollection, BoxInALinkIsLinkedOnce) {
    Fx fx;
    fx.b.host.test.routines.layout_frame = &recording_body;
    linked_bodies.clear();
    const StyleChain& linked = fx.chain({StyleEntry(Property{
        &LinkElem::kElement, kLinkCurrentField, PropertyValue::of(LinkDestination{*url_new(Str("https://x"))}),
        Span::detached()})});
    fx.add(content_new<BoxElem>({.body = BoxBody(text_content_new(Str("x")))}), linked);
    const ParCollection c = fx.collect();
    // The link is taken out of the styles before the body is laid out; otherwise the body would
    // add a link of its own beneath the one over the box.
    ASSERT_EQ(linked_bodies, std::vector<bool>{false}); // the body itself is not linked
    const Frame& frame = std::get<InlineFrame>(item_at(c, 0)).frame;
    std::size_t links = 0;
    for (const PositionedItem& item : frame_items(frame)) links += std::holds_alternative<LinkItem>(item.second);
    EXPECT_EQ(links, 1u); // the link goes over the whole box
    EXPECT_EQ(c.text, "\uFFFC");
}

} // namespace glyve::collect_test
