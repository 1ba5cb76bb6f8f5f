#include "glyve-layout/src/rules/rules.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "glyve-html/src/shared_rules.hpp"
#include "glyve-library/src/introspection/testing/paged_doc.hpp"
#include "glyve-layout/src/containers/stack_layout.hpp"
#include "glyve-layout/src/lists/list_layout.hpp"
#include "glyve-layout/src/placeholders.hpp"
#include "glyve-layout/src/shapes/layout_stand_in.hpp"
#include "glyve-library/src/foundations/raw_elem.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/grid/grid.hpp"
#include "glyve-library/src/layout/pad.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/layout/stack.hpp"
#include "glyve-library/src/model/emph.hpp"
#include "glyve-library/src/model/heading.hpp"
#include "glyve-library/src/model/link.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/model/reference.hpp"
#include "glyve-library/src/model/strong.hpp"
#include "glyve-library/src/model/table.hpp"
#include "glyve-library/src/model/title.hpp"
#include "glyve-library/src/pdf/accessibility/marker_tag.hpp"
#include "glyve-library/src/text/lang/lang.hpp"
#include "glyve-library/src/text/markup_elems.hpp"
#include "glyve-library/src/text/text_props.hpp"
#include "glyve-pdf/src/attach_elem.hpp"
#include "glyve-pdf/src/placeholders.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve/src/library_build.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve {
namespace {

using testing::TestEngine;

Content text(std::string_view s) { return text_content_new(Str(s)); }
Length em(double v) { return Length{Abs::zero(), Em::of(v)}; }
Length pt(double v) { return Length{Abs::pt(v), Em::zero()}; }
// Spacing and padding amounts are relative lengths, so expected values get a zero ratio here to
// compare equal to them.
Rel rel(Length l) { return Rel{Ratio::zero(), l}; }

// The property stores the address of `elem`, so pass an element that lives on, such as a static
// `kElement`. The value's type must be the one the field is read back with, hence `int64_t{100}`
// for the strong delta and not a plain int.
template <class T>
StyleEntry prop(const Element& elem, uint8_t field, T value) {
    return StyleEntry(Style(Property{&elem, field, PropertyValue::of(std::move(value)), Span::detached()}));
}

// Style chains that outlive the test's reads: each `push` adds one link.
struct Chains {
    // Deques, because `push_back` on them leaves references to existing entries valid. Links refer
    // to entries in both containers, and a vector would move those entries when it grows. For the
    // same reason pass a `Chains` by reference: links in a copy would still refer to the source's
    // entries.
    std::deque<Styles> lists;
    std::deque<StyleChain> links;
    StyleChain at() const { return links.empty() ? StyleChain() : links.back(); }
    StyleChain push(Styles styles) {
        lists.push_back(std::move(styles));
        // The address of the last link is taken before the new one is appended, so it names the
        // parent. The first link has no parent and gets null.
        links.push_back(links.empty() ? StyleChain(lists.back(), nullptr) : StyleChain(lists.back(), &links.back()));
        return links.back();
    }
    // Steps into styled content, its styles becoming the innermost link.
    Content enter(Content c) {
        // Styled content can be nested. Outer styles are pushed first, so the styles closest to
        // the child end up innermost. `push` takes its argument by value, which copies the styles,
        // so the chain does not depend on `c` after it is replaced by the child.
        while (content_is<StyledElem>(c)) {
            const StyledElem::Fields& f = content_fields<StyledElem>(c);
            push(f.styles);
            c = f.child;
        }
        return c;
    }
};

// Content that is not a sequence counts as a single piece, so callers can check the number of
// parts without caring which form a rule returned. Just the top level is split: a sequence inside
// a sequence stays one piece.
std::vector<Content> pieces(const Content& c) {
    if (!content_is<SequenceElem>(c)) return {c};
    const ContentList& children = content_fields<SequenceElem>(c).children;
    return std::vector<Content>(children.begin(), children.end());
}

// ---------------------------------------------------------------- the table

const NativeRuleMap& rules() { return library()->rules; }

// Names alone cannot identify every row: "entry", "cell" and "line" each occur twice, for
// different elements. The second half therefore looks up chosen elements and compares their
// function pointers.
TEST(LayoutRules, RegisteredInTheTablesOrder) {
    const std::vector<std::string_view> names = {
        "strong", "emph", "list", "enum", "terms", "link-marker", "link", "direct-link", "divider", "title", "heading",
        "figure", "caption", "quote", "footnote", "entry", "outline", "entry", "ref", "cite-group", "bibliography",
        "csl-light", "csl-indent", "table", "cell", "sub", "super", "underline", "overline", "strike", "highlight",
        "smallcaps", "raw", "line", "align", "pad", "columns", "stack", "grid", "cell", "move", "scale", "rotate", "skew",
        "repeat", "hide", "layout", "image", "line", "rect", "square", "ellipse", "circle", "polygon", "curve",
        "equation", "attach", "artifact", "pdf-marker-tag"};
    const auto entries = rules().entries();
    // The library's own 22 come first.
    ASSERT_GE(entries.size(), 22 + names.size());
    // The names start at index 22, so "strong" is expected at 22 and "pdf-marker-tag", the 59th
    // name, at 80. The size assertion above keeps the index in range and still allows further
    // entries after these.
    for (std::size_t i = 0; i < names.size(); ++i) {
        const NativeRuleMap::Entry& e = entries[22 + i];
        EXPECT_EQ(e.elem->name, names[i]) << i;
        EXPECT_EQ(e.target, Target::Paged) << i;
    }
    struct Built {
        const Element& elem;
        NativeRuleFn fn;
    } built[] = {
        {StrongElem::kElement, &strong_rule_paged},     {EmphElem::kElement, &emph_rule_paged},
        {ListElem::kElement, &list_rule_paged},         {TermsElem::kElement, &terms_rule_paged},
        {LinkElem::kElement, &link_rule_paged},         {HeadingElem::kElement, &heading_rule_paged},
        {RefElem::kElement, &ref_rule_shared},          {RawLine::kElement, &show_body_rule},
        {PdfAttachElem::kElement, &show_nothing_rule},  {ArtifactElem::kElement, &show_body_rule},
        {PdfMarkerTag::kElement, &show_body_rule},      {AlignElem::kElement, &align_rule_paged},
        {StackElem::kElement, &stack_rule_paged},       {TableCell::kElement, &table_cell_rule_paged},
        {GridCell::kElement, &grid_cell_rule_paged},
        {FigureElem::kElement, &figure_rule_paged},       {BibliographyElem::kElement, &bibliography_rule_paged},
    };
    // Looks up by element and target rather than by position, so a row that has the right name but
    // is paired with the wrong function fails here.
    for (const Built& b : built) EXPECT_EQ(rules().get(b.elem, Target::Paged)->fn, b.fn) << b.elem.name;
}

TEST(LayoutRules, SecondRegistrationIsAnEngineFault) {
    NativeRuleMap map;
    native_rules_register_layout(map);
    EXPECT_EQ(map.size(), 59u);
    try {
        // The fault comes from the first row, strong, which is why the message names it. `FAIL` is
        // reached just when no exception is thrown.
        native_rules_register_layout(map);
        FAIL() << "no fault";
    } catch (const EngineFault& fault) {
        EXPECT_EQ(fault.text(), "duplicate native show rule for `strong` on Paged target");
    }
}

// ---------------------------------------------------------- simple rules

// The font variant at the innermost strong or emph body, each element
// shown in the chain its outer one built.
FontVariant variant_after(const std::vector<Content>& nested, NativeRuleFn fn, Chains& chains, TestEngine& t) {
    // The order matters: an element is shown in the chain as it stands, and then its result's
    // styles join the chain for the next one. The passed `Chains` keeps these links afterwards, so
    // a fresh one is needed for an independent run.
    for (const Content& elem : nested) {
        Content shown = fn(elem, t.engine, chains.at()).value();
        chains.enter(std::move(shown));
    }
    return resolve_text_props(chains.at());
}

// Covers an unset delta nested in itself, a delta on the element, and a delta from the style
// chain. The last two agree on a starting weight of 400: 400 + 200 = 600 with the element's own
// delta, and 400 + 100 = 500 with the chain's, which applies because the element leaves its field
// empty.
TEST(SimpleRules, StrongAddsItsDelta) {
    TestEngine t;
    const Content strong = content_new<StrongElem>({std::nullopt, text("x")});
    const Content own = content_new<StrongElem>({int64_t{200}, text("x")});
    {
        Chains c;
        EXPECT_EQ(variant_after({strong, strong}, &strong_rule_paged, c, t).weight.value, 900);
    }
    {
        Chains c;
        EXPECT_EQ(variant_after({own}, &strong_rule_paged, c, t).weight.value, 600);
    }
    {
        Chains c;
        c.push(Styles{prop(StrongElem::kElement, kStrongDeltaField, int64_t{100})});
        EXPECT_EQ(variant_after({strong}, &strong_rule_paged, c, t).weight.value, 500);
    }
}

TEST(SimpleRules, EmphInEmphIsUpright) {
    TestEngine t;
    const Content emph = content_new<EmphElem>({text("x")});
    // Two chains, since the first run leaves its italic style behind. Reusing that chain would
    // start the nested case in italic and reverse its outcome.
    Chains once, twice;
    EXPECT_EQ(variant_after({emph}, &emph_rule_paged, once, t).style, FontStyle::Italic);
    EXPECT_EQ(variant_after({emph, emph}, &emph_rule_paged, twice, t).style, FontStyle::Normal);
}

TEST(SimpleRules, BodiesNothingAndLines) {
    TestEngine t;
    const Span at = span_from_range(testing::test_file_id("/main.glv"), 2, 5);
    const Content body = text("b");
    // Marker tags, artifacts and raw lines show their very body.
    for (const Content& elem : {pdf_marker_tag_new(body, PdfMarkerKind::of(PdfMarkerKind::Variant::Label), at),
                                content_new<ArtifactElem>({std::nullopt, body}), raw_line_new(1, 1, Str("b"), body, at),
                                content_new<LinkMarker>({body, Value::none()})}) {
        // The rule is found through the element, as the map offers it, so this checks the
        // registered pairing along with the behaviour.
        const NativeRuleFn fn = rules().get(elem.elem(), Target::Paged)->fn;
        // Compares the addresses of the content headers, which is stricter than equal text: the
        // rule has to hand back the same body object, not a rebuilt one.
        EXPECT_EQ(&fn(elem, t.engine, StyleChain()).value().header(), &body.header()) << elem.elem().name;
    }
    EXPECT_EQ(content_repr(show_nothing_rule(body, t.engine, StyleChain()).value()).to_string(), "[]");
    const Content line = divider_rule_paged(content_new<DividerElem>({}, at), t.engine, StyleChain()).value();
    EXPECT_EQ(content_repr(line).to_string(), "line()");
    // The divider becomes a new line element, so the span has to be carried over explicitly for it
    // to point at the source of the divider.
    EXPECT_EQ(line.span(), at);
}

// The result has two layers: the destination travels as a style, and the marker inside carries the
// body, the alternative text and the span. `enter` separates them, so the destination is read from
// the chain and the rest from the marker.
TEST(SimpleRules, DirectLinkIsLinkedToItsLocation) {
    TestEngine t;
    const Span at = span_from_range(testing::test_file_id("/main.glv"), 1, 4);
    const Location target{5, 6};
    const Content elem = content_new<DirectLinkElem>({target, text("x"), Str("Section 1")}, at);
    Chains c;
    const Content marker = c.enter(direct_link_rule_paged(elem, t.engine, StyleChain()).value());
    ASSERT_TRUE(content_is<LinkMarker>(marker));
    EXPECT_EQ(marker.span(), at);
    EXPECT_EQ(content_repr(content_fields<LinkMarker>(marker).body).to_string(), "[x]");
    EXPECT_EQ(content_fields<LinkMarker>(marker).alt.str().view(), "Section 1");
    const LinkDestination* dest = link_destination_in(c.at());
    ASSERT_NE(dest, nullptr);
    EXPECT_EQ(std::get<Location>(dest->repr), target);
}

TEST(SimpleRules, ReferenceAndCitationErrorsPassUnchanged) {
    TestEngine t;
    const Span at = span_from_range(testing::test_file_id("/main.glv"), 3, 7);
    const Content ref = content_new<RefElem>(
        RefElem::Fields{Label::intern("nowhere"), std::nullopt, std::nullopt, std::nullopt, std::nullopt}, at);
    // The expected error comes from calling the underlying function directly, so this holds the
    // rule to passing the error on without fixing its wording here.
    const SourceResult<Content> direct = ref_elem_realize(ref, at, t.engine, StyleChain());
    const SourceResult<Content> shown = ref_rule_shared(ref, t.engine, StyleChain());
    ASSERT_FALSE(shown);
    EXPECT_EQ(testing::only_error(shown), testing::only_error(direct));
    EXPECT_EQ(shown.error()[0].span, at);

    // Realization shows only located citation groups.
    const Location where{5, 0x99};
    // The group has to carry the same location that is passed to `cite_group_resolve` below, or
    // the two errors would concern different groups.
    const Content group = testing::located_at(content_new<CiteGroup>({}, at), where);
    const SourceResult<Content> cites = cite_group_rule_paged(group, t.engine, StyleChain());
    ASSERT_FALSE(cites);
    EXPECT_EQ(testing::only_error(cites), testing::only_error(cite_group_resolve(where, at, t.engine)));
}

// ------------------------------------------------------ lists and terms

TEST(ListRules, TightListsAttachTheirSpacing) {
    TestEngine t;
    const Span at = span_from_range(testing::test_file_id("/main.glv"), 0, 9);
    // Each row gives the list, the spacing expected in front of it and the layout callback its
    // block must hold. Leaving `tight` out makes a list tight, as the first row shows, while
    // `.tight = false` removes the leading spacing.
    struct Case {
        const char* name;
        Content list;
        std::optional<Length> spacing;  // none: no spacing in front
        BlockMultiFn layouter;
    };
    const Content item = content_new<ListItem>({text("a")});
    const std::vector<Case> cases = {
        {"tight list", content_new<ListElem>({.children = {item}}, at), em(0.65), &layout_list_elem},
        {"list with spacing",
         content_new<ListElem>({.spacing = TermsSpacing{Smart<Length>::custom(em(2))}, .children = {item}}, at), em(2),
         &layout_list_elem},
        {"wide list", content_new<ListElem>({.tight = false, .children = {item}}, at), std::nullopt, &layout_list_elem},
        {"tight enum", content_new<EnumElem>({.children = {item}}, at), em(0.65), &layout_enum_elem},
        {"wide enum", content_new<EnumElem>({.tight = false, .children = {item}}, at), std::nullopt, &layout_enum_elem},
    };
    for (const Case& c : cases) {
        const NativeRuleFn fn = rules().get(c.list.elem(), Target::Paged)->fn;
        const std::vector<Content> out = pieces(fn(c.list, t.engine, StyleChain()).value());
        // A tight list yields a sequence of spacing and block; a wide one yields the block by
        // itself, which `pieces` also returns as one part. The assertion also guards the indexing
        // below.
        ASSERT_EQ(out.size(), c.spacing ? 2u : 1u) << c.name;
        if (c.spacing) {
            ASSERT_TRUE(content_is<VElem>(out[0])) << c.name;
            const VElem::Fields& v = content_fields<VElem>(out[0]);
            EXPECT_EQ(v.amount, Spacing::of_rel(rel(*c.spacing))) << c.name;
            // Both flags are part of what a tight list promises: the space must be marked weak and
            // attached, in addition to having the right amount.
            EXPECT_EQ(v.weak, true);
            EXPECT_EQ(v.attach, true);
        }
        // The block comes last in both shapes, so `back()` finds it with or without leading
        // spacing.
        const Content& block = out.back();
        ASSERT_TRUE(content_is<BlockElem>(block)) << c.name;
        EXPECT_EQ(block.span(), at);
        const BlockElem::Fields& b = content_fields<BlockElem>(block);
        ASSERT_TRUE(b.body && *b.body);
        EXPECT_EQ((*b.body)->kind, BlockInner::Kind::MultiLayouter);
        EXPECT_EQ((*b.body)->multi, c.layouter) << c.name;
        // The callback block must carry the list element itself, because the layouter receives
        // that content and reads the items from it.
        EXPECT_EQ(&(*b.body)->content.header(), &c.list.header());
        // The rule fills in the body and leaves these block fields alone, so nothing set here
        // overrides what styles say about them.
        EXPECT_FALSE(b.breakable || b.width || b.inset || b.above);
    }
}

Content term_item(std::string_view term, std::string_view description) {
    return content_new<TermItem>({text(term), text(description)});
}

// `fields()` and `stack()` expect `pad` to be a bare pad element, which holds after `show_terms`
// has removed the styled wrapper.
struct TermsOut {
    Content pad;
    std::optional<Content> spacing;
    const PadElem::Fields& fields() const { return content_fields<PadElem>(pad); }
    const StackElem::Fields& stack() const { return content_fields<StackElem>(fields().body); }
};

// Shows the list in the current chain, then steps into the result, so on return `c` also contains
// the styles the rule added. Spacing is filled in for a two-part result; a single part means there
// was none.
TermsOut show_terms(const Content& terms, Chains& c, TestEngine& t) {
    std::vector<Content> out = pieces(terms_rule_paged(terms, t.engine, c.at()).value());
    TermsOut r{out.back(), std::nullopt};
    if (out.size() == 2) r.spacing = out[0];
    // The term list marks its output.
    EXPECT_TRUE(content_is<StyledElem>(r.pad));
    // The property check below depends on this step, because the marker style reaches the chain
    // through `enter`.
    r.pad = c.enter(r.pad);
    EXPECT_TRUE(style_get<bool>(c.at(), TermsElem::kElement, kTermsWithinProperty, false));
    return r;
}

TEST(TermsRule, ItemsStackPadAndSpacing) {
    TestEngine t;
    const Content sep = text(": ");
    const Content terms = content_new<TermsElem>(
        {.separator = sep, .children = {term_item("A", "a"), term_item("B", "b"), term_item("C", "c")}});
    Chains c;
    const TermsOut out = show_terms(terms, c, t);
    ASSERT_TRUE(out.spacing);
    EXPECT_EQ(content_fields<VElem>(*out.spacing).amount, Spacing::of_rel(rel(em(0.65))));
    // The gap between items equals the space in front of the list, 0.65em in both places, as
    // neither is set on the element.
    EXPECT_EQ(out.stack().spacing, StackSpacing(Spacing::of_rel(rel(em(0.65)))));
    EXPECT_FALSE(out.stack().dir);
    ASSERT_EQ(out.stack().children.size(), 3u);
    for (const StackChild& child : out.stack().children) {
        ASSERT_EQ(child.kind, StackChild::Kind::Block);
        const Content& body = *child.block;
        ASSERT_TRUE(content_is<PdfMarkerTag>(body));
        EXPECT_EQ(content_fields<PdfMarkerTag>(body).kind, PdfMarkerKind::of(PdfMarkerKind::Variant::TermsItemBody));
        const std::vector<Content> parts = pieces(content_fields<PdfMarkerTag>(body).body);
        // The four parts are the negative space, the tagged term, the separator and the
        // description. The separator is an artifact holding the very content given to the list.
        ASSERT_EQ(parts.size(), 4u);
        // The default hanging indent of 2em pulls the first line back.
        EXPECT_EQ(content_repr(parts[0]).to_string(), "h(amount: -2em)");
        ASSERT_TRUE(content_is<PdfMarkerTag>(parts[1]));
        EXPECT_EQ(content_fields<PdfMarkerTag>(parts[1]).kind, PdfMarkerKind::of(PdfMarkerKind::Variant::TermsItemLabel));
        EXPECT_TRUE(content_is<StrongElem>(content_fields<PdfMarkerTag>(parts[1]).body));
        ASSERT_TRUE(content_is<ArtifactElem>(parts[2]));
        EXPECT_EQ(content_fields<ArtifactElem>(parts[2]).kind, ArtifactKind::Other);
        EXPECT_EQ(&content_fields<ArtifactElem>(parts[2]).body.header(), &sep.header());
    }
    const Rel zero = rel(Length{});
    // The left padding is the indent plus the hanging indent. No indent is set, so it is 0 + 2em,
    // and the -2em space in front of each term brings the first line back by the hanging part.
    EXPECT_EQ(out.fields().left, rel(em(2)));
    EXPECT_EQ(out.fields().right, zero);
    EXPECT_EQ(out.fields().top, zero);
}

// With a hanging indent of zero there is no negative space, yet the count stays at four because a
// wide list ends each item with a paragraph break. The left padding is 5pt + 0pt.
TEST(TermsRule, WideListsHangingIndentAndDirections) {
    TestEngine t;
    const Content wide = content_new<TermsElem>(
        {.tight = false, .indent = pt(5), .hanging_indent = pt(0), .children = {term_item("A", "a"), term_item("B", "b")}});
    Chains c;
    const TermsOut out = show_terms(wide, c, t);
    EXPECT_FALSE(out.spacing);
    EXPECT_EQ(out.stack().spacing, StackSpacing(Spacing::of_rel(rel(em(1.2)))));
    for (const StackChild& child : out.stack().children) {
        const std::vector<Content> parts = pieces(content_fields<PdfMarkerTag>(*child.block).body);
        ASSERT_EQ(parts.size(), 4u);
        EXPECT_FALSE(content_is<HElem>(parts[0]));
        EXPECT_TRUE(content_is<ParbreakElem>(parts.back()));
    }
    EXPECT_EQ(out.fields().left, rel(pt(5)));

    struct Dirs {
        const char* name;
        StyleEntry entry;
        Rel PadElem::Fields::*filled;
    };
    // An indent of 3pt and a hanging indent of 4pt differ, so the expected 7pt can only be their
    // sum and not one of them used alone.
    const Content tight = content_new<TermsElem>({.indent = pt(3), .hanging_indent = pt(4), .children = {term_item("A", "a")}});
    std::vector<Dirs> cases;
    // Sets the language and no direction, so the right-hand padding shows that the direction is
    // derived from the language. The next case sets the direction itself.
    cases.push_back({"arabic", prop(TextElem::kElement, kTextLangField, Lang{{'a', 'r', 0}, 2}), nullptr});
    cases.push_back({"top to bottom", prop(TextElem::kElement, kTextDirField, TextDir{Dir::Ttb}), nullptr});
    for (Dirs& d : cases) {
        // A fresh chain for each case keeps the direction, and the marker left by the previous
        // term list, from carrying over.
        Chains chains;
        chains.push(Styles{d.entry});
        const TermsOut o = show_terms(tight, chains, t);
        const PadElem::Fields& p = o.fields();
        // The expected side is picked by the case's name, so renaming "arabic" would make that
        // case look at the top padding instead.
        const bool arabic = std::string_view(d.name) == "arabic";
        EXPECT_EQ(*(arabic ? p.right : p.top), rel(pt(7))) << d.name;
        EXPECT_EQ(*p.left, rel(Length{})) << d.name;
    }
}

// --------------------------------------------------------------- links

using Doc = testing::PagedDoc;

// The second number is the same for all of these, so `n` alone tells locations apart, and `loc(3)`
// finds what `heading(3, ...)` created.
Location loc(uint64_t n) { return Location{n, 0x99}; }

Content located(Content c, uint64_t n, std::string_view label = {}) {
    return testing::located_at(std::move(c), loc(n), label);
}

// The numbering field is an optional inside an optional: the outer one says whether the field is
// set, the inner one whether there is a numbering. Wrapping the argument means `std::nullopt`
// gives a heading explicitly set to no numbering, not one that leaves the choice to the styles.
Content heading(uint64_t n, std::size_t level, std::optional<Numbering> numbering, std::string_view label = {}) {
    HeadingElem::Fields f{.level = heading_level_custom(level),
                          .numbering = std::optional<std::optional<Numbering>>(std::move(numbering)),
                          .supplement = SupplementSetting::custom(
                              std::optional<Supplement>(Supplement(text("Section")))),
                          .body = text("Intro")};
    return located(content_new<HeadingElem>(std::move(f)), n, label);
}

// Dereferences the parse result unchecked, so pass valid patterns only.
Numbering pattern(std::string_view s) { return Numbering(*numbering_pattern_parse(s)); }

// Owns everything the engine tracks. The engine from `engine()` refers to these members, so the
// `LinkRun` has to outlive it and stay in place.
struct LinkRun {
    testing::MemoryWorld world;
    Sink sink;
    Traced traced;
    // Null at first, in which case `engine()` uses the empty introspector. A test assigns a built
    // document here to make its headings known.
    PagedIntrospectorPtr paged;
    Engine engine() {
        return Engine{Tracked<World>(world), world.library(),
                      paged ? Tracked<Introspector>(*paged) : Tracked<Introspector>(empty_introspector()), Tracked<Traced>(traced),
                      TrackedSink(sink), Route()};
    }
    // The alternative text of the shown link, or its first error.
    std::string alt(LinkDest dest) {
        // Builds a new engine on each call, so a document assigned to `paged` between two calls is
        // seen by the second.
        Engine e = engine();
        SourceResult<Content> shown = link_rule_paged(content_new<LinkElem>({std::move(dest), text("x")}), e, StyleChain());
        if (!shown) return "error: " + shown.error()[0].message.to_string();
        Chains c;
        const Content marker = c.enter(*shown);
        return content_fields<LinkMarker>(marker).alt.str().to_string();
    }
};

// The scheme is replaced by a word even when nothing follows it, so "mailto:" becomes "Email "
// with its trailing space. Other addresses are used as they are.
TEST(LinkRule, AlternativeTexts) {
    LinkRun run;
    struct Case {
        const char* url;
        const char* alt;
    } urls[] = {
        {"mailto:a@b.c", "Email a@b.c"}, {"mailto:", "Email "},         {"tel:+123", "Telephone +123"},
        {"tel:", "Telephone "},          {"https://a.org", "https://a.org"},
    };
    for (const Case& c : urls) EXPECT_EQ(run.alt(Destination(*url_new(Str(c.url)))), c.alt) << c.url;
    EXPECT_EQ(run.alt(Destination(PagedPosition{3, Point{}})), "page 3");

    Doc doc;
    // Counting through the headings gives 1, 1.1 and 1.2, so location 3, also labelled "b", reads
    // "Section 1.2". The fourth has no numbering and falls back to its page, which is the fourth
    // entry of `pages`, 2. Elements and pages match up by index.
    doc.elements = {heading(1, 1, pattern("1.1")), heading(2, 2, pattern("1.1")), heading(3, 2, pattern("1.1"), "b"),
                    heading(4, 1, std::nullopt, "u")};
    doc.pages = {1, 1, 1, 2};
    run.paged = doc.build();
    EXPECT_EQ(run.alt(Destination(loc(3))), "Section 1.2");
    // A label has to resolve to the same heading as its location, so this expects the same text as
    // the line before.
    EXPECT_EQ(run.alt(Label::intern("b")), "Section 1.2");
    EXPECT_EQ(run.alt(Destination(loc(4))), "Section, page 2");
    EXPECT_EQ(run.alt(Label::intern("missing")), "error: label `<missing>` does not exist in the document");
}

TEST(LinkRule, LinkedWithTheResolvedDestination) {
    LinkRun run;
    // The engine refers to `run`, which is declared first and so is destroyed after it.
    Engine e = run.engine();
    const Span at = span_from_range(testing::test_file_id("/main.glv"), 4, 8);
    const Content link = content_new<LinkElem>({Destination(PagedPosition{2, Point{}}), text("x")}, at);
    Chains c;
    const Content marker = c.enter(link_rule_paged(link, e, StyleChain()).value());
    EXPECT_EQ(marker.span(), at);
    ASSERT_NE(link_destination_in(c.at()), nullptr);
    EXPECT_EQ(std::get<PagedPosition>(link_destination_in(c.at())->repr).page, 2u);
}

TEST(TitleRule, BodyOrTheDocumentsTitle) {
    TestEngine t;
    const Span at = span_from_range(testing::test_file_id("/main.glv"), 0, 7);
    // There is neither a body on the element nor a document title in the empty chain, so the rule
    // has to report an error at the title's own span, with both ways out as hints in this order.
    const SourceResult<Content> missing = title_rule_paged(content_new<TitleElem>({}, at), t.engine, StyleChain());
    ASSERT_FALSE(missing);
    const SourceDiagnostic& d = missing.error()[0];
    EXPECT_EQ(d.message.view(), "document title was not set");
    EXPECT_EQ(d.span, at);
    ASSERT_EQ(d.hints.size(), 2u);
    EXPECT_EQ(d.hints[0].text.view(), "set the title with `set document(title: [...])`");
    EXPECT_EQ(d.hints[1].text.view(), "or provide an explicit body with `title[..]`");

    const Content own = title_rule_paged(content_new<TitleElem>({TitleBody::custom(text("T"))}), t.engine, StyleChain()).value();
    ASSERT_TRUE(content_is<BlockElem>(own));
    EXPECT_EQ(content_repr(own).to_string(), "block(body: [T])");
}

// ------------------------------------------------------------- headings

struct HeadingRun {
    // Content needs a value from the start; the static empty content fills the place until
    // `show_heading` stores the result. `block()` must not be called before that.
    Content shown = content_empty_static();
    std::vector<Content> body;
    const BlockElem::Fields& block() const { return content_fields<BlockElem>(shown); }
};

// The rule's result for a heading located at 1, the only heading of its
// document, under `styles`; the engine's flow is the stand-in (every
// number 5pt wide) unless `flow` is false.
SourceResult<Content> heading_shown(HeadingElem::Fields f, const Styles& styles, bool flow) {
    TestEngine t;
    if (flow) {
        testing::install_layout_stand_in(t);
        testing::layout_stand_in().body.width = Abs::pt(5);
    }
    // The heading needs a location before the document is built, since a numbered heading without
    // one is an engine fault.
    const Content elem = located(content_new<HeadingElem>(std::move(f)), 1);
    Doc doc;
    doc.elements = {elem};
    doc.pages = {1};
    const PagedIntrospectorPtr paged = doc.build();
    // The engine is put together by hand to swap in the introspector of this document, so the
    // heading can be counted. World, library, trace and sink still come from `t`.
    Engine e{Tracked<World>(t.world), LibraryRef(t.library, t.library_hash), Tracked<Introspector>(*paged),
             Tracked<Traced>(t.traced), TrackedSink(t.sink), Route()};
    const StyleChain chain(styles, nullptr);
    return heading_rule_paged(elem, e, chain);
}

HeadingRun show_heading(HeadingElem::Fields f, const Styles& styles = {}) {
    HeadingRun h;
    h.shown = heading_shown(std::move(f), styles, true).value();
    EXPECT_TRUE(content_is<BlockElem>(h.shown));
    // The block itself has no span, even though the rule knows the heading it came from.
    EXPECT_TRUE(h.shown.span().is_detached());
    h.body = pieces(content_fields<BlockElem>(h.shown).body->value().content);
    return h;
}

// Leaves the hanging indent unset, so the automatic one applies unless a test fills it in.
HeadingElem::Fields numbered() {
    return HeadingElem::Fields{.level = heading_level_custom(1),
                               .numbering = std::optional<std::optional<Numbering>>(pattern("1")),
                               .body = text("Text")};
}

TEST(HeadingRule, NumberedHeadingsHang) {
    // The number is 5pt wide, the gap 0.3em of 11pt: 8.3pt.
    const HeadingRun h = show_heading(numbered());
    // The parts are the pull-back, the number, the gap and the text. The pull-back cancels the
    // inset on the first line, so the number starts at the edge and further lines align with the
    // text.
    ASSERT_EQ(h.body.size(), 4u);
    EXPECT_EQ(content_repr(h.body[0]).to_string(), "h(amount: -8.3pt)");
    EXPECT_EQ(content_repr(h.body[1]).to_string(), "[1]");
    EXPECT_EQ(content_repr(h.body[2]).to_string(), "h(amount: 0.3em, weak: true)");
    EXPECT_EQ(content_repr(h.body[3]).to_string(), "[Text]");
    ASSERT_TRUE(h.block().inset);
    ASSERT_TRUE(h.block().inset->left);
    // Compared with a tolerance because 5 + 0.3 × 11 is computed in floating point.
    EXPECT_NEAR(h.block().inset->left->abs.abs.to_pt(), 8.3, 1e-9);
    EXPECT_FALSE(h.block().inset->right || h.block().inset->top || h.block().inset->bottom);
    // Measured without expansion in an unbounded region.
    ASSERT_EQ(testing::layout_stand_in().seen.size(), 1u);
    EXPECT_FALSE(testing::layout_stand_in().seen[0].expand.x);
    EXPECT_TRUE(std::isinf(testing::layout_stand_in().seen[0].size.width.to_raw()));
}

// An indent shows up in two places, an inset on the start side and an equal negative space in
// front. The cases without one cover an explicit zero, centred text, right-to-left text with
// automatic indent, and an unnumbered heading, where there is no number to hang.
TEST(HeadingRule, IndentCases) {
    struct Case {
        const char* name;
        bool numbered;
        // Empty means the field is left unset and the indent is automatic; a custom value is an
        // explicit indent, which applies without a number too. 1em gives 11pt, as the text size is
        // 11pt.
        std::optional<Smart<Length>> hanging;
        Styles styles;
        std::optional<Side> inset_side;  // none: no inset and no pull-back
        double indent_pt;
    };
    const StyleEntry center = prop(AlignElem::kElement, 0, Alignment::h(HAlignment::Center));
    const StyleEntry rtl = prop(TextElem::kElement, kTextDirField, TextDir{Dir::Rtl});
    const std::vector<Case> cases = {
        {"explicit zero", true, Smart<Length>::custom(pt(0)), {}, std::nullopt, 0},
        {"centred", true, std::nullopt, {center}, std::nullopt, 0},
        {"unnumbered with 1em", false, Smart<Length>::custom(em(1)), {}, Side::Left, 11},
        {"right to left, explicit", false, Smart<Length>::custom(pt(5)), {rtl}, Side::Right, 5},
        {"right to left, numbered at start", true, std::nullopt, {rtl}, std::nullopt, 0},
        {"unnumbered, automatic", false, std::nullopt, {}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        HeadingElem::Fields f = numbered();
        // Stores an explicit "no numbering" rather than clearing the field, so the heading is
        // unnumbered whatever the styles say.
        if (!c.numbered) f.numbering = std::optional<std::optional<Numbering>>(std::nullopt);
        f.hanging_indent = c.hanging;
        const HeadingRun h = show_heading(std::move(f), c.styles);
        if (!c.inset_side) {
            EXPECT_FALSE(h.block().inset) << c.name;
            EXPECT_FALSE(content_is<HElem>(h.body[0]) && content_repr(h.body[0]).to_string().find('-') != std::string::npos)
                << c.name;
            // Without the pull-back a numbered heading has three parts, number, gap and text, and
            // an unnumbered one is just its text.
            EXPECT_EQ(h.body.size(), c.numbered ? 3u : 1u) << c.name;
            continue;
        }
        ASSERT_TRUE(h.block().inset) << c.name;
        const Sides<Rel>& inset = *h.block().inset;
        // The inset follows the text direction: the same kind of indent lands on the right when
        // the chain sets right to left.
        const std::optional<Rel>& side = *c.inset_side == Side::Left ? inset.left : inset.right;
        ASSERT_TRUE(side) << c.name;
        EXPECT_NEAR(side->abs.abs.to_pt(), c.indent_pt, 1e-6) << c.name;
        EXPECT_FALSE(inset.top || inset.bottom || (*c.inset_side == Side::Left ? inset.right : inset.left)) << c.name;
        ASSERT_TRUE(content_is<HElem>(h.body[0])) << c.name;
        EXPECT_NEAR(content_fields<HElem>(h.body[0]).amount.rel.abs.abs.to_pt(), -c.indent_pt, 1e-6) << c.name;
        // The pull-back is not weak, unlike the gap after the number, which is.
        EXPECT_FALSE(content_fields<HElem>(h.body[0]).weak) << c.name;
    }
}

// The heading is built without `located`, so there is no place to count from. That is a broken
// precondition and is thrown as a fault, not returned as a source error.
TEST(HeadingRule, NumberedWithoutLocationIsAnEngineFault) {
    TestEngine t;
    const Content elem = content_new<HeadingElem>(numbered());
    EXPECT_THROW((void)heading_rule_paged(elem, t.engine, StyleChain()), EngineFault);
}

TEST(HeadingRule, MeasuringErrorsPassThrough) {
    // Without a flow layout the measurement answers its ordinary error.
    EXPECT_EQ(testing::only_error(heading_shown(numbered(), {}, false)), "layout: not available yet");
}

} // namespace
} // namespace glyve
