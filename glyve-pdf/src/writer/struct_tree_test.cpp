// The structure tree read back by poppler (pdfinfo -struct) and qpdf.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "glyve-pdf/src/writer/document.hpp"
#include "glyve-pdf/src/writer/test_support.hpp"
#include "glyve-utils/src/parallel.hpp"

namespace glyve::pdfw {
namespace {

using namespace pdfw_testing;

// The object dump of qpdf with one entry per line, for finding entries.
std::string qdf(const std::string& path) {
    // Object streams are switched off so that dictionaries packed into them show up as text the
    // tests can search.
    const std::string out = path + ".qdf";
    shell("qpdf --qdf --object-streams=disable '" + path + "' '" + out + "'");
    return read_file(out);
}

std::size_t occurrences(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

StructElem elem(std::string type, std::vector<StructKid> kids, uint64_t location = 0) {
    StructElem e;
    e.type = std::move(type);
    e.kids = std::move(kids);
    e.location = location;
    return e;
}

// Two pages: two marked-content ids on the first, one on the second.
void marked_pages(Document& doc) {
    Surface& a = doc.start_page({200, 100});
    a.start_span({});
    a.end_marked();
    a.start_span({});
    a.end_marked();
    // Ids start from 0 again on this page, so its spans are content(1, 0) and content(1, 1). Its
    // height of 300 against 100 makes a box flipped with the other page's height come out wrong.
    Surface& b = doc.start_page({200, 300});
    b.start_span({});
    b.end_marked();
    b.start_span({});
    b.end_marked();
}

TEST(StructTreeTest, ElementsParentTreeIdsAndRolesReadBack) {
    // The second value asks for pretty output and the third for a tagged file.
    Document doc({Version::Pdf17, true, true});
        marked_pages(doc);
    StructTree tree;
    StructElem heading = elem("H7", {StructKid::content(0, 0)});
    heading.title = "Deep";
    heading.lang = "fr";
    const uint32_t h = tree.add(std::move(heading));
    // The paragraph runs over onto the second page.
    const uint32_t strong = tree.add(elem("Strong", {StructKid::content(1, 1)}));
    // Its first content lies on page 0, so that page becomes its Pg and id 1 is written bare,
    // while id 0 of page 1 needs the MCR form looked for below.
    const uint32_t p = tree.add(elem("P", {StructKid::content(0, 1), StructKid::content(1, 0), StructKid::elem(strong)}));
    StructElem th = elem("TH", {});
    th.id = "U1x0y0";
    th.attrs.scope = TableScope::Column;
    th.attrs.row_span = 2;
    th.attrs.border_style = std::array{BorderStyle::Solid, BorderStyle::None, BorderStyle::Dashed, BorderStyle::Solid};
    StructElem table = elem("Table", {});
    // The table has no content of its own, so only the page stored in the box can tell which
    // height to flip with.
    table.attrs.bbox = ElemBBox{1, Rect{10, 20, 110, 70}};
    table.attrs.border_color = std::array{Rgb8{0, 0, 0}, Rgb8{0, 0, 0}, Rgb8{0, 0, 0}, Rgb8{255, 0, 0}};
    table.kids = {StructKid::elem(tree.add(std::move(th)))};
    const uint32_t t = tree.add(std::move(table));
    // These are indexes 0, 2 and 4; the Strong and TH elements, 1 and 3, are reached through their
    // parents.
    tree.roots = {h, p, t};
    doc.set_struct_tree(std::move(tree));
    const std::string path = save(finish_ok(doc), true);

    EXPECT_NE(collapse_spaces(shell("pdfinfo '" + path + "'")).find("Tagged: yes"), std::string::npos);
    const std::string structure = shell("pdfinfo -struct '" + path + "'");
    // Poppler applies the role map.
    for (const char* line : {"H6 \"Deep\"", "P (block)", "  Span (inline)", "Table (block)", "  TH <U1x0y0>:", "/Scope /Column"})
        EXPECT_NE(structure.find(line), std::string::npos) << line << "\n" << structure;

    // Both pages have marked content and take keys 0 and 1, which leaves 2 as the next key. H7 and
    // Strong are the types here that need a role.
    const std::string objects = qdf(path);
    for (const char* entry : {"/Type /StructTreeRoot", "/ParentTreeNextKey 2", "/StructParents 0",
                              "/StructParents 1", "/H7 /H6", "/Strong /Span", "/Marked true", "/T (Deep)",
                              "/Lang (fr)", "/Type /MCR", "/Scope /Column", "/RowSpan 2", "/O /Table",
                              "/BorderStyle [\n", "/Names [\n", "(U1x0y0)"})
        EXPECT_NE(objects.find(entry), std::string::npos) << entry;
    // The box lies on the second page, 300 pt high: y flips upwards.
    EXPECT_NE(objects.find("/BBox [\n") , std::string::npos);
    EXPECT_NE(objects.find("10\n") , std::string::npos);
    // 300 - 70 gives the lower edge and, in the next check, 300 - 20 the upper.
    EXPECT_NE(objects.find("230\n"), std::string::npos);
    EXPECT_NE(objects.find("280\n"), std::string::npos);
    EXPECT_EQ(objects.find("/P /Span"), std::string::npos) << "P is standard";
}

TEST(StructTreeTest, ClaimsOfMarkedContentAreChecked) {
    {
        Document doc({Version::Pdf17, true, true});
        marked_pages(doc);
        StructTree tree;
        // Both claim id 0 of page 0. A braced list is evaluated from left to right, so location 11
        // is added and listed first, and its claim stands.
        tree.roots = {tree.add(elem("P", {StructKid::content(0, 0)}, 11)),
                      tree.add(elem("P", {StructKid::content(0, 0)}, 22))};
        doc.set_struct_tree(std::move(tree));
        auto result = doc.finish();
        ASSERT_FALSE(result);
        ASSERT_TRUE(std::holds_alternative<DuplicateTagIdError>(result.error()));
        EXPECT_EQ(std::get<DuplicateTagIdError>(result.error()).location, 22u);
    }
    // An id past the two on page 1, a page past the two in the document, and an annotation index
    // into an empty list.
    for (StructKid unknown : {StructKid::content(1, 2), StructKid::content(2, 0), StructKid::annot(0)}) {
        Document doc({Version::Pdf17, true, true});
        marked_pages(doc);
        StructTree tree;
        tree.roots = {tree.add(elem("P", {StructKid::content(0, 0), unknown}, 33))};
        doc.set_struct_tree(std::move(tree));
        auto result = doc.finish();
        ASSERT_FALSE(result);
        ASSERT_TRUE(std::holds_alternative<UnknownTagIdError>(result.error()));
        EXPECT_EQ(std::get<UnknownTagIdError>(result.error()).location, 33u);
    }
}

TEST(StructTreeTest, ClaimedAnnotationsGetObjectReferencesAndParentTreeKeys) {
    Document doc({Version::Pdf17, true, true});
    marked_pages(doc);
    LinkAnnotation a;
    a.rect = {10, 10, 20, 20};
    a.target = UriTarget{"https://a.org"};
    const AnnotationId first = doc.add_link(1, a);
    const AnnotationId unclaimed = doc.add_link(1, a);
    const AnnotationId second = doc.add_link(0, a);
    StructTree tree;
    // Kids name the annotations by their index in the tree's list; the
    // second in the list is claimed by no element.
    tree.annotations = {first, unclaimed, second};
    // The second Link holds no content, so its element has no Pg, and the Pg inside the object
    // reference names the page.
    tree.roots = {tree.add(elem("Link", {StructKid::content(1, 0), StructKid::annot(0)})),
                  tree.add(elem("Link", {StructKid::annot(2)}))};
    doc.set_struct_tree(std::move(tree));
    const std::string path = save(finish_ok(doc), true, "annots.pdf");
    const std::string q = qdf(path);
    // Two pages hold marked content (keys 0 and 1); the claimed annotations
    // follow in list order.
    EXPECT_NE(q.find("/ParentTreeNextKey 4"), std::string::npos) << q;
    std::vector<std::string> parents;
    // The trailing space keeps out the pages' /StructParents entries. The search text is 14
    // characters long, so the key starts at at + 14; reading one character is enough while keys
    // stay below 10.
    for (std::size_t at = 0; (at = q.find("/StructParent ", at)) != std::string::npos; ++at) {
        parents.push_back(q.substr(at + 14, 1));
    }
    std::sort(parents.begin(), parents.end());
    EXPECT_EQ(parents, (std::vector<std::string>{"2", "3"}));
    // The unclaimed link adds no object reference, which leaves the two claimed ones.
    EXPECT_EQ(occurrences(q, "/Type /OBJR"), 2u) << q;
    EXPECT_EQ(occurrences(q, "/Tabs /S"), 2u);
    const std::string structure = shell("pdfinfo -struct '" + path + "' 2>/dev/null");
    EXPECT_EQ(occurrences(structure, "Object "), 2u) << structure;
}

TEST(StructTreeTest, ClaimsOfAnnotationsAreChecked) {
    // Each case gets its own document, with first and second as the kids of two elements at
    // locations 11 and 22.
    struct Case {
        std::vector<std::optional<AnnotationId>> annotations;
        std::vector<StructKid> first, second;
        bool duplicate;
    };
    // The document has a single link, index 0 on page 0. After the double claim come an index past
    // that page's links, a page past the document, an entry for an annotation never added, and a
    // kid index past the one-entry list.
    const Case cases[] = {
        {{AnnotationId{0, 0}}, {StructKid::annot(0)}, {StructKid::annot(0)}, true},
        {{AnnotationId{0, 5}}, {StructKid::annot(0)}, {}, false},
        {{AnnotationId{7, 0}}, {StructKid::annot(0)}, {}, false},
        {{std::nullopt}, {StructKid::annot(0)}, {}, false},
        {{AnnotationId{0, 0}}, {StructKid::annot(1)}, {}, false},
    };
    for (const Case& c : cases) {
        Document doc({Version::Pdf17, true, true});
        marked_pages(doc);
        LinkAnnotation a;
        a.target = UriTarget{"https://a.org"};
        doc.add_link(0, a);
        StructTree tree;
        tree.annotations = c.annotations;
        tree.roots = {tree.add(elem("Link", c.first, 11)), tree.add(elem("Link", c.second, 22))};
        doc.set_struct_tree(std::move(tree));
        auto result = doc.finish();
        ASSERT_FALSE(result);
        if (c.duplicate) {
            ASSERT_TRUE(std::holds_alternative<DuplicateTagIdError>(result.error()));
            // The first claim is good, so the later element is blamed; in the other cases the
            // first element itself holds the bad kid.
            EXPECT_EQ(std::get<DuplicateTagIdError>(result.error()).location, 22u);
        } else {
            ASSERT_TRUE(std::holds_alternative<UnknownTagIdError>(result.error()));
            EXPECT_EQ(std::get<UnknownTagIdError>(result.error()).location, 11u);
        }
    }
}

TEST(StructTreeTest, TheSwitchDecidesWhetherATreeIsWritten) {
    // Off: the tree handed over is dropped.
    {
        Document doc({Version::Pdf17, true, false});
        Surface& s = doc.start_page({100, 100});
        s.start_span({});
        s.end_marked();
        StructTree tree;
        // Page 5 does not exist, yet the finish succeeds: with the switch off the claims are not
        // checked either.
        tree.roots = {tree.add(elem("P", {StructKid::content(5, 5)}))};
        doc.set_struct_tree(std::move(tree));
        const std::string bytes = finish_ok(doc);
        EXPECT_EQ(bytes.find("StructTreeRoot"), std::string::npos);
        EXPECT_EQ(bytes.find("MarkInfo"), std::string::npos);
    }
    // On without a tree: an empty one, still marked.
    {
        Document doc({Version::Pdf17, true, true});
        // The page has no spans and so takes no key: the next key stays 0 and StructParents is
        // absent.
        doc.start_page({100, 100});
        const std::string path = save(finish_ok(doc), true);
        const std::string objects = qdf(path);
        EXPECT_NE(objects.find("/Type /StructTreeRoot"), std::string::npos);
        EXPECT_NE(objects.find("/Marked true"), std::string::npos);
        EXPECT_NE(objects.find("/ParentTreeNextKey 0"), std::string::npos);
        EXPECT_EQ(objects.find("/StructParents"), std::string::npos);
    }
}

// A long document's elements are written in several runs on the pool, and
// the finish may be prepared while the tree is built (the tree's objects and
// the link it claims are then written beside the preparation): neither
// changes a byte, and every element keeps its own object.
TEST(StructTreeTest, ManyElementsGiveTheSameBytesWhateverThePoolAndThePreparedFinish) {
    // With the link and the section this makes 702 elements, more than two runs of 256, so bodies
    // in the later runs name a parent written in the first.
    constexpr uint32_t kElems = 700;
    auto written = [&](std::size_t threads, bool prepare, bool pretty) {
        // The thread count outlives this call, so it is set back to 0 once the bytes are made.
        set_layout_threads_for_testing(threads);
        Document doc({Version::Pdf17, pretty, true});
        for (uint32_t page = 0; page < 2; ++page) {
            Surface& s = doc.start_page({100, 100});
            for (uint32_t i = 0; i < kElems / 2; ++i) {
                s.start_span({});
                s.end_marked();
            }
        }
        LinkAnnotation link;
        link.rect = {10, 10, 20, 20};
        link.target = UriTarget{"https://a.org"};
        const AnnotationId claimed = doc.add_link(1, link);
        if (prepare) doc.prepare_finish();
        StructTree tree;
        tree.annotations = {claimed};
        std::vector<StructKid> kids = {StructKid::elem(tree.add(elem("Link", {StructKid::annot(0)})))};
        for (uint32_t i = 0; i < kElems; ++i) {
            // Spreads the ids over both pages without a double claim: i = 5 takes id 2 of page 1,
            // and i = 699 takes that page's last, 349. Every seventh element is an H7, which puts
            // an entry in the role map.
            StructElem e = elem(i % 7 ? "P" : "H7", {StructKid::content(i % 2, i / 2)});
            // The IDs run from e700 down to e100 in document order, so the ID tree has to sort
            // them.
            if (i % 100 == 0) e.id = "e" + std::to_string(kElems - i);
            kids.push_back(StructKid::elem(tree.add(std::move(e))));
        }
        // The section is added last yet comes first in document order, so index order and written
        // order differ.
        tree.roots = {tree.add(elem("Sect", std::move(kids)))};
        doc.set_struct_tree(std::move(tree));
        Metadata m;
        m.title = "Runs";
        doc.set_metadata(m);
        std::string bytes = finish_ok(doc);
        set_layout_threads_for_testing(0);
        return bytes;
    };
    for (const bool pretty : {false, true}) {
        const std::string one = written(1, false, pretty);
        EXPECT_EQ(one, written(8, false, pretty));
        EXPECT_EQ(one, written(8, true, pretty));
        EXPECT_EQ(one, written(1, true, pretty));
        if (!pretty) continue;
        // The 700 paragraphs and headings, plus the Link and the Sect.
        EXPECT_EQ(occurrences(one, "/Type /StructElem"), kElems + 2);
        const std::string objects = qdf(save(one, true));
        EXPECT_EQ(occurrences(objects, "/Type /OBJR"), 1u);
        EXPECT_EQ(occurrences(objects, "/StructParent "), 1u);
        EXPECT_NE(objects.find("/RoleMap"), std::string::npos);
        EXPECT_NE(objects.find("(e700)"), std::string::npos);
    }
}

TEST(StructTreeTest, RoleMapping) {
    // H6 is the deepest heading kept as it is. H12 tries a number of two digits, and H and Hx
    // begin like headings without being numbered.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"Strong", "Span"}, {"Em", "Span"}, {"Title", "P"},        {"H6", std::nullopt}, {"H7", "H6"},
        {"H12", "H6"},      {"H", std::nullopt}, {"P", std::nullopt}, {"Hx", std::nullopt},
    };
    for (const auto& [type, mapped] : cases) EXPECT_EQ(struct_role_mapping(type), mapped) << type;
}

} // namespace
} // namespace glyve::pdfw
