/*
 * Escaping is tested here first on the functions alone, with tables of input and expected output,
 * then through the Markdown converter. There the escaped text has to leave a code span and a table
 * row in one piece, and the Glyve parser must find no error in the table's markup.
 */
#include "pdf/escape.h"

#include <cmark-gfm.h>
#include <gtest/gtest.h>

#include "lib/markdown.h"
#include "pdf/blocks.h"
#include "pdf/pdf_test_support.h"
#include "pdf/preamble.h"

namespace velmo::escape_test {
namespace {

// Written out apart from the table in the escaping code, so a character added or lost there shows
// up as a difference.
constexpr std::string_view SPECIAL = "#$()*+-./<=>@[\\]_`{}~";

TEST(EscapeGlyveMarkup, Cases) {
  struct Case {
    std::string_view text, markup;
  };
  // A line feed turns into a space and a carriage return into nothing, so CR LF gives one space,
  // not two. U+2027 (E2 80 A7) and U+202A (E2 80 AA) are the direct neighbours of the two
  // separators and must pass whole.
  const Case cases[] = {
      {"1.5 * 2 = 3", "1\\.5 \\* 2 \\= 3"},
      {"say \"hi\", it's 10:30 é", "say \"hi\", it's 10:30 é"},
      {"a\nb", "a b"},
      {"a\r\nb\rc", "a bc"},
      // Every character at which Glyve ends a line.
      {"a\vb\fc\u0085d\u2028e\u2029f", "a b c d e f"},
      {"\u2027\u202a", "\u2027\u202a"},
      // Lead bytes of those that are not them.
      {"5\u00a2 at \u00a7 2", "5\u00a2 at \u00a7 2"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(escape_glyve_markup(c.text), c.markup) << c.text;
}

TEST(EscapeGlyveMarkup, BackslashesExactlyTheTwentyOne) {
  ASSERT_EQ(SPECIAL.size(), 21u);
  // Each printable ASCII character goes in alone, so both a missing and a surplus backslash fail.
  for (int c = 0x20; c < 0x7f; ++c) {
    std::string one(1, static_cast<char>(c));
    bool special = SPECIAL.find(static_cast<char>(c)) != std::string_view::npos;
    EXPECT_EQ(escape_glyve_markup(one), special ? "\\" + one : one) << one;
  }
}

TEST(EscapeGlyveText, Cases) {
  struct Case {
    std::string_view text, literal;
  };
  const Case cases[] = {
      {"plain é", "\"plain é\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"t\tn\nr\r.", "\"t\\tn\\nr.\""},
      {"#*[", "\"#*[\""},
  };
  for (const Case& c : cases) EXPECT_EQ(escape_glyve_text(c.text), c.literal) << c.text;
}

TEST(EscapeInDocuments, CodeSpanIsAStringLiteral) {
  EXPECT_EQ(pdf_testing::convert_markdown("`a\"b\\c`"), "#raw(\"a\\\"b\\\\c\")\n\n");
}

TEST(EscapeInDocuments, LineEndsInCellsBecomeSpaces) {
  // cmark never puts a line end in a cell; a text that holds one still
  // stays on the table row's line.
  MarkdownTree tree = parse_markdown("| h |\n|---|\n| c |\n", EXPORT_MARKDOWN_FEATURES);
  // The path down is table, row, cell, text: the first row is the header, the last one the body
  // row.
  cmark_node* table = cmark_node_first_child(tree.get());
  cmark_node* header_text = cmark_node_first_child(cmark_node_first_child(cmark_node_first_child(table)));
  cmark_node* cell_text = cmark_node_first_child(cmark_node_first_child(cmark_node_last_child(table)));
  cmark_node_set_literal(header_text, "h\n1");
  cmark_node_set_literal(cell_text, "c\u20282");
  ExportContext ctx;
  std::string body = convert_block_nodes(ctx, tree.get());
  EXPECT_EQ(body, "#table(\n  columns: 1,\n  align: (left,),\n  table.header([h 1]),\n  [c 2],\n)\n\n");
  EXPECT_EQ(pdf_testing::first_parse_error(body), "");

  const std::string cells[] = {"a\nb", "", ""};
  EXPECT_EQ(expand_page_template(cells, "", "", 0), "[a b]");
}

}  // namespace
}  // namespace velmo::escape_test
