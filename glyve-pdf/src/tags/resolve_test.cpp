// Resolution over tag trees built by hand, compared as element dumps:
// "Type[attributes](children)", content leaves as "page:mcid".

#include <gtest/gtest.h>

#include <string>

#include "glyve-pdf/src/tags/attrs.hpp"
#include "glyve-pdf/src/tags/resolve.hpp"
#include "glyve-pdf/src/tags/test_support.hpp"
#include "glyve-pdf/src/writer/test_support.hpp"

namespace glyve::tags {
namespace {

using namespace tags_test;

Locale locale(const char* code) {
    Locale l;
    l.lang.code[0] = code[0], l.lang.code[1] = code[1], l.lang.len = 2;
    return l;
}

GroupId add(TagBuilder& b, GroupKind kind, GroupId parent, std::optional<Locale> lang = std::nullopt) {
    Group g;
    g.kind = std::move(kind);
    g.parent = parent;
    g.lang = lang;
    const GroupId id = b.groups.list.push(std::move(g));
    push_group_child(b.groups, parent, id);
    return id;
}

GroupId tag(TagBuilder& b, StructType type, GroupId parent, std::optional<Locale> lang = std::nullopt) {
    TagRecord rec{type, 0, Str()};
    rec.lang = lang;
    return add(b, kinds::Tag{b.groups.tags.push(std::move(rec))}, parent);
}

void leaf(TagBuilder& b, GroupId group, uint32_t mcid, uint32_t page = 0) {
    b.groups[group].children.push_back(GroupChild::of_content(ContentId{page, mcid}));
}

void run(TagBuilder& b, GroupId group, std::vector<uint32_t> mcids, TextAttrs attrs) {
    TextRun r;
    for (uint32_t m : mcids) r.ids.push_back(ContentId{0, m});
    r.attrs = attrs;
    b.groups[group].children.push_back(GroupChild{r});
}

std::string dump_elem(const pdfw::StructTree& tree, uint32_t index) {
    const pdfw::StructElem& e = tree.elems[index];
    std::string out = e.type;
    std::string attrs;
    auto attr = [&](const std::string& a) { attrs += (attrs.empty() ? "" : " ") + a; };
    if (e.lang) attr("Lang=" + *e.lang);
    if (e.alt) attr("Alt=" + *e.alt);
    if (e.id) attr("ID=" + *e.id);
    if (e.attrs.placement) attr(*e.attrs.placement == pdfw::Placement::Block ? "Block" : "Placement");
    if (e.attrs.bbox) {
        const auto& r = e.attrs.bbox->rect;
        attr("BBox=" + std::to_string(e.attrs.bbox->page) + ":" + std::to_string(int(r.x0)) + "," +
             std::to_string(int(r.y0)) + "," + std::to_string(int(r.x1)) + "," + std::to_string(int(r.y1)));
    }
    if (e.attrs.text_decoration_type) attr("Decoration=" + std::to_string(int(*e.attrs.text_decoration_type)));
    if (e.attrs.list_numbering) attr("Numbering=" + std::to_string(int(*e.attrs.list_numbering)));
    if (e.attrs.scope) attr("Scope=" + std::to_string(int(*e.attrs.scope)));
    if (e.attrs.row_span) attr("RowSpan=" + std::to_string(*e.attrs.row_span));
    if (e.attrs.col_span) attr("ColSpan=" + std::to_string(*e.attrs.col_span));
    for (const std::string& h : e.attrs.headers) attr("H=" + h);
    if (!attrs.empty()) out += "[" + attrs + "]";
    out += "(";
    bool first = true;
    for (const pdfw::StructKid& k : e.kids) {
        if (!first) out += " ";
        first = false;
        if (k.kind == pdfw::StructKid::Kind::Elem) out += dump_elem(tree, k.a);
        else if (k.kind == pdfw::StructKid::Kind::Content) out += std::to_string(k.a) + ":" + std::to_string(k.b);
        else out += "annot" + std::to_string(k.a);
    }
    return out + ")";
}

std::string dump(const ResolvedTags& r) {
    std::string out;
    for (uint32_t root : r.tree.roots) out += (out.empty() ? "" : " ") + dump_elem(r.tree, root);
    return out;
}

TEST(ResolveTest, LanguagesMoveUpUntilTheyDiffer) {
    {
        TagBuilder b;
        leaf(b, add(b, kinds::Par{}, GroupId{}, locale("en")), 0);
        const ResolvedTags r = resolve_tags(b, std::nullopt);
        EXPECT_EQ(dump(r), "P(0:0)");
        ASSERT_TRUE(r.lang);
        EXPECT_EQ(lang_region_text(*r.lang), "en");
    }
    {
        TagBuilder b;
        leaf(b, add(b, kinds::Par{}, GroupId{}, locale("en")), 0);
        const GroupId quote = tag(b, StructType::Quote, GroupId{}, locale("fr"));
        leaf(b, add(b, kinds::Par{}, quote, locale("fr")), 1);
        const ResolvedTags r = resolve_tags(b, locale("en"));
        EXPECT_EQ(dump(r), "P(0:0) Quote[Lang=fr Block](P(0:1))");
        EXPECT_EQ(lang_region_text(*r.lang), "en");
    }
    Locale ch = locale("de");
    ch.region = Region{{'C', 'H'}};
    EXPECT_EQ(lang_region_text(ch), "de-CH");
}

TEST(ResolveTest, AlternativeTextHidesInnerStructureButNotLinks) {
    TagBuilder b;
    const GroupId link = add(b, kinds::Link{}, GroupId{});
    const GroupId image =
        add(b, kinds::Image{locale("en"), b.bboxes.push({}), elem("image(bytes(\"x\"), format: \"png\", alt: \"A cat\")")},
            link);
    leaf(b, add(b, kinds::Par{}, image), 0);
    const GroupId inner = add(b, kinds::Link{}, image);
    leaf(b, inner, 1);
    EXPECT_EQ(dump(resolve_tags(b, locale("en"))), "Link[Block](Figure[Alt=A cat Block](0:0 Link(0:1)))");
}

TEST(ResolveTest, LooseContentInGroupingElementsIsWrapped) {
    TagBuilder b;
    const GroupId grid = add(b, kinds::Grid{}, GroupId{});
    const GroupId cell = add(b, kinds::GridCell{}, grid);
    leaf(b, cell, 0);
    leaf(b, cell, 1);
    add(b, kinds::Equation{locale("en"), b.bboxes.push({}), elem("$x$")}, cell);
    leaf(b, b.groups[cell].children.size() ? add(b, kinds::Inline{}, cell) : cell, 2);
    EXPECT_EQ(dump(resolve_tags(b, locale("en"))), "Div(Div(Span[Block](0:0 0:1) Formula[Block]() Span[Block](0:2)))");
}

TEST(ResolveTest, StyledTextRuns) {
    TagBuilder b;
    const GroupId par = add(b, kinds::Par{}, GroupId{});
    TextAttrs underlined_strong;
    underlined_strong.strong = true;
    underlined_strong.decoration = TextAttrs::Decoration{};
    run(b, par, {0, 1}, underlined_strong);
    TextAttrs both;
    both.strong = both.emph = true;
    run(b, par, {2}, both);
    run(b, par, {3, 4}, {});
    EXPECT_EQ(dump(resolve_tags(b, locale("en"))),
              "P(Strong(Span[Decoration=1](0:0 0:1)) Em(Strong(0:2)) 0:3 0:4)");
}

TEST(ResolveTest, FiguresCaptionsAndEmptyParagraphs) {
    TagBuilder b;
    const FigureId fig = b.figures.push(FigureRecord{elem("figure([x])"), {}, GroupId{}, true});
    const GroupId wrapper = add(b, kinds::FigureWrapper{fig}, GroupId{});
    const GroupId caption = add(b, kinds::Caption{b.bboxes.push({})}, wrapper);
    leaf(b, add(b, kinds::Par{}, caption), 0);
    const GroupId figure = add(b, kinds::Figure{locale("en"), fig, b.bboxes.push({})}, wrapper);
    b.figures[fig].group = figure;
    figure_add_caption(b.figures[fig], caption);
    leaf(b, add(b, kinds::Image{locale("en"), b.bboxes.push({}), elem("image(bytes(\"x\"), format: \"png\")")},
                figure),
         1);
    // An empty paragraph, one holding only an artifact among them, leaves
    // nothing in the tree's list either.
    add(b, kinds::Par{}, GroupId{});
    add(b, kinds::Artifact{}, add(b, kinds::Par{}, GroupId{}));
    const ResolvedTags r = resolve_tags(b, locale("en"));
    EXPECT_EQ(dump(r), "Div(Caption(P(0:0)) Figure[Block](0:1))");
    EXPECT_EQ(r.tree.elems.size(), 4u);
}

TEST(ResolveTest, BoxesOnOnePageOnly) {
    for (bool split : {false, true}) {
        TagBuilder b;
        b.tables.push(TableContext{});
        const BBoxId box = b.bboxes.push({});
        const GroupId table = add(b, kinds::Table{TableCtxId{}, box}, GroupId{});
        b.bboxes[box].extend(0, Abs::pt(10), Abs::pt(20), Abs::pt(110), Abs::pt(60));
        // An artifact's drawing still counts for the table.
        const BBoxId inner = b.bboxes.push({});
        const GroupId artifact = add(b, kinds::Artifact{}, table);
        add(b, kinds::Image{locale("en"), inner, elem("image(bytes(\"x\"), format: \"png\")")}, artifact);
        b.bboxes[inner].extend(0, Abs::pt(5), Abs::pt(20), Abs::pt(50), Abs::pt(80));
        if (split) b.bboxes[box].extend(1, Abs::pt(10), Abs::pt(20), Abs::pt(110), Abs::pt(60));
        leaf(b, table, 0);
        EXPECT_EQ(dump(resolve_tags(b, locale("en"))), split ? "Table(0:0)" : "Table[BBox=0:5,20,110,80](0:0)");
    }
}

TEST(ResolveTest, ListsNumberByStyleAndHeadingsKeepTitles) {
    TagBuilder b;
    const GroupId list = add(b, kinds::List{ListStyle::Numbers, ListCtxId{}}, GroupId{});
    leaf(b, add(b, kinds::ListItemBody{}, list), 0);
    TagRecord h{StructType::Hn, 3, Str("Intro")};
    leaf(b, add(b, kinds::Tag{b.groups.tags.push(std::move(h))}, GroupId{}), 1);
    const ResolvedTags r = resolve_tags(b, locale("en"));
    EXPECT_EQ(dump(r), "L[Numbering=4](LBody(0:0)) H3(0:1)");
    EXPECT_EQ(r.tree.elems[r.tree.roots[1]].title, "Intro");
    EXPECT_EQ(fault_of([&] { resolve_tags(b, locale("en")); }), "a pre-built tag taken twice");
}

// The resolved tree as the writer writes it, read back by poppler.
TEST(ResolveTest, TheResolvedTreeReachesTheFile) {
    TagBuilder b;
    const GroupId par = add(b, kinds::Par{}, GroupId{}, locale("en"));
    TextAttrs strong;
    strong.strong = true;
    run(b, par, {0}, strong);
    leaf(b, par, 1);
    const GroupId quote = tag(b, StructType::Quote, GroupId{}, locale("fr"));
    leaf(b, add(b, kinds::Par{}, quote, locale("fr")), 2);
    auto resolved = finish_tag_tree(b, std::nullopt);
    ASSERT_TRUE(resolved);

    pdfw::Document doc({pdfw::Version::Pdf17, true, true});
    pdfw::Surface& s = doc.start_page({100, 100});
    for (int i = 0; i < 3; ++i) {
        s.start_span({});
        s.end_marked();
    }
    doc.set_struct_tree(std::move(resolved.value().tree));
    auto bytes = doc.finish();
    ASSERT_TRUE(bytes);
    const std::string path = pdfw::pdfw_testing::save(bytes.value(), true);
    // Poppler warns on stderr about a root with several children; the tree
    // is on stdout.
    const std::string structure = pdfw::pdfw_testing::shell("pdfinfo -struct '" + path + "' 2>/dev/null | cat");
    EXPECT_EQ(structure, "P (block)\n  Span (inline)\nQuote (inline):\n   /Placement /Block\n  P (block)\n")
        << structure;
    EXPECT_NE(bytes.value().find("/Lang (fr)"), std::string::npos);
}

} // namespace
} // namespace glyve::tags
