// The export's entry, page selection, page setup and labels, read back
// from the bytes with qpdf and poppler.
#include <gtest/gtest.h>

#include <regex>

#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-pdf/src/convert.hpp"
#include "glyve-pdf/src/testing/export_support.hpp"
#include "glyve-pdf/src/testing/paged_builder.hpp"
#include "glyve-pdf/src/writer/test_support.hpp"

namespace glyve {
namespace {

using namespace pdf_testing;
using pdfw::pdfw_testing::collapse_spaces;
using pdfw::pdfw_testing::save;
using pdfw::pdfw_testing::shell;

// A document whose pages tell themselves apart by their width: 101, 102, …
PagedDocumentRef numbered_widths(std::size_t n) {
    PagedBuilder b;
    // The height stays at 50, so a size read back as 102 x 50 means document page 2 and shows
    // which pages an export kept.
    for (std::size_t i = 0; i < n; ++i) b.page(frame_new(size_pt(100.0 + double(i + 1), 50)));
    return b.build();
}

// The range from 1 with an open end covers both pages, and the export is still refused: giving a
// range at all is what clashes with tagging. PdfOptions at its defaults asks for tags, so the test
// sets no switch for it.
TEST(PdfExportTest, TaggedExportRefusesPageRanges) {
    const PagedDocumentRef doc = numbered_widths(2);
    PdfOptions tagged;
    tagged.page_ranges = {PageRange{1, std::nullopt}};
    const SourceResult<std::string> refused = pdf_from_document(*doc, tagged);
    ASSERT_FALSE(refused);
    ASSERT_EQ(refused.error().size(), 1u);
    EXPECT_EQ(refused.error()[0].message.view(), "cannot enable tagged PDF and export a page range");
    EXPECT_TRUE(refused.error()[0].span.is_detached());

    PdfOptions plain = untagged();
    plain.page_ranges = tagged.page_ranges;
    EXPECT_NE(pdfinfo(export_to_file(*doc, plain)).find("Pages: 2"), std::string::npos);
}

// Finds the counters of the export's cache by name. The string has to match the name the cache is
// listed under; otherwise a default Stats comes back.
memo::Stats kept_stats() {
    for (const memo::CacheStats& c : memo::cache_stats())
        if (c.name == "pdf from document") return c.stats;
    return {};
}

TEST(PdfExportTest, TheSameDocumentExportedAgainIsLookedUp) {
    if (!memo::enabled()) GTEST_SKIP() << "memoisation is off";
    // The hit counts below are exact, so results kept by earlier tests in the process must go
    // first.
    memo::clear();
    const PagedDocumentRef doc = numbered_widths(2);
    // The first call finds nothing and exports; the second passes the same document reference and
    // equal options, which makes the single hit.
    const SourceResult<std::string> first = pdf_from_document_kept(doc, PdfOptions{});
    const SourceResult<std::string> again = pdf_from_document_kept(doc, PdfOptions{});
    ASSERT_TRUE(first && again);
    EXPECT_EQ(*again, *first);
    EXPECT_EQ(kept_stats().hits, 1u);
    // An equal document, or other options, is exported anew.
    const SourceResult<std::string> twin = pdf_from_document_kept(numbered_widths(2), PdfOptions{});
    PdfOptions other;
    other.ident = Str("other");
    const SourceResult<std::string> other_options = pdf_from_document_kept(doc, other);
    ASSERT_TRUE(twin && other_options);
    EXPECT_EQ(kept_stats().hits, 1u);
    // The twin is built separately with equal content. It adds no hit, yet its bytes match, so
    // equal input gives equal output and the lookup does not go by content alone.
    EXPECT_EQ(*twin, *first);
    EXPECT_NE(*other_options, *first);
    EXPECT_EQ(*other_options, pdf_from_document(*doc, other).value());
}

// Two switches are compared. The writer's is on for the tagged option, for ua1 and for the listed
// A levels of PDF/A, while the export's own follows the tagged option alone. A2b and A4 turn on
// neither.
TEST(PdfExportTest, TaggingSwitchOfTheWriter) {
    struct Case {
        bool tagged;
        bool ua1;
        PdfALevel pdfa;
        bool writer;
    };
    const Case cases[] = {
        {true, false, PdfALevel::None, true},  {false, false, PdfALevel::None, false},
        {false, true, PdfALevel::None, true},  {false, false, PdfALevel::A2a, true},
        {false, false, PdfALevel::A1a, true},  {false, false, PdfALevel::A3a, true},
        {false, false, PdfALevel::A2b, false}, {false, false, PdfALevel::A4, false},
    };
    for (const Case& c : cases) {
        PdfOptions o;
        o.tagged = c.tagged;
        o.standards = PdfStandards{c.ua1, c.pdfa};
        EXPECT_EQ(writer_settings(o).tagged, c.writer) << int(c.pdfa);
        // The frames are walked for tags only when `tagged` asks for it.
        EXPECT_EQ(export_options_of(o).tagged, c.tagged);
    }
    // The page range is no fault then; the missing tags are PDF/A-2a's.
    PdfOptions a2a = untagged();
    a2a.standards.pdfa = PdfALevel::A2a;
    a2a.page_ranges = {PageRange{1, 1}};
    const SourceResult<std::string> refused = pdf_from_document(*numbered_widths(2), a2a);
    ASSERT_FALSE(refused);
    // The prefix check over the whole list shows that the refusal of page ranges is not among the
    // errors.
    for (const SourceDiagnostic& d : refused.error()) EXPECT_TRUE(d.message.view().starts_with("PDF/A-2a error:"));
    EXPECT_EQ(refused.error().back().message.view(), "PDF/A-2a error: missing document tags");
}

TEST(PdfExportTest, PrettyOutputIsNotCompressed) {
    PagedBuilder b;
    b.page(FrameBuilder(100, 100).shape(10, 10, rect(20, 20, rgb(255, 0, 0))).frame());
    PdfOptions o = untagged();
    o.pretty = true;
    const std::string bytes = pdf_from_document(*b.build(), o).value();
    EXPECT_EQ(bytes.find("/FlateDecode"), std::string::npos);
    save(bytes, true);
    o.pretty = false;
    // The same page with pretty off does contain the filter name, so its absence above is due to
    // the option.
    EXPECT_NE(pdf_from_document(*b.build(), o).value().find("/FlateDecode"), std::string::npos);
}

TEST(PdfExportTest, AnErrorOnAPageEndsTheExportWithThatErrorAlone) {
    PagedBuilder b;
    b.pages(2);
    // Two unreadable images share this page, after two good pages: a single error shows that the
    // export stops at the first instead of gathering them.
    FrameBuilder third(100, 100);
    third.item(0, 0, unreadable_image(size_pt(10, 10)));
    third.item(20, 0, unreadable_image(size_pt(10, 10)));
    b.page(third.frame());
    b.pages(1);
    const SourceResult<std::string> r = pdf_from_document(*b.build(), untagged());
    ASSERT_FALSE(r);
    ASSERT_EQ(r.error().size(), 1u);
    EXPECT_EQ(r.error()[0].message.view().substr(0, 24), "failed to process image ");
}

TEST(PdfExportTest, PageSelection) {
    struct Case {
        std::vector<PageRange> ranges;
        std::vector<std::size_t> pages; // document pages from 1
    };
    const Case cases[] = {
        {{}, {1, 2, 3, 4, 5}},
        {{PageRange{2, 3}}, {2, 3}},
        {{PageRange{4, std::nullopt}}, {4, 5}},
        {{PageRange{std::nullopt, 2}}, {1, 2}},
        {{PageRange{}}, {1, 2, 3, 4, 5}},
        {{PageRange{5, 5}, PageRange{1, 1}}, {1, 5}},
        {{PageRange{7, 9}}, {}},
    };
    for (const Case& c : cases) {
        // Ranges given out of order, 5 to 5 and then 1 to 1, still yield pages 1 and 5: the
        // selection keeps document order. The range 7 to 9 lies beyond the five pages and selects
        // nothing.
        const PageSelection s = select_pages(5, c.ranges);
        std::vector<std::size_t> got;
        for (std::size_t i = 0; i < 5; ++i) {
            if (const auto at = s.index_of(i)) {
                // index_of takes a document index from 0 and gives the position in the PDF. For
                // the range 2 to 3, index 1 maps to 0 and index 2 to 1, so the position equals the
                // number of pages collected so far.
                EXPECT_EQ(*at, got.size());
                got.push_back(i + 1);
            }
        }
        EXPECT_EQ(got, c.pages);
        EXPECT_EQ(s.left_out, 5 - c.pages.size());
    }
    // The PDF holds the selected pages, in order.
    PdfOptions o = untagged();
    o.page_ranges = {PageRange{2, 3}};
    const std::string path = export_to_file(*numbered_widths(5), o);
    // With -f and -l pdfinfo prints a size line per page, numbered by position in the PDF; the
    // widths 102 and 103 prove that these are document pages 2 and 3.
    const std::string pages = pdfinfo(path, "-f 1 -l 2");
    EXPECT_NE(pages.find("Pages: 2"), std::string::npos);
    EXPECT_NE(pages.find("Page 1 size: 102 x 50 pts"), std::string::npos) << pages;
    EXPECT_NE(pages.find("Page 2 size: 103 x 50 pts"), std::string::npos) << pages;
}

TEST(PdfExportTest, PageSizesAndTrimBoxes) {
    const Size a4{Abs::pt(595.2755905511812), Abs::pt(841.8897637795276)};
    // 5 mm comes to about 14.173 pt. Added on both sides, it takes the A4 width from 595.276 to
    // 623.622, and the trim box runs from 14.17 to 609.45.
    const Abs mm5 = Abs::pt(5 * 72 / 25.4);
    struct Case {
        Size frame;
        PageBleedSides bleed;
        std::string size;
        std::string trim; // empty: no trim box, the media box
    };
    const Case cases[] = {
        {a4, {}, "MediaBox: 0.00 0.00 595.28 841.89", ""},
        {Size{}, {}, "MediaBox: 0.00 0.00 3.00 3.00", ""},
        {a4, {mm5, mm5, mm5, mm5}, "MediaBox: 0.00 0.00 623.62 870.24", "TrimBox: 14.17 14.17 609.45 856.06"},
    };
    for (const Case& c : cases) {
        PagedBuilder b;
        b.page(frame_new(c.frame), PageSetup{c.bleed});
        const std::string path = export_to_file(*b.build(), untagged());
        const std::string out = pdfinfo(path, "-box");
        EXPECT_NE(out.find(c.size), std::string::npos) << out;
        if (c.trim.empty()) {
            // pdfinfo falls back to another box when a page has no trim box, so the line is
            // printed all the same and starts at the origin.
            EXPECT_NE(out.find("TrimBox: 0.00 0.00"), std::string::npos) << out;
        } else {
            EXPECT_NE(out.find(c.trim), std::string::npos) << out;
        }
    }
}

TEST(PdfExportTest, AnInfinitePageSizeIsAnInternalError) {
    PagedBuilder b;
    // 1e300 is finite as a double but far above the float maximum of about 3.4e38, so the page
    // width becomes infinite once narrowed.
    b.page(frame_new(size_pt(100, 100)), PageSetup{PageBleedSides{Abs::from_raw(1e300), {}, {}, {}}});
    const SourceResult<std::string> r = pdf_from_document(*b.build(), untagged());
    ASSERT_FALSE(r);
    ASSERT_EQ(r.error().size(), 1u);
    const SourceDiagnostic& d = r.error()[0];
    EXPECT_TRUE(
        std::regex_match(std::string(d.message.view()),
                         std::regex("internal error: invalid page size \\(occurred at .*page\\.cpp:[0-9]+:[0-9]+\\)")))
        << d.message.view();
    ASSERT_EQ(d.hints.size(), 1u);
    EXPECT_EQ(d.hints[0].text.view(), "please report this as a bug");
}

TEST(PdfExportTest, TrimBoxesOnlyWhenFinite) {
    // Bleeds that cancel out in the page's width but put the frame beyond
    // the float range leave the page without a trim box.
    Page page;
    page.frame = frame_new(size_pt(10, 10));
    page.bleed = PageBleedSides{pt(1e39), {}, pt(-1e39), {}};
    // The left bleed of 1e39 and the right one of -1e39 cancel in the width, but the frame's left
    // edge would sit at 1e39, above the float maximum. The page is kept and the box alone is
    // dropped.
    const pdfw::PageSettings far = page_settings(page, 0, select_pages(1, {})).value();
    EXPECT_TRUE(std::isfinite(far.width));
    EXPECT_FALSE(far.trim_box);
    page.bleed = PageBleedSides{pt(2), {}, {}, {}};
    const std::optional<pdfw::Rect> trim = page_settings(page, 0, select_pages(1, {})).value().trim_box;
    ASSERT_TRUE(trim);
    EXPECT_FLOAT_EQ(trim->x0, 2);
    EXPECT_FLOAT_EQ(trim->x1, 12);
    EXPECT_FLOAT_EQ(trim->y1, 10);
}

Numbering pattern(std::string_view text) { return Numbering(numbering_pattern_parse(text).value()); }

TEST(PdfExportTest, PageLabels) {
    using pdfw::LabelStyle;
    struct Case {
        std::optional<std::string_view> numbering;
        std::size_t number;
        bool left_out;
        std::optional<pdfw::PageLabel> label;
    };
    const std::optional<std::string> none;
    // A label is split into style, prefix and start value where PDF can count the page itself.
    // From 27 on, PDF letters go AA, BB rather than AA, AB, so the text is written out as a prefix
    // instead. The closing bracket of "(i)" has no place after a PDF number, so that label is
    // plain text too. For number 0 the start value is omitted, as PDF requires it to be at least
    // 1.
    const Case cases[] = {
        {"1", 7, false, pdfw::PageLabel{LabelStyle::Decimal, none, 7}},
        {"A.1", 1, false, pdfw::PageLabel{LabelStyle::UpperAlpha, none, 1}},
        {"A.1", 26, false, pdfw::PageLabel{LabelStyle::UpperAlpha, none, 26}},
        {"A.1", 27, false, pdfw::PageLabel{std::nullopt, "AA", std::nullopt}},
        {"a", 27, false, pdfw::PageLabel{std::nullopt, "aa", std::nullopt}},
        {"(i)", 3, false, pdfw::PageLabel{std::nullopt, "(iii)", std::nullopt}},
        {"p. i", 4, false, pdfw::PageLabel{LabelStyle::LowerRoman, "p. ", 4}},
        {"I", 2, false, pdfw::PageLabel{LabelStyle::UpperRoman, none, 2}},
        {"1", 0, false, pdfw::PageLabel{LabelStyle::Decimal, none, std::nullopt}},
        {std::nullopt, 9, false, std::nullopt},
        {std::nullopt, 9, true, pdfw::PageLabel{LabelStyle::Decimal, none, 3}},
    };
    for (const Case& c : cases) {
        Page page;
        page.number = c.number;
        if (c.numbering) page.numbering = pattern(*c.numbering);
        // Document page 3 of 4; with pages left out, the first one is.
        const PageSelection selection =
            select_pages(4, c.left_out ? std::vector{PageRange{2, 4}} : std::vector<PageRange>{});
        // Index 2 is document page 3. Without a numbering, and with page 1 left out, the label
        // counts 3: neither the page's own number 9 nor its position 2 in the PDF.
        EXPECT_EQ(page_label(page, 2, selection), c.label) << (c.numbering ? *c.numbering : "none") << " " << c.number;
    }
}

TEST(PdfExportTest, PageLabelsInTheFile) {
    const std::string labels_of_file = "qpdf --json --json-key=pagelabels '";
    PdfOptions o = untagged();
    o.page_ranges = {PageRange{3, 4}};
    const std::string ranged = shell(labels_of_file + export_to_file(*numbered_widths(4), o, "ranged.pdf") + "'");
    const std::string compact = std::regex_replace(ranged, std::regex("\\s+"), "");
    EXPECT_NE(compact.find(R"({"index":0,"label":{"/S":"/D","/St":3}})"), std::string::npos) << ranged;
    // The second page continues the run: viewers show it as 4.
    EXPECT_EQ(compact.find(R"("index":1)"), std::string::npos) << ranged;
    // With no page left out and no numbering set, a page's position already equals its number, so
    // no labels are written.
    const std::string whole = shell(labels_of_file + export_to_file(*numbered_widths(4), untagged(), "whole.pdf") + "'");
    EXPECT_NE(std::regex_replace(whole, std::regex("\\s+"), "").find(R"("pagelabels":[])"), std::string::npos) << whole;
}

} // namespace
} // namespace glyve
