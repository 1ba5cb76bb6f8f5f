/*
 * Checks the outline, entry and bibliography rules by calling them directly and taking the
 * returned content apart, without laying it out. OutlineRun supplies a small paged document and an
 * engine over it; show_entry and entry_parts run the entry rule and unwrap its result. Most
 * bibliography cases pass handmade works to bibliography_show_paged, with the location of
 * ob_bibliography as the key that joins the two. The last case also goes through
 * bibliography_rule_paged to reach its errors and its fault.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-layout/src/grid/mod.hpp"
#include "glyve-layout/src/rules/rules.hpp"
#include "glyve-layout/src/shapes/layout_stand_in.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/testing/paged_doc.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/grid/grid.hpp"
#include "glyve-library/src/layout/grid/resolve.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/math/equation_caps.hpp"
#include "glyve-library/src/math/equation_elem.hpp"
#include "glyve-library/src/model/heading.hpp"
#include "glyve-library/src/model/outline.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/model/strong.hpp"
#include "glyve-library/src/pdf/accessibility/marker_tag.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {
namespace {

using testing::TestEngine;

Content ob_text(std::string_view s) { return text_content_new(Str(s)); }
std::string ob_repr(const Content& c) { return content_repr(c).to_string(); }
// The second half is fixed, so the number alone tells locations apart. Elements of one test need
// different numbers; the outline uses 99 and the bibliography 50 to stay clear of the small ones.
Location ob_loc(uint64_t n) { return Location{n, 0x77}; }

// The parse result is dereferenced unchecked, so the pattern must be a valid one.
Numbering ob_pattern(std::string_view s) { return Numbering(*numbering_pattern_parse(s)); }

// The numbering field is always set: its inner optional is empty for an unnumbered heading, which
// states "no numbering" instead of leaving the choice to the styles. An absent outlined argument,
// in contrast, leaves that field unset.
Content ob_heading(uint64_t n, std::size_t level, bool numbered, std::optional<bool> outlined = std::nullopt) {
    HeadingElem::Fields f{.level = heading_level_custom(level),
                          .numbering = std::optional<std::optional<Numbering>>(
                              numbered ? std::optional<Numbering>(ob_pattern("1.1")) : std::nullopt),
                          .outlined = outlined,
                          .body = ob_text("Intro")};
    return testing::located_at(content_new<HeadingElem>(std::move(f)), ob_loc(n));
}

// An engine over a document of the given elements and pages, its
// `layout_frame` the stand-in.
struct OutlineRun {
    TestEngine t;
    testing::PagedDoc doc;
    // Built from doc at the end of the constructor, so later changes to doc are not meant to reach
    // it.
    PagedIntrospectorPtr paged;
    OutlineRun(std::vector<Content> elements, std::vector<std::size_t> pages) {
        testing::install_layout_stand_in(t);
        doc.elements = std::move(elements);
        // Pages run parallel to the elements: pages {1, 1, 5, 6} put the third element on page 5.
        doc.pages = std::move(pages);
        paged = doc.build();
    }
    // The engine only refers to members of this object, so the OutlineRun must outlive it. Engines
    // made by repeated calls share one sink.
    Engine engine() {
        return Engine{Tracked<World>(t.world), LibraryRef(t.library, t.library_hash), Tracked<Introspector>(*paged),
                      Tracked<Traced>(t.traced), TrackedSink(t.sink), Route()};
    }
};

Content ob_outline(OutlineElem::Fields f = {}) {
    return testing::located_at(content_new<OutlineElem>(std::move(f)), ob_loc(99));
}

// The outline's body marker and what it holds.
const Content& outline_marker(const Content& shown) {
    // With a title the rule returns a sequence that ends in the marker, without one the marker
    // alone. The returned reference points into the argument, which the caller has to keep alive.
    const Content& last = content_is<SequenceElem>(shown) ? content_fields<SequenceElem>(shown).children.back() : shown;
    EXPECT_TRUE(content_is<PdfMarkerTag>(last));
    EXPECT_EQ(content_fields<PdfMarkerTag>(last).kind, PdfMarkerKind::of(PdfMarkerKind::Variant::OutlineBody));
    return last;
}

// Lists the levels in document order. The marker's body has three shapes: a sequence for several
// entries, the entry itself for a single one, and empty content for none, which gives an empty
// list.
std::vector<uint64_t> entry_levels(const Content& marker) {
    const Content& body = content_fields<PdfMarkerTag>(marker).body;
    std::vector<Content> entries;
    if (content_is<SequenceElem>(body)) {
        for (const Content& c : content_fields<SequenceElem>(body).children) entries.push_back(c);
    } else if (content_is<OutlineEntry>(body)) {
        entries.push_back(body);
    }
    std::vector<uint64_t> levels;
    for (const Content& e : entries) levels.push_back(content_fields<OutlineEntry>(e).level.value);
    return levels;
}

// The only heading opts out of the outline, which leaves the body empty. The marker must be there
// all the same, after the default title or alone.
TEST(OutlineRule, TitleAndEmptyBody) {
    OutlineRun run({ob_heading(1, 1, true, false)}, {1});
    Engine e = run.engine();
    const Content shown = outline_rule_paged(ob_outline(), e, StyleChain()).value();
    ASSERT_TRUE(content_is<SequenceElem>(shown));
    const ContentList& parts = content_fields<SequenceElem>(shown).children;
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(content_is<HeadingElem>(parts[0]));
    EXPECT_EQ(ob_repr(content_fields<PdfMarkerTag>(outline_marker(shown)).body), "[]");

    OutlineElem::Fields untitled;
    // A custom title of nothing switches the title off; the unset field in the first half of the
    // test yields the default heading.
    untitled.title = OutlineTitle::custom(std::nullopt);
    const Content bare = outline_rule_paged(ob_outline(std::move(untitled)), e, StyleChain()).value();
    EXPECT_TRUE(content_is<PdfMarkerTag>(bare));
    EXPECT_EQ(ob_repr(content_fields<PdfMarkerTag>(bare).body), "[]");
}

// The headings have levels 1, 2, 3, 2 and 1, and the fourth is not outlined. Depth 2 also drops
// the level 3 heading, leaving 1, 2, 1; without a depth the result is 1, 2, 3, 1.
TEST(OutlineRule, DepthAndOutlinedFlag) {
    OutlineRun run({ob_heading(1, 1, true), ob_heading(2, 2, true), ob_heading(3, 3, true), ob_heading(4, 2, true, false),
                    ob_heading(5, 1, true)},
                   {1, 1, 1, 1, 1});
    Engine e = run.engine();
    OutlineElem::Fields f;
    f.depth = OutlineDepth(PositiveUsize{2});
    const Content shown = outline_rule_paged(ob_outline(std::move(f)), e, StyleChain()).value();
    EXPECT_EQ(entry_levels(outline_marker(shown)), (std::vector<uint64_t>{1, 2, 1}));
    const Content all = outline_rule_paged(ob_outline(), e, StyleChain()).value();
    EXPECT_EQ(entry_levels(outline_marker(all)), (std::vector<uint64_t>{1, 2, 3, 1}));
}

// A target can select elements that have no outline form. The rule must fail and not skip them.
TEST(OutlineRule, TargetWithoutOutlineCapability) {
    const Content strong = testing::located_at(content_new<StrongElem>({std::nullopt, ob_text("s")}), ob_loc(1));
    OutlineRun run({strong}, {1});
    Engine e = run.engine();
    const Span at = span_from_range(testing::test_file_id("/main.glv"), 0, 7);
    OutlineElem::Fields f;
    f.target = LocatableSelector{Selector::elem(StrongElem::kElement)};
    Content outline = ob_outline(std::move(f));
    // Gives the outline a span of its own, so the last check can tell that the error points at the
    // outline and not at the selected element.
    outline.set_span(at);
    const SourceResult<Content> shown = outline_rule_paged(outline, e, StyleChain());
    ASSERT_FALSE(shown);
    EXPECT_EQ(shown.error()[0].message.view(), "cannot outline strong");
    EXPECT_EQ(shown.error()[0].span, at);
}

// ------------------------------------------------------------ entries

struct EntryShown {
    std::string alt;
    Content body = content_empty_static();
    // Found through a chain over the styles member, which is kept here for that reason; null when
    // the styles carry no link.
    const LinkDestination* dest = nullptr;
    Styles styles;
};

SourceResult<Content> show_entry(OutlineRun& run, const Content& element, std::size_t level) {
    Engine e = run.engine();
    const Content entry = content_new<OutlineEntry>({PositiveUsize{level}, element, std::nullopt});
    // An entry outside an outline has no outline to ask for its settings, so the test supplies one
    // through the style property that is set for entries.
    const Styles styles{StyleEntry(Style(Property{&OutlineEntry::kElement, kOutlineEntryOutlineProperty,
                                                  PropertyValue::of(std::optional<Content>(ob_outline())),
                                                  Span::detached()}))};
    // The entry was created without a location, so this also runs the rule with a context that has
    // none.
    return outline_entry_rule_paged(entry, e, StyleChain(styles, nullptr));
}

// The expected nesting is a styled element that carries the link destination, around a link marker
// that holds the alternative text and the visible body.
EntryShown entry_parts(const Content& shown) {
    EntryShown out;
    EXPECT_TRUE(content_is<StyledElem>(shown));
    const StyledElem::Fields& styled = content_fields<StyledElem>(shown);
    out.styles = styled.styles;
    out.dest = link_destination_in(StyleChain(out.styles, nullptr));
    EXPECT_TRUE(content_is<LinkMarker>(styled.child));
    out.alt = content_fields<LinkMarker>(styled.child).alt.str().to_string();
    out.body = content_fields<LinkMarker>(styled.child).body;
    return out;
}

// Headings of levels 1, 2 and 2 count as 1, 1.1 and 1.2, so the third has the prefix 1.2. It sits
// on page 5, and the link must name its location, not the page.
TEST(OutlineEntryRule, AlternativeTextAndLink) {
    OutlineRun run({ob_heading(1, 1, true), ob_heading(2, 2, true), ob_heading(3, 2, true), ob_heading(4, 1, false)},
                   {1, 1, 5, 6});
    const EntryShown numbered = entry_parts(show_entry(run, run.doc.elements[2], 2).value());
    EXPECT_EQ(numbered.alt, "1.2 \u201cIntro\u201d page 5");
    ASSERT_NE(numbered.dest, nullptr);
    EXPECT_EQ(std::get<Location>(numbered.dest->repr), ob_loc(3));
    // Indented: the prefix hangs in the block's inset.
    ASSERT_TRUE(content_is<BlockElem>(numbered.body));
    EXPECT_TRUE(content_fields<BlockElem>(numbered.body).inset) << ob_repr(numbered.body);

    const EntryShown unnumbered = entry_parts(show_entry(run, run.doc.elements[3], 1).value());
    // No numbering means no prefix, but the space that would follow it remains in front of the
    // quote.
    EXPECT_EQ(unnumbered.alt, " \u201cIntro\u201d page 6");
}

// An equation takes the branch without outline indentation, so its block must have no inset, and
// neither width nor spacing above.
TEST(OutlineEntryRule, EquationsArePlainBlocks) {
    // A library gives the equation its outline capability; this test builds none.
    equation_capabilities_install(equation_capabilities());
    const Content eq = testing::located_at(content_new<EquationElem>({.block = true, .body = ob_text("x")}), ob_loc(1));
    OutlineRun run({eq}, {1});
    const SourceResult<Content> shown = show_entry(run, eq, 1);
    // The assertion prints the error, since a missing outline capability would otherwise show up
    // only as a failed unwrap.
    ASSERT_TRUE(shown) << testing::only_error(shown);
    const EntryShown parts = entry_parts(*shown);
    ASSERT_TRUE(content_is<BlockElem>(parts.body)) << ob_repr(parts.body);
    const BlockElem::Fields& b = content_fields<BlockElem>(parts.body);
    EXPECT_FALSE(b.inset || b.width || b.above);
}

// The outlined heading is a separate one, created without a location; the located heading in the
// document does not help it. There is nothing to link to, so the rule must fail with its hint
// intact.
TEST(OutlineEntryRule, ElementWithoutLocation) {
    OutlineRun run({ob_heading(1, 1, false)}, {1});
    HeadingElem::Fields f{.level = heading_level_custom(1), .body = ob_text("Intro")};
    const Content loose = content_new<HeadingElem>(std::move(f));
    const SourceResult<Content> shown = show_entry(run, loose, 1);
    ASSERT_FALSE(shown);
    EXPECT_EQ(shown.error()[0].message.view(), "heading must have a location");
    ASSERT_EQ(shown.error()[0].hints.size(), 1u);
    EXPECT_EQ(shown.error()[0].hints[0].text.view(), "try using a show rule to customize the outline.entry instead");
}

// -------------------------------------------------------- bibliographies

Content ob_bibliography() {
    BibliographyElem::Fields f;
    // Switches the title off, so the rule's result is the marker alone and the tests can open it
    // directly.
    f.title = Smart<std::optional<Content>>::custom(std::nullopt);
    return testing::located_at(content_new<BibliographyElem>(std::move(f)), ob_loc(50));
}

// Files the references under location 50, the one ob_bibliography has. With any other number the
// lookup would not find them.
Works works_of(std::vector<RenderedReference> refs, bool hanging) {
    Works works;
    works.references.push_back({ob_loc(50), BibliographyReferences{std::move(refs), hanging}});
    return works;
}

// Both references have prefixes, which selects the grid. The marker must hold a block whose
// callback is the grid layouter, and that block's content is the grid itself.
TEST(BibliographyRule, PrefixedReferencesFormAGrid) {
    TestEngine t;
    const Works works = works_of({{ob_loc(51), ob_text("A."), ob_text("[1]")}, {ob_loc(52), ob_text("B."), ob_text("[2]")}},
                                 false);
    const Content shown = bibliography_show_paged(ob_bibliography(), works, t.engine, StyleChain()).value();
    ASSERT_TRUE(content_is<PdfMarkerTag>(shown));
    EXPECT_EQ(content_fields<PdfMarkerTag>(shown).kind, PdfMarkerKind::bibliography(true));
    const Content& block = content_fields<PdfMarkerTag>(shown).body;
    ASSERT_TRUE(content_is<BlockElem>(block));
    const BlockInner& inner = content_fields<BlockElem>(block).body->value();
    ASSERT_EQ(inner.kind, BlockInner::Kind::MultiLayouter);
    EXPECT_EQ(inner.multi, &layout_grid_elem);
    const GridElem::Fields& grid = content_fields<GridElem>(inner.content);
    const Rel gutter{Ratio::zero(), Length{Abs::zero(), Em::of(0.65)}};
    // The row gutter follows the paragraph spacing, which is 1.2em under an empty style chain; the
    // column gutter is the rule's own 0.65em.
    const Rel rows{Ratio::zero(), Length{Abs::zero(), Em::of(1.2)}};
    ASSERT_EQ(grid.columns->size(), 2u);
    EXPECT_EQ((*grid.columns)[0], Sizing::auto_());
    EXPECT_EQ((*grid.columns)[1], Sizing::auto_());
    ASSERT_EQ(grid.column_gutter->size(), 1u);
    EXPECT_EQ((*grid.column_gutter)[0], Sizing::of_rel(gutter));
    ASSERT_EQ(grid.row_gutter->size(), 1u);
    EXPECT_EQ((*grid.row_gutter)[0], Sizing::of_rel(rows));
    // Everything the rule does not set must stay unset.
    EXPECT_FALSE(grid.rows || grid.inset || grid.align || grid.fill || grid.stroke);
    // The grid is resolved before it is laid out.
    EXPECT_NE(element_cell_grid(inner.content), nullptr);
    ASSERT_EQ(grid.children.size(), 4u);
    const PdfMarkerKind kinds[] = {PdfMarkerKind::of(PdfMarkerKind::Variant::ListItemLabel),
                                   PdfMarkerKind::of(PdfMarkerKind::Variant::BibEntry)};
    // Cells alternate between label and entry, so even indices are labels: 0 and 1 belong to the
    // first reference, 2 and 3 to the second.
    for (std::size_t i = 0; i < 4; ++i) {
        const Content& cell_body = content_fields<GridCell>(grid.children[i].content).body;
        ASSERT_TRUE(content_is<PdfMarkerTag>(cell_body)) << i;
        EXPECT_EQ(content_fields<PdfMarkerTag>(cell_body).kind, kinds[i % 2]) << i;
    }
    // Cell 2 is the label of the second reference and must carry its location, 52. In the expected
    // text the outer brackets come from the representation of content, the inner ones from the
    // prefix.
    const Content& label = content_fields<PdfMarkerTag>(content_fields<GridCell>(grid.children[2].content).body).body;
    EXPECT_EQ(ob_repr(label), "[[2]]");
    EXPECT_EQ(label.header().location, ob_loc(52));
}

// No reference has a prefix, so both become blocks. Each must pair a start inset of 1.5em with a
// leading space of -1.5em; a change to only one of them would shift the first line.
TEST(BibliographyRule, HangingIndentList) {
    TestEngine t;
    const Works works = works_of({{ob_loc(51), ob_text("A."), std::nullopt}, {ob_loc(52), ob_text("B."), std::nullopt}}, true);
    const Content shown = bibliography_show_paged(ob_bibliography(), works, t.engine, StyleChain()).value();
    ASSERT_TRUE(content_is<PdfMarkerTag>(shown));
    EXPECT_EQ(content_fields<PdfMarkerTag>(shown).kind, PdfMarkerKind::bibliography(false));
    const ContentList& blocks = content_fields<SequenceElem>(content_fields<PdfMarkerTag>(shown).body).children;
    ASSERT_EQ(blocks.size(), 2u);
    for (const Content& block : blocks) {
        const BlockElem::Fields& b = content_fields<BlockElem>(block);
        ASSERT_TRUE(b.inset);
        // Only the left side is inset, as an empty style chain gives left-to-right text.
        EXPECT_EQ(b.inset->left, (Rel{Ratio::zero(), Length{Abs::zero(), Em::of(1.5)}}));
        EXPECT_FALSE(b.inset->right || b.inset->top || b.inset->bottom);
        const ContentList& parts = content_fields<SequenceElem>(b.body->value().content).children;
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(ob_repr(parts[0]), "h(amount: -1.5em)");
        EXPECT_EQ(content_fields<PdfMarkerTag>(parts[1]).kind, PdfMarkerKind::of(PdfMarkerKind::Variant::BibEntry));
        // The location must be on the body inside the marker, as there is no label to hold it in
        // this form.
        EXPECT_TRUE(content_fields<PdfMarkerTag>(parts[1]).body.header().location_present);
    }

    const Works plain = works_of({{ob_loc(51), ob_text("A."), std::nullopt}}, false);
    const Content one = bibliography_show_paged(ob_bibliography(), plain, t.engine, StyleChain()).value();
    // A sequence made from a single block is that block itself, so there is no sequence to open
    // here. Without hanging indent it has no inset.
    const Content& only = content_fields<PdfMarkerTag>(one).body;
    ASSERT_TRUE(content_is<BlockElem>(only));
    EXPECT_FALSE(content_fields<BlockElem>(only).inset);
}

// Covers three ways to fail: the bibliography is not among the generated works, its rendering
// ended in errors, or it has no location at all. The first two are diagnostics for the user, the
// last an exception.
TEST(BibliographyRule, MissingAndUnlocated) {
    TestEngine t;
    const Span at = span_from_range(testing::test_file_id("/main.glv"), 0, 4);
    Content bib = ob_bibliography();
    bib.set_span(at);
    // The engine's document holds no bibliography, so generating works succeeds or fails without
    // this one, and the result must be an error at its span.
    const SourceResult<Content> missing = bibliography_rule_paged(bib, t.engine, StyleChain());
    ASSERT_FALSE(missing);
    const SourceDiagnostic& d = missing.error()[0];
    EXPECT_EQ(d.message.view(), "bibliography could not be located");
    EXPECT_EQ(d.span, at);
    ASSERT_EQ(d.hints.size(), 2u);
    EXPECT_EQ(d.hints[0].text.view(), "this bibliography is not stably present in the document");
    // A bibliography whose rendering failed shows its errors.
    Works failed;
    Diagnostics errors;
    errors.push_back(SourceDiagnostic::error(at, Str("CSL style is not suitable for bibliographies")));
    // The result field holds either references or diagnostics; here it holds the latter, which
    // must come out of the rule unchanged.
    failed.references.push_back({ob_loc(50), BibliographyReferences{errors, false}});
    EXPECT_EQ(testing::only_error(bibliography_show_paged(bib, failed, t.engine, StyleChain())),
              "CSL style is not suitable for bibliographies");
    // Realization locates every bibliography: one without is a fault of
    // the engine, not of the document.
    const Content loose = content_new<BibliographyElem>(BibliographyElem::Fields{});
    // The fault is thrown and not returned, so the result is cast to void and only the exception
    // type is checked.
    EXPECT_THROW((void)bibliography_rule_paged(loose, t.engine, StyleChain()), EngineFault);
}

} // namespace
} // namespace glyve
