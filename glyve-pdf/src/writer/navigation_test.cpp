// Link annotations, named destinations and the outline, read back with
// qpdf, poppler and MuPDF.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "glyve-pdf/src/writer/document.hpp"
#include "glyve-pdf/src/writer/test_support.hpp"

namespace glyve::pdfw {
namespace {

using namespace pdfw_testing;

// Pages of heights 800 and 600: every flipped coordinate is exact.
void two_pages(Document& doc) {
    // Page 0 is 800 high and page 1 is 600, so an expected coordinate also shows which page's
    // height was used for the flip.
    doc.start_page({400, 800});
    doc.start_page({400, 600});
    doc.finish_page();
}

Settings pretty() {
    Settings s;
    // Pretty output keeps the dictionaries readable, so the tests can search the bytes for them.
    s.pretty = true;
    return s;
}

std::size_t count_of(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // Counts matches that do not overlap. `what` must not be empty, or the position would never
    // advance.
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
}

// The bodies of the file's objects.
std::vector<std::string> objects_of(const std::string& bytes) {
    std::vector<std::string> out;
    // Each body starts at " 0 obj", without its object number, and stops before "endobj". Without
    // a closing "endobj" the last body runs to the end of the text and the loop ends.
    for (std::size_t at = 0; (at = bytes.find(" 0 obj", at)) != std::string::npos;) {
        const std::size_t end = bytes.find("endobj", at);
        out.push_back(bytes.substr(at, end - at));
        at = end;
    }
    return out;
}

// Covers the three kinds of link target, and checks the coordinates in the raw bytes before asking
// poppler to read the links and destinations back.
TEST(NavigationTest, LinkAnnotationsFlipIntoPdfSpace) {
    Document doc(pretty());
    two_pages(doc);
    doc.add_named_destination("intro", {1, 10, 20});
    // Annotation ids pair the page with a count that starts again on each page, so the link on
    // page 1 below is {1, 0}.
    EXPECT_EQ(doc.add_link(0, {{100, 100, 120, 110}, {}, UriTarget{"https://example.org"}, std::nullopt}),
              (AnnotationId{0, 0}));
    EXPECT_EQ(doc.add_link(0, {{0, 0, 10, 10}, {}, NamedTarget{"intro"}, "To the intro"}), (AnnotationId{0, 1}));
    const Quad a{{{10, 60}, {50, 60}, {50, 50}, {10, 50}}};
    const Quad b{{{0, 80}, {30, 80}, {30, 70}, {0, 70}}};
    EXPECT_EQ(doc.add_link(1, {{0, 50, 50, 80}, {a, b}, XyzDestination{0, 72, 90}, std::nullopt}),
              (AnnotationId{1, 0}));
    const std::string bytes = finish_ok(doc);
    const std::string path = save(bytes, true);

    // The top and bottom edges swap in the flip: 800 - 110 = 690 becomes the lower edge and 800 -
    // 100 = 700 the upper.
    EXPECT_NE(bytes.find("/Rect [100 690 120 700]"), std::string::npos);
    EXPECT_NE(bytes.find("/S /URI\n    /URI (https://example.org)"), std::string::npos);
    EXPECT_NE(bytes.find("/Contents (To the intro)"), std::string::npos);
    EXPECT_NE(bytes.find("/Dest (intro)"), std::string::npos);
    // Both quads share one array, flipped on the 600-high page: y 60 becomes 540 and 50 becomes
    // 550, then 80 becomes 520 and 70 becomes 530.
    EXPECT_NE(bytes.find("/QuadPoints [10 540 50 540 50 550 10 550 0 520 30 520 30 530 0 530]"), std::string::npos);
    EXPECT_NE(bytes.find("/Rect [0 520 50 550]"), std::string::npos);
    // A point on another page flips against that page's height.
    EXPECT_NE(bytes.find("/Dest [2 0 R /XYZ 72 710 null]"), std::string::npos) << bytes;
    EXPECT_EQ(count_of(bytes, "/Border [0 0 0]"), 3u);
    EXPECT_EQ(count_of(bytes, "/F 4"), 3u);
    // Links given without quads write no QuadPoints entry, so the count is one for three links.
    EXPECT_EQ(count_of(bytes, "/QuadPoints"), 1u);

    const std::string urls = collapse_spaces(shell("pdfinfo -url '" + path + "'"));
    EXPECT_NE(urls.find("\n 1 Annotation https://example.org"), std::string::npos) << urls;
    const std::string dests = collapse_spaces(shell("pdfinfo -dests '" + path + "'"));
    // The destination at y 20 on page 1 reads back as 600 - 20 = 580, and poppler numbers that
    // page 2.
    EXPECT_NE(dests.find("\n 2 [ XYZ 10 580 null ] \"intro\""), std::string::npos) << dests;
}

TEST(NavigationTest, AThousandNamesMakeABalancedTreeWithinPdf14Limits) {
    Settings settings = pretty();
    // Selects the version whose array limit the tree has to respect.
    settings.version = Version::Pdf14;
    Document doc(settings);
    two_pages(doc);
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) names.push_back("n" + std::to_string(i));
    // Registered out of order; written sorted bytewise ("n10" before "n2").
    for (auto it = names.rbegin(); it != names.rend(); ++it) doc.add_named_destination(*it, {0, 1, 2});
    const std::string bytes = finish_ok(doc);
    const std::string path = save(bytes, true);

