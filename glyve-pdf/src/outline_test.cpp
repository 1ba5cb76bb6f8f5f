// The outline built from headings, and read back from files with MuPDF.
#include "glyve-pdf/src/outline.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-pdf/src/convert.hpp"
#include "glyve-pdf/src/page.hpp"
#include "glyve-pdf/src/testing/export_support.hpp"
#include "glyve-pdf/src/testing/headings.hpp"
#include "glyve-pdf/src/writer/test_support.hpp"

namespace glyve {
namespace {

using namespace pdf_testing;
using pdfw::pdfw_testing::read_file;
using pdfw::pdfw_testing::shell;

// Pages count from 1, the same way page ranges do. A test may name a page past the end of the
// document, such as page 9 of 3, to get a heading without a destination.
struct Placed {
    HeadingSpec heading;
    std::size_t page = 1;
};

// The outline as lines of its titles, indented by two spaces per depth.
std::vector<std::string> outline_lines(const std::vector<Placed>& headings, std::vector<PageRange> ranges = {},
                                       std::size_t pages = 3) {
    Located placed;
    for (const Placed& h : headings) placed.add(heading_of(h.heading), h.page, point_pt(0, 50));
    PagedBuilder builder;
    builder.pages(pages);
    const PagedDocumentRef doc = placed.on(builder);
    PdfOptions options = untagged();
    options.page_ranges = ranges;
    std::vector<std::string> lines;
    // The ranges go in twice because build_pdf_outline reads them from the options to decide which
    // headings are included, and hands the selection on when it looks up a heading's destination.
    // Both must describe the same pages.
    for (const pdfw::OutlineItem& item : build_pdf_outline(*doc, options, select_pages(pages, ranges))) {
        EXPECT_FALSE(item.open);
        lines.push_back(std::string(2 * item.depth, ' ') + item.title);
    }
    return lines;
}

HeadingSpec h(std::size_t level, std::string_view body) { return HeadingSpec{level, body}; }

TEST(PdfOutlineTest, HeadingsNestUnderTheNearestSmallerLevel) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(outline_lines({}), Lines{});
    // A leaves level 1 open, and B at level 3 nests at depth 1 although level 2 is missing. C at
    // level 2 then closes B, since 3 >= 2, but not A, so it lands at depth 1 as well.
    EXPECT_EQ(outline_lines({{h(1, "A")}, {h(3, "B")}, {h(2, "C")}}), (Lines{"A", "  B", "  C"}));
    // A document may start below level 1: A is at depth 0 because nothing is open, and B closes it
    // and takes depth 0 too.
    EXPECT_EQ(outline_lines({{h(2, "A")}, {h(1, "B")}, {h(3, "C")}}), (Lines{"A", "B", "  C"}));
    EXPECT_EQ(outline_lines({{h(1, "A")}, {h(2, "B")}, {h(2, "C")}, {h(3, "D")}, {h(1, "E")}}),
              (Lines{"A", "  B", "  C", "    D", "E"}));
}

TEST(PdfOutlineTest, BookmarkedFollowsOutlinedWhenAuto) {
    using Lines = std::vector<std::string>;
    auto spec = [](std::optional<bool> outlined, std::optional<Smart<bool>> bookmarked) {
        return HeadingSpec{1, "T", {}, std::nullopt, outlined, bookmarked};
    };
    const Smart<bool> yes = Smart<bool>::custom(true);
    const Smart<bool> no = Smart<bool>::custom(false);
    // An explicit value wins over the outlined field in both directions; the auto and unset cases
    // further down fall back to it.
    EXPECT_EQ(outline_lines({{spec(true, no)}}), Lines{});
    EXPECT_EQ(outline_lines({{spec(false, yes)}}), Lines{"T"});
    EXPECT_EQ(outline_lines({{spec(false, Smart<bool>::auto_())}}), Lines{});
    EXPECT_EQ(outline_lines({{spec(false, std::nullopt)}}), Lines{});
    // With both fields unset the heading is still listed, so outlined counts as true by default.
    EXPECT_EQ(outline_lines({{spec(std::nullopt, std::nullopt)}}), Lines{"T"});
}

TEST(PdfOutlineTest, ASkippedHeadingClosesTheSectionsAtAndBelowItsLevel) {
    using Lines = std::vector<std::string>;
    HeadingSpec skipped = h(1, "skipped");
    skipped.bookmarked = Smart<bool>::custom(false);
    // The skipped level 1 lowers the bound for C from 3 to 1, which closes both B and A. C
    // therefore starts at depth 0, not under A.
    EXPECT_EQ(outline_lines({{h(1, "A")}, {h(2, "B")}, {skipped}, {h(3, "C")}}), (Lines{"A", "  B", "C"}));
    // The least level skipped since the last entry bounds the nesting.
    HeadingSpec deeper = h(2, "skipped");
    deeper.bookmarked = Smart<bool>::custom(false);
    // Levels 2, 1 and 2 are skipped in a row and the least, 1, must survive the last 2. Keeping
    // just the latest would give a bound of 2, leave A open and nest C under it.
    EXPECT_EQ(outline_lines({{h(1, "A")}, {h(2, "B")}, {deeper}, {skipped}, {deeper}, {h(3, "C")}}),
              (Lines{"A", "  B", "C"}));
    // The bound of 2 closes B but not A, so C gets depth 1. It is stored with its own level 3 and
    // the bound is cleared, which lets D at level 4 nest under it.
    EXPECT_EQ(outline_lines({{h(1, "A")}, {h(3, "B")}, {deeper}, {h(3, "C")}, {h(4, "D")}}),
              (Lines{"A", "  B", "  C", "    D"}));
}

TEST(PdfOutlineTest, PagesLeftOutActAsSkippedHeadings) {
    using Lines = std::vector<std::string>;
    const std::vector<Placed> headings{{h(1, "A"), 1}, {h(2, "B"), 1}, {h(1, "C"), 2}, {h(3, "D"), 3}};
    EXPECT_EQ(outline_lines(headings), (Lines{"A", "  B", "C", "  D"}));
    // C sits on page 2, which is left out, yet it still closes A's section: D comes out at depth
    // 0.
    EXPECT_EQ(outline_lines(headings, {PageRange{1, 1}, PageRange{3, 3}}), (Lines{"A", "  B", "D"}));
    EXPECT_EQ(outline_lines(headings, {PageRange{2, std::nullopt}}), (Lines{"C", "  D"}));
    // A heading whose page the document lacks takes its subtree with it.
    EXPECT_EQ(outline_lines({{h(1, "A"), 9}, {h(2, "B"), 1}, {h(1, "C"), 1}}), (Lines{"C"}));
}

TEST(PdfOutlineTest, TitlesAreTheNumbersAndThePlainBody) {
    using Lines = std::vector<std::string>;
    HeadingSpec numbered = h(1, "Intro");
    numbered.numbers = "1.2";
    HeadingSpec spaced = h(1, " Spaced ");
    EXPECT_EQ(outline_lines({{numbered}, {h(1, "")}, {spaced}}), (Lines{"1.2 Intro", "", " Spaced "}));
}

TEST(PdfOutlineTest, TheFileHoldsClosedEntriesAtTheirHeadings) {
    Located placed;
    HeadingSpec numbered = h(1, "Intro");
    numbered.numbers = "1";
    placed.add(heading_of(numbered), 1, point_pt(72, 100));
    // Level 3 comes before level 2 on purpose: both end up as direct children of the first entry,
    // even across a page break.
    placed.add(heading(3, "Deep"), 1, point_pt(72, 300));
    placed.add(heading(2, "Middle"), 2, point_pt(72, 4));
    placed.add(heading(1, "Second"), 2, point_pt(72, 500));
    PdfOptions o = untagged();
    o.pretty = true;
    const std::string path = export_to_file(*placed.on(PagedBuilder().page(a4()).page(a4())), o);
    // mutool marks a closed entry that has children with a plus and one without children with a
    // bar, and indents each depth by one more tab.
    const std::string tree = shell("mutool show '" + path + "' outline");
    // MuPDF shows the points y down: 10 pt above each heading, the one 4 pt
    // below its page's top at the top.
    EXPECT_EQ(tree, "+\t\"1 Intro\"\t#page=1&zoom=nan,72,90\n"
                    "|\t\t\"Deep\"\t#page=1&zoom=nan,72,290\n"
                    "|\t\t\"Middle\"\t#page=2&zoom=nan,72,0\n"
                    "|\t\"Second\"\t#page=2&zoom=nan,72,490\n")
        << tree;
    const std::string bytes = read_file(path);
    // A closed entry's count is negative, with the number of children it would reveal: -2 for Deep
    // and Middle. The outline's root counts the two visible top entries.
    EXPECT_NE(bytes.find("/Count -2"), std::string::npos);
    EXPECT_NE(bytes.find("/Count 2"), std::string::npos);

    // Without headings the catalog must not point at an empty outline, so the key is absent
    // altogether.
    const std::string none = export_to_file(*Located().on(PagedBuilder().page(a4())), o, "none.pdf");
    EXPECT_EQ(read_file(none).find("/Outlines"), std::string::npos);
}

TEST(PdfOutlineTest, LevelsAsDeepAsHeadingsGoNeedNoRecursion) {
    Located placed;
    // Each heading is one level deeper than the one before and nests under it, so the entry for
    // level k has depth k - 1 and the last one 65534.
    for (std::size_t level = 1; level <= 65535; ++level) placed.add(heading(level, "h"), 1, point_pt(0, 20));
    PagedBuilder builder;
    builder.pages(1);
    const PagedDocumentRef doc = placed.on(builder);
    const std::vector<pdfw::OutlineItem> items = build_pdf_outline(*doc, untagged(), select_pages(1, {}));
    // Fatal on purpose: back() on an empty vector would be undefined.
    ASSERT_EQ(items.size(), 65535u);
    EXPECT_EQ(items.back().depth, 65534u);
    // Exporting the same document takes the writer through the full chain of nested entries as
    // well.
    EXPECT_TRUE(pdf_from_document(*doc, untagged()));
}

} // namespace
} // namespace glyve
