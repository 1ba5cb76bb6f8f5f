// The generated body parses as Glyve markup without error nodes, and the
// document's texts come back from it unchanged: no character of the text is
// read as markup.
#include <cmark-gfm.h>
#include <gtest/gtest.h>

#include "lib/markdown.h"
#include "lib/test_support.h"
#include "pdf/pdf_test_support.h"

namespace velmo::generated_parse_test {
namespace {

// A text as the body shows it: every line end a space, carriage returns
// gone.
std::string as_one_line(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::string_view rest = text.substr(i);
    if (c == '\r') continue;
    if (c == '\n' || c == '\v' || c == '\f') {
      out += ' ';
    } else if (rest.starts_with("\u0085")) {
      out += ' ';
      i += 1;
    } else if (rest.starts_with("\u2028") || rest.starts_with("\u2029")) {
      out += ' ';
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The texts cmark read from each top-level paragraph, one line each.
std::string paragraph_texts(std::string_view markdown) {
  MarkdownTree tree = parse_markdown(markdown, EXPORT_MARKDOWN_FEATURES);
  std::string out;
  for (cmark_node* para = cmark_node_first_child(tree.get()); para; para = cmark_node_next(para)) {
    EXPECT_EQ(cmark_node_get_type(para), CMARK_NODE_PARAGRAPH);
    cmark_iter* iter = cmark_iter_new(para);
    for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
      cmark_node* n = cmark_iter_get_node(iter);
      if (ev != CMARK_EVENT_ENTER) continue;
      if (cmark_node_get_type(n) == CMARK_NODE_TEXT) out += as_one_line(cmark_node_get_literal(n));
      if (cmark_node_get_type(n) == CMARK_NODE_SOFTBREAK) out += " ";
    }
    cmark_iter_free(iter);
    out += "\n";
  }
  return out;
}

std::string without_spaces(std::string text) {
  std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
  return text;
}

TEST(GeneratedMarkup, AwkwardTextComesBackUnchanged) {
  std::string markdown = testing::read_file(VELMO_PDF_TESTDATA "/awkward-text.md");
  std::string body = pdf_testing::convert_markdown(markdown);
  EXPECT_EQ(pdf_testing::first_parse_error(body), "");
  EXPECT_EQ(pdf_testing::body_texts(body), paragraph_texts(markdown));
}

TEST(GeneratedMarkup, TextsInsideBlocksComeBack) {
  constexpr std::string_view markdown =
      "# Head *a.b*\n\n> quote #1 [link](http://u.org) ~~s-t~~\n\n> [!NOTE]\n> alert = x\n\n"
      "- item (1)\n  - inner @x\n1. [x] done_\n\n| a+b | c\\|d |\n|---|:-:|\n| $5 | <y> |\n\n"
      "Term\n---\n\n**strong `code`** _em_\n";
  std::string body = pdf_testing::convert_markdown(markdown);
  EXPECT_EQ(pdf_testing::first_parse_error(body), "");
  MarkdownTree tree = parse_markdown(markdown, EXPORT_MARKDOWN_FEATURES);
  std::string texts;
  cmark_iter* iter = cmark_iter_new(tree.get());
  for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    cmark_node* n = cmark_iter_get_node(iter);
    if (ev == CMARK_EVENT_ENTER && cmark_node_get_type(n) == CMARK_NODE_TEXT) texts += cmark_node_get_literal(n);
  }
  cmark_iter_free(iter);
  // The task box is the converter's own.
  std::string back = pdf_testing::body_texts(body);
  back.erase(back.find("\u2611"), std::string_view("\u2611").size());
  EXPECT_EQ(without_spaces(back), without_spaces(texts));
}

}  // namespace
}  // namespace velmo::generated_parse_test