    // Leaves and kids alike hold at most 64 entries: 16 even leaves under
    // the root.
    std::size_t leaves = 0;
    for (const std::string& object : objects_of(bytes)) {
        // The catalog is left out so that a Names entry of its own cannot count as a leaf.
        if (object.find("/Names [") != std::string::npos && object.find("/Type /Catalog") == std::string::npos) {
            ++leaves;
            // One /XYZ stands for one name. 1000 over 16 leaves is 62.5, so an even spread gives
            // 62 or 63 in each.
            EXPECT_LE(count_of(object, "/XYZ"), 63u);
            EXPECT_GE(count_of(object, "/XYZ"), 62u);
        }
        // The page tree has a Kids array too and is skipped. In the name tree, the references up
        // to the closing bracket are counted, one per leaf.
        if (const std::size_t kids = object.find("/Kids ["); kids != std::string::npos &&
                                                             object.find("/Type /Pages") == std::string::npos) {
            EXPECT_EQ(count_of(object.substr(kids, object.find(']', kids) - kids), " 0 R"), 16u);
        }
    }
    EXPECT_EQ(leaves, 16u);
    // The 16 leaves carry Limits and the root does not; a seventeenth would mean that the root had
    // them or that an extra level was written.
    EXPECT_EQ(count_of(bytes, "/Limits"), 16u);
    // The first leaf takes 62 names. Bytewise, n0 and n1 come first, then n10 to n14 with ten
    // longer names after each, which makes 57; n15 and n150 to n153 bring it to 62.
    EXPECT_NE(bytes.find("/Limits [(n0) (n153)]"), std::string::npos);
    EXPECT_NE(bytes.find(" (n999)]"), std::string::npos);

