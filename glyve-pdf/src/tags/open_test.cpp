// Element groups: which group each element opens, the heading title check,
// the search for context expressions and the two nesting repairs.
#include "glyve-pdf/src/tags/open.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/raw_elem.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/placeholders.hpp"
#include "glyve-library/src/layout/grid/grid.hpp"
#include "glyve-library/src/layout/grid/resolve.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/model/strong.hpp"
#include "glyve-library/src/model/table.hpp"
#include "glyve-library/src/pdf/accessibility/marker_tag.hpp"
#include "glyve-pdf/src/placeholders.hpp"
#include "glyve-pdf/src/tags/test_support.hpp"
#include "glyve-pdf/src/tags/util.hpp"
#include "glyve/src/engine_routines.hpp"

namespace glyve::tags {
namespace {

using tags_test::elem;
using tags_test::fault_of;
using tags_test::resolved;
using tags_test::kind_of;
using tags_test::located;
using tags_test::record_of;

// Position of a kind within the group kind variant, so that tests can compare it with
// `kind.index()`.
template <class K>
constexpr std::size_t kKind = kind_index<K>;

// The raw line of a raw element, as highlighting makes it.
Content raw_line() {
    return located(content_new<RawLine>(RawLine::Fields{1, 1, Str("a"), content_empty_static()}));
}

// A marker around empty content and without a source position, given a location like any laid out
// element.
Content marker(PdfMarkerKind kind) {
    return located(pdf_marker_tag_new(content_empty_static(), kind, Span::detached()));
}

// Opens each chain of elements in a new builder and checks the group of the last one. The chains
// matter because raw lines and grid cells pick their kind by the group around them.
TEST(OpenElementGroup, KindsByElementAndPlace) {
    using V = PdfMarkerKind::Variant;
    struct Case {
        std::string name;
        // Opened in order without closing any, so each element sits inside the one before it if
        // that one opened a group.
        std::vector<Content> open;  // the last one is checked
        std::size_t kind;           // SIZE_MAX: no group
        // What the group's payload says, where the kind has one.
        std::optional<StructType> tag = std::nullopt;
        std::optional<ListStyle> list = std::nullopt;
        std::optional<InlineStyle> style = std::nullopt;
        // Whether the element's location must be found in the builder's location table afterwards.
        bool registered = false;
    };
    // Both repeated cells have the flag set on the content itself, because the code strings given
    // to `elem` do not mention it.
    Content repeated = elem("table.cell[a]");
    content_fields_mut<TableCell>(repeated).is_repeated = true;
    Content repeated_grid_cell = elem("grid.cell[a]");
    content_fields_mut<GridCell>(repeated_grid_cell).is_repeated = true;
    const Content link = located(content_new<LinkMarker>(LinkMarker::Fields{content_empty_static(), Value::none()}));
    // No kind has this index, so it can stand for an element that opens no group.
    const std::size_t none = SIZE_MAX;
    // The rows fill the fields in order, with `{}` skipping an expectation that does not apply. A
    // registered cell thus reads: name, chain, kind, three skipped fields, true.
    const Case cases[] = {
        {"raw line in a block raw", {elem("raw(block: true, \"a\")"), raw_line()}, kKind<kinds::CodeLine>},
        {"raw line in an inline raw", {elem("raw(\"a\")"), raw_line()}, none},
        {"raw line alone", {raw_line()}, none},
        {"block raw", {elem("raw(block: true, \"a\")")}, kKind<kinds::CodeBlock>},
        {"inline raw", {elem("raw(\"a\")")}, kKind<kinds::Tag>, StructType::Code},
        {"grid cell under a table cell",
         {resolved("table([a])"), elem("table.cell[a]"), elem("grid.cell[b]")},
         kKind<kinds::CellOutsideGrid>, {}, {}, {}, true},
        {"grid cell in a grid",
         {resolved("grid([a])"), elem("grid.cell[b]")}, kKind<kinds::GridCell>, {}, {}, {}, true},
        {"repeated grid cell", {resolved("grid([a])"), repeated_grid_cell}, kKind<kinds::Artifact>, {}, {}, {}, true},
        {"repeated grid cell outside a grid", {repeated_grid_cell}, kKind<kinds::CellOutsideGrid>, {}, {}, {}, true},
        {"repeated header cell", {resolved("table([a])"), repeated}, kKind<kinds::Artifact>, {}, {}, {}, true},
        {"table", {resolved("table([a])")}, kKind<kinds::Table>},
        {"table cell", {resolved("table([a])"), elem("table.cell[a]")}, kKind<kinds::TableCell>, {}, {}, {}, true},
        {"grid", {resolved("grid([a])")}, kKind<kinds::Grid>},
        {"hide", {elem("hide[a]")}, kKind<kinds::Artifact>},
        {"repeat", {elem("repeat[a]")}, kKind<kinds::Artifact>},
        {"floating place", {elem("place(top, float: true)[a]")}, kKind<kinds::LogicalChild>, {}, {}, {}, true},
        {"placed in the flow", {elem("place(top)[a]")}, none},
        {"footnote", {elem("footnote[a]")}, kKind<kinds::LogicalChild>, {}, {}, {}, true},
        {"footnote entry", {elem("footnote.entry(footnote[a])")}, kKind<kinds::Tag>, StructType::Note},
        {"outline body", {marker(PdfMarkerKind::of(V::OutlineBody))}, kKind<kinds::OutlineBody>},
        {"numbered bibliography",
         {marker(PdfMarkerKind::bibliography(true))}, kKind<kinds::List>, {}, ListStyle::Numbers},
        {"bibliography", {marker(PdfMarkerKind::bibliography(false))}, kKind<kinds::List>, {}, ListStyle::None},
        {"bibliography entry", {marker(PdfMarkerKind::of(V::BibEntry))}, kKind<kinds::BibEntry>},
        {"list item label", {marker(PdfMarkerKind::of(V::ListItemLabel))}, kKind<kinds::ListItemLabel>},
        {"list item body", {marker(PdfMarkerKind::of(V::ListItemBody))}, kKind<kinds::ListItemBody>},
        {"terms item label", {marker(PdfMarkerKind::of(V::TermsItemLabel))}, kKind<kinds::TermsItemLabel>},
        {"terms item body", {marker(PdfMarkerKind::of(V::TermsItemBody))}, kKind<kinds::TermsItemBody>},
        {"label marker", {marker(PdfMarkerKind::of(V::Label))}, kKind<kinds::Tag>, StructType::Lbl},
        {"link", {link}, kKind<kinds::Link>},
        {"title", {elem("title[a]")}, kKind<kinds::Tag>, StructType::Title},
        {"outline entry", {elem("outline.entry(1, heading[h])")}, kKind<kinds::OutlineEntry>},
        {"list", {elem("list[a]")}, kKind<kinds::List>, {}, ListStyle::Bullets},
        {"enum", {elem("enum[a]")}, kKind<kinds::List>, {}, ListStyle::Numbers},
        {"terms", {elem("terms(terms.item[a][b])")}, kKind<kinds::List>, {}, ListStyle::None},
        {"figure", {elem("figure[a]")}, kKind<kinds::Figure>},
        {"caption", {elem("figure.caption[c]")}, kKind<kinds::Caption>},
        {"equation", {elem("$x$")}, kKind<kinds::Equation>},
        {"heading", {elem("heading[a]")}, kKind<kinds::Tag>, StructType::Hn},
        {"paragraph", {elem("par[a]")}, kKind<kinds::Par>},
        {"strong", {elem("strong[a]")}, kKind<kinds::Inline>, {}, {}, InlineStyle::Strong},
        {"emph", {elem("emph[a]")}, kKind<kinds::Inline>, {}, {}, InlineStyle::Emph},
        {"super", {elem("super[a]")}, kKind<kinds::Inline>, {}, {}, InlineStyle::Super},
        {"sub", {elem("sub[a]")}, kKind<kinds::Inline>, {}, {}, InlineStyle::Sub},
        {"highlight", {elem("highlight[a]")}, kKind<kinds::Inline>, {}, {}, InlineStyle::Highlight},
        {"underline", {elem("underline[a]")}, kKind<kinds::Inline>, {}, {}, InlineStyle::Underline},
        {"overline", {elem("overline[a]")}, kKind<kinds::Inline>, {}, {}, InlineStyle::Overline},
        {"strike", {elem("strike[a]")}, kKind<kinds::Inline>, {}, {}, InlineStyle::Strike},
        {"sequence", {elem("[a #strong[b]]")}, none},
    };
    for (const Case& c : cases) {
        TagBuilder b;
        for (const Content& e : c.open) open_element_group(b, e);
        // One entry per element, whether it opened a group or not, plus the root that a new
        // builder starts with. The test stops here on a mismatch, since the checks below index
        // from the end.
        ASSERT_EQ(b.parents.size(), c.open.size() + 1) << c.name;
        if (c.kind == none) {
            // An element without a group repeats the entry before it. For a raw line in inline raw
            // text, the last two entries both name the raw element's group.
            EXPECT_EQ(b.current(), b.parents[b.parents.size() - 2]) << c.name;
            // Only the last element of such a chain is missing from the stack, as the ones before
            // it did open groups.
            EXPECT_EQ(b.stack.size(), c.open.size() - 1) << c.name;
            continue;
        }
        const Group& group = b.groups[b.current()];
        EXPECT_EQ(group.kind.index(), c.kind) << c.name;
        EXPECT_EQ(b.stack.back().group, b.current()) << c.name;
        // The entry before the last names the group that was current when this one opened, so it
        // must be the parent.
        EXPECT_EQ(group.parent, b.parents[b.parents.size() - 2]) << c.name;
        EXPECT_EQ(group.span, c.open.back().span()) << c.name;
        // Of all the kinds listed, the paragraph is the only one opened as weak.
        EXPECT_EQ(group.weak, c.kind == kKind<kinds::Par>) << c.name;
        if (c.tag) {
            EXPECT_EQ(record_of(b, b.current()).type, *c.tag) << c.name;
        }
        if (c.list) {
            EXPECT_EQ(std::get<kinds::List>(group.kind).style, *c.list) << c.name;
        }
        if (c.style) {
            const auto& k = std::get<kinds::Inline>(group.kind);
            EXPECT_EQ(k.style, *c.style) << c.name;
            // Strong and emph need nothing of their element.
            EXPECT_EQ(k.elem.has_value(), *c.style != InlineStyle::Strong && *c.style != InlineStyle::Emph) << c.name;
        }
        // Every element here may have a location, but only cells, footnotes and floating
        // placements may be entered under it. An unexpected entry fails just as a missing one
        // does.
        const auto located_at = b.locations.find(c.open.back().header().location);
        EXPECT_EQ(located_at != b.locations.end(), c.registered) << c.name;
        // The check above does not end the test when it fails, so the iterator is tested again
        // before it is used.
        if (c.registered && located_at != b.locations.end()) {
            EXPECT_EQ(located_at->second.group, b.current()) << c.name;
        }
    }
}

// Looks at what the groups carry beyond their kind: artifact types, the location table, figure
// records and bounding boxes.
TEST(OpenElementGroup, PayloadsAndRegistration) {
    TagBuilder b;
    open_element_group(b, resolved("table([a])"));
    Content cell = elem("table.cell[a]");
    content_fields_mut<TableCell>(cell).is_repeated = true;
    open_element_group(b, cell);
    // The kind alone would not tell a repeated cell from hidden content, as both are artifacts;
    // the type does.
    EXPECT_EQ(std::get<kinds::Artifact>(b.groups[b.current()].kind).type, pdfw::ArtifactType::Pagination);
    ASSERT_EQ(b.locations.count(cell.header().location), 1u);
    EXPECT_EQ(b.locations.at(cell.header().location).group, b.current());
    // The first registration leaves `seen` false, and opening the same location again below turns
    // it true. That is how the two cases can be told apart later.
    EXPECT_FALSE(b.locations.at(cell.header().location).seen);
    open_element_group(b, cell);  // a second group for the same location
    EXPECT_TRUE(b.locations.at(cell.header().location).seen);

    struct Case {
        std::string code;
        pdfw::ArtifactType type;
    };
    // Both elements give an Artifact group and differ only in its type, which the table of kinds
    // above does not check.
    for (const Case& c : {Case{"hide[a]", pdfw::ArtifactType::Other}, Case{"repeat[a]", pdfw::ArtifactType::Layout}}) {
        TagBuilder t;
        open_element_group(t, elem(c.code));
        EXPECT_EQ(std::get<kinds::Artifact>(t.groups[t.current()].kind).type, c.type) << c.code;
    }

    // Artifact kinds map by name: the element lists "page" before
    // "pagination-other", the writer the other way round.
    struct Kind {
        // Left unset for an artifact element that names no kind, which must come out as Other.
        std::optional<uint8_t> kind;
        pdfw::ArtifactType type;
    };
    for (const Kind& k : {Kind{7, pdfw::ArtifactType::Page}, Kind{8, pdfw::ArtifactType::Pagination},
                          Kind{0, pdfw::ArtifactType::Header}, Kind{std::nullopt, pdfw::ArtifactType::Other}}) {
        TagBuilder t;
        std::optional<ArtifactKind> kind;
        if (k.kind) kind = static_cast<ArtifactKind>(*k.kind);
        open_element_group(t, located(content_new<ArtifactElem>(ArtifactElem::Fields{kind, content_empty_static()})));
        EXPECT_EQ(std::get<kinds::Artifact>(t.groups[t.current()].kind).type, k.type);
    }

    TagBuilder p;
    const Content place = elem("place(top, float: true)[a]");
    open_element_group(p, place);
    EXPECT_EQ(p.locations.at(place.header().location).group, p.current());

    TagBuilder q;
    // No block value is set here, so the quote takes the inline type. The block form would be
    // BlockQuote.
    open_element_group(q, located(content_new<QuoteElem>(QuoteElem::Fields{.body = content_empty_static()})));
    EXPECT_EQ(record_of(q, q.current()).type, StructType::Quote);
    open_element_group(q, elem("raw(\"a\")"));
    EXPECT_EQ(record_of(q, q.current()).type, StructType::Code);
    open_element_group(q, elem("figure[a]"));
    // Goes from the group's kind to the figure record and back to the group. The record was filled
    // in before the group existed, so this check catches an id that was read ahead wrongly.
    const FigureRecord& figure = q.figures[std::get<kinds::Figure>(q.groups[q.current()].kind).figure];
    EXPECT_EQ(figure.group, q.current());
    EXPECT_TRUE(figure.flag);
    // Quote and raw text open plain tags without a bounding box, so the single one belongs to the
    // figure.
    EXPECT_EQ(q.bboxes.size(), 1u);
}

// A level too large for 16 bits must stop at the limit. Wrapped, 70000 would come out as 4464.
TEST(OpenElementGroup, HeadingLevelIsCapped) {
    TagBuilder b;
    open_element_group(b, elem("heading(level: 70000)[Deep]"));
    const TagRecord& r = record_of(b, b.current());
    EXPECT_EQ(r.type, StructType::Hn);
    EXPECT_EQ(r.level, 65535);
    EXPECT_EQ(r.title.view(), "Deep");
    // This heading sets only a depth, and its level follows from that. It opens inside the first
    // heading, which has no effect on the level.
    open_element_group(b, elem("heading(depth: 2)[x]"));
    EXPECT_EQ(record_of(b, b.current()).level, 2);
}

// An empty title is an error only with the UA-1 option on. The rows pair each kind of empty title
// with the option on and off, and add one heading with a proper title as a control.
TEST(HeadingTitleCheck, EmptyTitlesUnderUa1) {
    struct Case {
        std::string code;
        bool ua1;
        std::string message;  // empty: no diagnostic
        std::vector<std::string> hints;
    };
    const Case cases[] = {
        {"heading(context [x])",
         true,
         "PDF/UA-1 error: heading title could not be determined",
         {"this seems to be caused by a context expression within the heading",
          "consider wrapping the entire heading in a context expression instead"}},
        {"heading[]", true, "PDF/UA-1 error: heading title is empty", {}},
        {"heading(context [x])", false, "", {}},
        {"heading[]", false, "", {}},
        {"heading[Title]", true, "", {}},
    };
    for (const Case& c : cases) {
        TagBuilder b;
        // Has to be set before the element is opened, because the title is checked while the
        // heading's record is built.
        b.options.ua1 = c.ua1;
        const Content heading = elem(c.code);
        open_element_group(b, heading);
        // The group is expected in every row, including those with an error: a bad title is
        // reported, but the heading keeps its place in the tree.
        EXPECT_EQ(kind_of(b, b.current()), kKind<kinds::Tag>) << c.code;
        if (c.message.empty()) {
            EXPECT_TRUE(b.diagnostics.empty()) << c.code;
            continue;
        }
        ASSERT_EQ(b.diagnostics.size(), 1u) << c.code;
        const SourceDiagnostic& d = b.diagnostics[0];
        EXPECT_EQ(d.message.view(), c.message);
        // The error points at the whole heading and not at its body, which may be empty.
        EXPECT_EQ(d.span, heading.span());
        ASSERT_EQ(d.hints.size(), c.hints.size()) << c.code;
        for (std::size_t i = 0; i < c.hints.size(); ++i) EXPECT_EQ(d.hints[i].text.view(), c.hints[i]);
    }
}

TEST(ContainsContext, LooksIntoContentAndArraysOnly) {
    EXPECT_TRUE(contains_context(grid_test::eval("context [x]").content()));
    EXPECT_TRUE(contains_context(grid_test::eval("[a #strong(context [x]) b]").content()));
    // The expression sits in an array inside an array, so the search has to follow more than one
    // level of values.
    EXPECT_TRUE(contains_context(grid_test::eval("metadata(((1, context [x]),))").content()));
    // The same expression as a dictionary value is not found: the search does not enter
    // dictionaries.
    EXPECT_FALSE(contains_context(grid_test::eval("metadata((a: context [x]))").content()));
    EXPECT_FALSE(contains_context(grid_test::eval("[a #strong[b]]").content()));

    // Wraps an empty array 100000 times. A search that used one call per level could run out of
    // stack here, so the test passes only if depth costs no call stack.
    Value deep = Value::from_array(Array());
    for (int i = 0; i < 100000; ++i) {
        Array outer;
        outer.push_back(std::move(deep));
        deep = Value::from_array(std::move(outer));
    }
    const Content meta = content_new<MetadataElem>(MetadataElem::Fields{deep});
    EXPECT_FALSE(contains_context(meta));

    // Content nests as deep, one field level at a time.
    for (const bool with_context : {true, false}) {
        // The innermost content decides the answer. With the expression at the bottom the search
        // has to get through all 100000 levels to return true; without it, it must end with false.
        Content body = with_context ? grid_test::eval("context [x]").content() : grid_test::eval("[x]").content();
        for (int i = 0; i < 100000; ++i) body = content_new<StrongElem>(StrongElem::Fields{std::nullopt, body});
        EXPECT_EQ(contains_context(body), with_context);
    }
}

// --- Repairs --------------------------------------------------------------------

struct Nest {
    TagBuilder b;
    std::vector<GroupId> groups;
    // Opens the given elements one inside the other, so stack index i belongs to code i as long as
    // each code opens a group. Three codes give a stack of 3 and, with the root, 4 entries in
    // `parents`.
    explicit Nest(std::initializer_list<const char*> codes) {
        for (const char* code : codes) {
            open_element_group(b, elem(code));
            groups.push_back(b.current());
        }
    }
};

// The smallest case: removing the only open element leaves nothing to copy, so the root is
// returned.
TEST(ReopenAbove, OnlyEntryGivesTheRoot) {
    Nest n({"strong[a]"});
    EXPECT_EQ(reopen_above(n.b, GroupId{0}, 0), GroupId{0});
    EXPECT_TRUE(n.b.stack.empty());
    // `parents` holds the root and the strong, so the break is at position 2. One group is closed
    // and none entered.
    EXPECT_EQ(n.b.breaks, (std::vector<BreakRecord>{{2, {1, 0}}}));
    // The stack is empty now, so index 0 is already past its end.
    EXPECT_EQ(fault_of([&] { reopen_above(n.b, GroupId{0}, 0); }), "an open element at the stack index");
}

// Removes the strong from strong > emph > underline. New copies of emph and underline must form
// the same chain directly below the root.
TEST(ReopenAbove, SplitsEveryGroupAbove) {
    Nest n({"strong[a]", "emph[b]", "underline[c]"});
    const uint32_t len = static_cast<uint32_t>(n.b.parents.size());
    const GroupId top = reopen_above(n.b, GroupId{0}, 0);
    ASSERT_EQ(n.b.stack.size(), 2u);
    const GroupId first = n.b.stack[0].group;
    const GroupId second = n.b.stack[1].group;
    EXPECT_EQ(top, second);
    EXPECT_EQ(n.b.groups[first].parent, GroupId{0});
    EXPECT_EQ(n.b.groups[second].parent, first);
    EXPECT_EQ(std::get<kinds::Inline>(n.b.groups[first].kind).style, InlineStyle::Emph);
    EXPECT_EQ(std::get<kinds::Inline>(n.b.groups[second].kind).style, InlineStyle::Underline);
    // Split copies are weak, although strong, emph and underline themselves do not open weak
    // groups.
    EXPECT_TRUE(n.b.groups[first].weak && n.b.groups[second].weak);
    // The copy begins at the end of the log, position 4 here, and not where the original emph was
    // opened.
    EXPECT_EQ(n.b.stack[0].parents_len, len);
    // All three open groups are closed at position 4 and two are entered again.
    EXPECT_EQ(n.b.breaks, (std::vector<BreakRecord>{{len, {3, 2}}}));
}

// The link ends while the paragraph inside it is still open. The paragraph has to move out to the
// root, and a copy of the link inside it has to take over the strong and the emph.
TEST(CloseOutOfOrder, LinkBelowAParagraph) {
    // A link (0) holding a paragraph (1) that holds a strong (2).
    TagBuilder b;
    const Content link = located(content_new<LinkMarker>(LinkMarker::Fields{content_empty_static(), Value::none()}));
    open_element_group(b, link);
    const GroupId link_group = b.current();
    open_element_group(b, elem("par[a]"));
    const GroupId par = b.current();
    // Equals 2, the index of the paragraph's first entry in `parents`, after the root and the
    // link.
    const uint32_t par_pos = b.stack.back().parents_len;
    open_element_group(b, elem("strong[b]"));
    const GroupId strong = b.current();
    b.parents.push_back(par);  // the strong ended; the paragraph current again
    b.stack.pop_back();
    open_element_group(b, elem("emph[c]"));
    const GroupId emph = b.current();
    b.parents.push_back(par);
    b.stack.pop_back();
    // A record at an earlier position, which the repair must leave unchanged and in front of the
    // new one.
    b.breaks.push_back({1, {1, 1}});

    const GroupId top = close_out_of_order(b, GroupId{0}, 0);
    EXPECT_EQ(top, par);
    ASSERT_EQ(b.stack.size(), 1u);
    EXPECT_EQ(b.groups[par].parent, GroupId{0});
    // A clone is appended to the group list, and only one was made, so it is the last group.
    const GroupId copy{static_cast<uint32_t>(b.groups.size() - 1)};
    EXPECT_EQ(b.groups[copy].parent, par);
    EXPECT_EQ(tags_test::kind_of(b, copy), kKind<kinds::Link>);
    EXPECT_TRUE(b.groups[copy].weak);
    EXPECT_EQ(b.groups[strong].parent, copy);
    EXPECT_EQ(b.groups[emph].parent, copy);
    // The original link stays where it was; it keeps the content that came before the paragraph.
    EXPECT_EQ(b.groups[link_group].parent, GroupId{0});
    // The paragraph was current at positions 2, 4 and 6, and all three must now name the copy.
    // Positions 3 and 5 still name the strong and the emph.
    for (std::size_t p = par_pos; p < b.parents.size(); ++p) EXPECT_NE(b.parents[p], par) << p;
    EXPECT_EQ(b.parents[par_pos], copy);
    // The entry just before the paragraph opened is outside the rewritten range and still names
    // the original link.
    EXPECT_EQ(b.parents[par_pos - 1], link_group);
    EXPECT_EQ(b.breaks, (std::vector<BreakRecord>{{1, {1, 1}}, {par_pos, {1, 2}}}));
}

// Two elements stay open above the closed strong. The emph, opened at position 2, already has a
// break record there; the underline, at position 3, has none.
TEST(CloseOutOfOrder, RaisesAnExistingBreakRecord) {
    Nest n({"strong[a]", "emph[b]", "underline[c]"});
    const uint32_t pos = n.b.stack[1].parents_len;
    n.b.breaks.push_back({pos, {3, 4}});
    close_out_of_order(n.b, GroupId{0}, 0);
    ASSERT_EQ(n.b.breaks.size(), 2u);
    // The record at position 2 is raised from close 3, enter 4 to close 4, enter 5, and no second
    // one appears beside it.
    EXPECT_EQ(n.b.breaks[0], (BreakRecord{pos, {4, 5}}));
    // After the removal, index 1 is the underline, which gets a new record of close 1, enter 2.
    EXPECT_EQ(n.b.breaks[1], (BreakRecord{n.b.stack[1].parents_len, {1, 2}}));
    // The underline is now the topmost element, and closing that one is not out of order, so the
    // call must fault.
    EXPECT_EQ(fault_of([&] { close_out_of_order(n.b, GroupId{0}, 1); }),
              "an element closed out of order to be real and below another");
}

} // namespace
} // namespace glyve::tags
