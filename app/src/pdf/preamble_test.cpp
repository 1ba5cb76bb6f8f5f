/*
 * Checks the preamble and its header and footer markup as exact strings, since a stray character
 * would change how Glyve reads them. The tests go from a single cell, through the grid of three,
 * to the whole preamble, which is compared with a stored file. The line count is checked as well,
 * because error messages rely on where the body starts.
 */
#include "pdf/preamble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "lib/test_support.h"
#include "pdf/escape.h"
#include "pdf/pdf_test_support.h"

namespace velmo::preamble_test {
namespace {

// Lines count from 1, and `number` must be one that the text has: a failed find would wrap `start`
// round to 0. For a last line without a line end, the length passed to substr is past the end and
// gets cut there.
std::string line(std::string_view text, std::size_t number) {
  std::size_t start = 0;
  for (std::size_t i = 1; i < number; ++i) start = text.find('\n', start) + 1;
  return std::string(text.substr(start, text.find('\n', start) - start));
}

TEST(ExpandPageTemplate, Cells) {
  struct Case {
    std::vector<std::string> cells;
    std::string_view title;
    std::size_t index;
    std::string_view expanded;
  };
  // The expected strings are C++ literals, so "\\#" stands for one backslash and a hash in the
  // markup.
  const Case cases[] = {
      {{"", "{page} / {pages}", ""}, "", 0, "[]"},
      {{"", "{page} / {pages}", ""}, "", 1, "[#counter(page).display() \\/ #counter(page).final().first()]"},
      {{"", "{page} / {pages}", ""}, "", 2, "[]"},
      {{"", "", "{title}"}, "Report", 2, "[Report]"},
      {{"{Title}"}, "T", 0, "[\\{Title\\}]"},
      {{"{titles}"}, "T", 0, "[\\{titles\\}]"},
      {{"a { b"}, "T", 0, "[a \\{ b]"},
      {{"{"}, "T", 0, "[\\{]"},
      {{"{title}{date}!"}, "A #1 *x*", 0, "[A \\#1 \\*x\\*16\\.12\\.2026!]"},
      // A replacement is never scanned again.
      {{"{title}"}, "{page}", 0, "[\\{page\\}]"},
      {{"x"}, "", 5, "[]"},
      // A semicolon right after a counter would end the call.
      {{"{page};{pages}; ;"}, "", 0, "[#counter(page).display()\\;#counter(page).final().first()\\; ;]"},
  };
  for (const Case& c : cases) {
    // All cases share one date, though only the one with "{date}" shows it, its dots escaped after
    // the digits. The message reads cells[0], so a case needs at least one cell.
    EXPECT_EQ(expand_page_template(c.cells, c.title, "16.12.2026", c.index), c.expanded) << c.cells[0];
  }
}

TEST(HeaderFooterMarkup, NoneWhenEveryCellIsBlank) {
  EXPECT_EQ(header_footer_markup(std::vector<std::string>{"  ", " \t", " "}, "T", ""), "none");
  EXPECT_EQ(header_footer_markup(std::vector<std::string>{}, "T", ""), "none");
  // One filled cell is enough for the grid, and the two empty ones still appear as "[]" so that
  // the title stays in the right-hand column.
  EXPECT_EQ(header_footer_markup(std::vector<std::string>{"", "", "{title}"}, "Report", ""),
            "context text(size: 8.5pt, fill: luma(110), grid(columns: (1fr, 1fr, 1fr), align: (left, center, right), "
            "[], [], [Report]))");
}

TEST(Preamble, TitleIsEscapedInBothPlaces) {
  std::string title = "A #1 *x*";
  std::string header = header_footer_markup(std::vector<std::string>{"", "", "{title}"}, title, "");
  std::string preamble = fill_preamble(escape_glyve_text(title), "a4", "22", header, "none");
  EXPECT_EQ(line(preamble, 1), "#set document(title: \"A #1 *x*\")");
  EXPECT_NE(line(preamble, 2).find("[A \\#1 \\*x\\*]"), std::string::npos);
  // With an empty body only the default preamble is parsed, so this checks the fixed text itself.
  EXPECT_EQ(pdf_testing::first_parse_error(""), "");
}

// The title here is an empty literal, two quotes, since fill_preamble adds none.
TEST(Preamble, SecondLineSetsPaperAndMargin) {
  std::string preamble = fill_preamble("\"\"", "a4", "22", "none", "none");
  EXPECT_EQ(line(preamble, 2), "#set page(paper: \"a4\", margin: 22mm, header: none, footer: none)");
}

TEST(Preamble, FilledPreambleEqualsTheGoldenFile) {
  std::string preamble = pdf_testing::default_preamble();
  // A change to PREAMBLE_PIECES needs the same change in this file, and in PREAMBLE_LINES when
  // lines are added or removed.
  EXPECT_EQ(preamble, testing::read_file(VELMO_PDF_TESTDATA "/preamble.glv"));
  EXPECT_EQ(static_cast<std::size_t>(std::count(preamble.begin(), preamble.end(), '\n')), PREAMBLE_LINES);
  // A title with every kind of line end keeps the count.
  std::string odd = fill_preamble(escape_glyve_text("a\nb\r\nc"), "a4", "22",
                                  header_footer_markup(std::vector<std::string>{"x\ny"}, "t\nu", ""), "none");
  // Covers both ways out of a line end: the literal escapes those in the title, and the markup
  // turns the one in the cell "x\ny" into a space.
  EXPECT_EQ(static_cast<std::size_t>(std::count(odd.begin(), odd.end(), '\n')), PREAMBLE_LINES);
}

}  // namespace
}  // namespace velmo::preamble_test