    const std::string dests = collapse_spaces(shell("pdfinfo -dests '" + path + "'"));
    // The y of 2 on the 800-high page reads back as 798, and the full count shows that no name was
    // lost on the way through the leaves.
    EXPECT_EQ(count_of(dests, "[ XYZ 1 798 null ]"), 1000u);
    const std::size_t n10 = dests.find("\"n10\"");
    const std::size_t n2 = dests.find("\"n2\"");
    ASSERT_NE(n10, std::string::npos);
    ASSERT_NE(n2, std::string::npos);
    EXPECT_LT(n10, n2);
}

TEST(NavigationTest, DeepTreesHaveLevelsOfKids) {
    // 64 × 64 + 1 names need a level of kids between the leaves and the root.
    Document doc;
    two_pages(doc);
    for (int i = 0; i < 64 * 64 + 1; ++i) doc.add_named_destination("d" + std::to_string(i), {1, 0, 0});
    const std::string path = save(finish_ok(doc), false);
    // Poppler has to walk down through the middle level to list these, so a wrong reference or a
    // dropped chunk would lower the count. Zero from the top of the 600-high page reads back as y
    // 600.
    EXPECT_EQ(count_of(collapse_spaces(shell("pdfinfo -dests '" + path + "'")), "[ XYZ 0 600 null ]"), 64u * 64 + 1);
}

TEST(NavigationTest, ASecondRegistrationOfANameFailsTheFinish) {
    Document doc;
    two_pages(doc);
    doc.add_named_destination("intro", {0, 0, 0});
    doc.add_named_destination("intro", {1, 0, 0});
    // Registering a name returns nothing, so the clash between the two calls shows up here, as the
    // error of the finish.
    const auto result = doc.finish();
    ASSERT_FALSE(result);
    EXPECT_TRUE(std::holds_alternative<DuplicateDestinationError>(result.error()));
    EXPECT_EQ(describe_writer_error(result.error()), "duplicate named destination");
}

TEST(NavigationTest, OutlineEntriesAreLinkedAndClosed) {
    Document doc(pretty());
    two_pages(doc);
    // The last number is the nesting depth. The list is in reading order, so an entry's parent is
    // the nearest earlier one that is a level shallower: "One.b" belongs to "One", not to
    // "One.a.i".
    doc.set_outline({
        {"One", {0, 0, 0}, 0},
        {"One.a", {0, 0, 100}, 1},
        {"One.a.i", {1, 0, 100}, 2},
        {"One.b", {1, 0, 0}, 1},
        {"Zw\xc3\xb6lf", {1, 5, 5}, 0},
    });
    const std::string bytes = finish_ok(doc);
    const std::string path = save(bytes, true);
    // Two top-level entries show at first; "One" opens onto two children,
    // "One.a" onto one.
    EXPECT_NE(bytes.find("/Type /Outlines"), std::string::npos);
    // Excluding ">" keeps the match inside the outline root's own dictionary, and the word
    // boundary rejects a longer number such as 20.
    EXPECT_TRUE(std::regex_search(bytes, std::regex(R"(/Type /Outlines[^>]*/Count 2\b)")));
    // A negative count marks a closed entry and gives how many entries opening it would reveal.
    // The grandchild under "One.a" is not counted for "One", because "One.a" is closed itself.
    EXPECT_EQ(count_of(bytes, "/Count -2"), 1u);
    EXPECT_EQ(count_of(bytes, "/Count -1"), 1u);
    // One.a.i points 100 below the top of the 600-high page, which gives 500.
    EXPECT_NE(bytes.find("/Dest [4 0 R /XYZ 0 500 null]"), std::string::npos) << bytes;

    const std::string tree = shell("mutool show '" + path + "' outline");
    // Closed entries with children are marked "+"; MuPDF shows points y down.
    EXPECT_EQ(tree, "+\t\"One\"\t#page=1&zoom=nan,0,0\n"
                    "+\t\t\"One.a\"\t#page=1&zoom=nan,0,100\n"
                    "|\t\t\t\"One.a.i\"\t#page=2&zoom=nan,0,100\n"
                    "|\t\t\"One.b\"\t#page=2&zoom=nan,0,0\n"
                    "|\t\"Zw\xc3\xb6lf\"\t#page=2&zoom=nan,5,5\n");
}

TEST(NavigationTest, OpenEntriesCountWhatShowsBeneathThem) {
    Document doc(pretty());
    two_pages(doc);
    // The trailing true opens an entry; those without it are closed. E returns to depth 1 after D
    // at depth 3, so it is a second child of A.
    doc.set_outline({
        {"A", {0, 0, 0}, 0, true},
        {"B", {0, 0, 0}, 1, true},
        {"C", {0, 0, 0}, 2},
        {"D", {0, 0, 0}, 3},
        {"E", {0, 0, 0}, 1},
    });
    const std::string bytes = finish_ok(doc);
    save(bytes, true);
    // A shows B, C and E; B shows C; C is closed over D. The root shows A
    // and what A shows.
    EXPECT_NE(bytes.find("/Count 4"), std::string::npos);
    EXPECT_NE(bytes.find("/Count 3"), std::string::npos);
    EXPECT_NE(bytes.find("/Count 1"), std::string::npos);
    EXPECT_NE(bytes.find("/Count -1"), std::string::npos);
}

TEST(NavigationTest, AnOutlineAsDeepAsItIsLongIsWrittenWithoutRecursion) {
    Document doc;
    two_pages(doc);
    std::vector<OutlineItem> items;
    // The depth equals the index, so each entry is the sole child of the one before it, and a
    // writer that recursed per level would need 65535 nested calls.
    for (uint32_t i = 0; i < 65535; ++i) items.push_back({"h", {0, 0, 0}, i});
    doc.set_outline(std::move(items));
    const std::string bytes = finish_ok(doc);
    // The last entry has no child and so no count, which leaves one fewer than the number of
    // items.
    EXPECT_EQ(count_of(bytes, "/Count -1"), 65534u);
}

TEST(NavigationTest, NothingToNavigateWritesNoCatalogEntries) {
    Document doc(pretty());
    two_pages(doc);
    const std::string bytes = finish_ok(doc);
    // The keys must be absent altogether, not present with empty values. Links would show up on
    // the pages as Annots, the other two in the catalog.
    EXPECT_EQ(bytes.find("/Outlines"), std::string::npos);
    EXPECT_EQ(bytes.find("/Names"), std::string::npos);
    EXPECT_EQ(bytes.find("/Annots"), std::string::npos);
}

} // namespace
} // namespace glyve::pdfw
