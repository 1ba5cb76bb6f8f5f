/*
 * The export is run at two depths: up to the generated main text, and all the way to PDF bytes or
 * an error message. Every test starts from the same options and changes what it needs. The main
 * text tests own the context, so they can look at the footnotes and files that the conversion left
 * in it.
 */
#include "pdf/export_driver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "pdf/escape.h"
#include "pdf/preamble.h"

namespace velmo {
namespace {

PdfExportOptions report_options() {
  PdfExportOptions o;
  o.paper = "a4";
  o.margin_mm = 22;
  o.header = {"", "", "{title}"};
  o.footer = {"", "{page} / {pages}", ""};
  o.title = "Report";
  o.date = "2026-01-02";
  return o;
}

// Binary mode keeps the bytes as they are on every platform. A file that cannot be opened gives an
// empty vector and no failure of its own.
std::vector<std::uint8_t> testdata_bytes(const char* name) {
  std::ifstream in(std::string(VELMO_PDF_TESTDATA "/") + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ExportMainText, EmptyMarkdownIsThePreambleAndOneLineFeed) {
  const PdfExportOptions o = report_options();
  ExportContext ctx;
  const std::string main = export_main_text("", o, ctx);
  // The title goes in twice in different forms: as a quoted string literal for the preamble, and
  // raw for the header and footer, whose markup is built from it.
  const std::string preamble = fill_preamble(escape_glyve_text("Report"), "a4", "22",
                                             header_footer_markup(o.header, "Report", o.date),
                                             header_footer_markup(o.footer, "Report", o.date));
  EXPECT_EQ(main, preamble + "\n");
  EXPECT_TRUE(ctx.files.empty());
}

TEST(ExportMainText, PaperAndMarginReachThePreamble) {
  // The paper name is found despite its capitals and comes out as Glyve's own name, and a margin
  // of 80 is cut to 60.
  PdfExportOptions o = report_options();
  o.paper = "LETTER";
  o.margin_mm = 80;
  ExportContext ctx;
  const std::string main = export_main_text("", o, ctx);
  EXPECT_NE(main.find("#set page(paper: \"us-letter\", margin: 60mm,"), std::string::npos) << main;
}

// The four spaces make "two" a second paragraph of the same note. The driver puts a space before
// each child but the first, hence "one two".
TEST(ExportMainText, FootnoteParagraphsJoinedWithOneSpace) {
  ExportContext ctx;
  export_main_text("Text[^n].\n\n[^n]: one\n\n    two\n", report_options(), ctx);
  ASSERT_EQ(ctx.footnotes.count("n"), 1u);
  EXPECT_EQ(ctx.footnotes.at("n"), "one two");
}

// The driver walks the children of the root and goes no deeper, so this holds only while the
// parser lifts definitions out of list items and quotes.
TEST(ExportMainText, FootnotesDefinedInsideBlocksAreFound) {
  ExportContext ctx;
  const std::string main = export_main_text(
      "A[^l] b[^q] c[^d].\n\n- item\n\n  [^l]: in a list\n\n> quoted\n>\n> [^q]: in a quote\n\n[^d]: at the end\n",
      report_options(), ctx);
  ASSERT_EQ(ctx.footnotes.size(), 3u);
  EXPECT_EQ(ctx.footnotes.at("l"), "in a list");
  EXPECT_EQ(ctx.footnotes.at("q"), "in a quote");
  EXPECT_EQ(ctx.footnotes.at("d"), "at the end");
  EXPECT_NE(main.find("A#footnote[in a list] b#footnote[in a quote] c#footnote[at the end]"), std::string::npos) << main;
}

// In the source blue.png comes first, yet red.png gets number 0: the note is converted before the
// body, and a file's number is the count of files registered before it.
TEST(ExportMainText, FootnoteImagesAreRegisteredFirst) {
  PdfExportOptions o = report_options();
  o.base_dir = VELMO_PDF_TESTDATA;
  ExportContext ctx;
  const std::string main = export_main_text("Body[^f]\n\n![b](blue.png)\n\n[^f]: See ![r](red.png)\n", o, ctx);
  ASSERT_EQ(ctx.files.size(), 2u);
  EXPECT_EQ(ctx.files[0].name, "img0.png");
  EXPECT_EQ(ctx.files[0].bytes, testdata_bytes("red.png"));
  EXPECT_EQ(ctx.files[1].name, "img1.png");
  EXPECT_EQ(ctx.files[1].bytes, testdata_bytes("blue.png"));
  EXPECT_NE(main.find("img1.png"), std::string::npos);
}

TEST(ExportPdfDocument, EmptyMarkdownGivesAPdf) {
  const PdfExportOutcome outcome = export_pdf_document("", report_options());
  ASSERT_EQ(outcome.error, std::nullopt);
  EXPECT_TRUE(outcome.pdf.starts_with("%PDF-1.7"));
}

TEST(ExportPdfDocument, BrokenFormulaSvgIsAGlyveErrorOnTheBodysLine) {
  PdfExportOptions o = report_options();
  o.formulas["i:x"] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1.2ex" height="1ex"><g>)";
  const PdfExportOutcome outcome = export_pdf_document("$x$\n", o);
  ASSERT_TRUE(outcome.error);
  EXPECT_TRUE(outcome.error->starts_with("Glyve: line 45: failed to parse SVG (")) << *outcome.error;
}

// Page layout ends at its first error, so of seven broken formulas only the
// first is reported; the five-error cap is format_engine_diagnostics' own.
TEST(ExportPdfDocument, TheFirstBrokenFormulaIsTheError) {
  // The blank line after each formula gives it a paragraph of its own. The files are numbered in
  // document order, so the name math0.svg proves that the reported formula is the first.
  PdfExportOptions o = report_options();
  std::string markdown;
  for (int i = 0; i < 7; ++i) {
    o.formulas["i:x" + std::to_string(i)] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1.2ex" height="1ex"><g>)";
    markdown += "$x" + std::to_string(i) + "$\n\n";
  }
  const PdfExportOutcome outcome = export_pdf_document(markdown, o);
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->rfind("Glyve: line 45: failed to parse SVG (", 0), 0u) << *outcome.error;
  EXPECT_EQ(outcome.error->find("; "), std::string::npos) << *outcome.error;
  EXPECT_NE(outcome.error->find("math0.svg"), std::string::npos) << *outcome.error;
}

}  // namespace
}  // namespace velmo
