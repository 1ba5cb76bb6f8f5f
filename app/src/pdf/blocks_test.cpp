/*
 * Feeds Markdown through the test support's converter and compares the markup byte for byte,
 * mostly from tables of cases. Exact text alone would not show that Glyve accepts it, so the table
 * helper also parses each result and expects no error. Separate tests count the parsed list items,
 * check the indent under a two-digit number, and convert deeply nested input on a thread whose
 * stack size is fixed.
 */
#include "pdf/blocks.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include "glyve-syntax/src/kind.hpp"
#include "pdf/pdf_test_support.h"

namespace velmo::blocks_test {
namespace {

struct Case {
  std::string_view markdown, body;
};

// Both checks run for each case without stopping at a mismatch; the Markdown source is printed to
// identify the one that failed.
void expect_bodies(std::span<const Case> cases) {
  for (const Case& c : cases) {
    std::string body = pdf_testing::convert_markdown(c.markdown);
    EXPECT_EQ(body, c.body) << c.markdown;
    EXPECT_EQ(pdf_testing::first_parse_error(body), "") << c.markdown;
  }
}

// The rule's case needs the blank line above "---": directly under a paragraph, Markdown reads it
// as a heading underline.
TEST(ConvertBlockNodes, HeadingsParagraphsRulesQuotes) {
  const Case cases[] = {
      {"### Title", "=== Title\n\n"},
      {"###### Six", "====== Six\n\n"},
      {"one\n\n---\n\ntwo", "one\n\n#line(length: 100%, stroke: 0.5pt + luma(190))\n\ntwo\n\n"},
      {"> one\n>\n> two", "#bq[\none\n\ntwo\n\n]\n\n"},
      {"> a\n> > b", "#bq[\na\n\n#bq[\nb\n\n]\n\n]\n\n"},
      {"<div>\nhidden\n</div>\n\nshown", "shown\n\n"},
      {"text[^1]\n\n[^1]: note", "text\n\n"},
      {"", ""},
  };
  expect_bodies(cases);
}

// The kind is matched in any letter case and passed on in lower case. An unknown kind such as INFO
// stays a plain quote, its brackets escaped as text, and an alert with a title alone keeps an
// empty body.
TEST(ConvertBlockNodes, Alerts) {
  const Case cases[] = {
      {"> [!warning]\n> Be careful.", "#alert(\"warning\", \"Warning\")[\nBe careful\\.\n\n]\n\n"},
      {"> [!NOTE]\n> a", "#alert(\"note\", \"Note\")[\na\n\n]\n\n"},
      {"> [!tip] b", "#alert(\"tip\", \"Tip\")[\nb\n\n]\n\n"},
      {"> [!IMPORTANT]\n> c", "#alert(\"important\", \"Important\")[\nc\n\n]\n\n"},
      {"> [!Caution]\n> d", "#alert(\"caution\", \"Caution\")[\nd\n\n]\n\n"},
      {"> [!CAUTION]", "#alert(\"caution\", \"Caution\")[\n]\n\n"},
      {"> [!INFO]\n> e", "#bq[\n\\[!INFO\\] e\n\n]\n\n"},
  };
  expect_bodies(cases);
}

// Loose and tight lists come out alike, and "7)" becomes "7.". In the nested case "c" is indented
// by four: two columns from its own list's parent and two more from the outer item.
TEST(ConvertBlockNodes, Lists) {
  const Case cases[] = {
      {"- a\n- b", "- a\n- b\n\n"},
      {"* a\n\n* b", "- a\n- b\n\n"},
      {"0. a\n1. b", "1. a\n2. b\n\n"},
      {"7) a\n8) b\n9) c", "7. a\n8. b\n9. c\n\n"},
      {"- [x] done\n- [ ] open", "- \u2611 done\n- \u2610 open\n\n"},
      {"- a\n\n  more\n- b", "- a\n\n  more\n- b\n\n"},
      {"- a\n  - b\n    - c", "- a\n\n  - b\n\n    - c\n\n"},
      {"1. a\n\n   ```\n   code\n   ```", "1. a\n\n   ```\n   code\n   ```\n\n"},
      // An empty item keeps its marker and its number.
      {"1. a\n2.\n3. c", "1. a\n2.\n3. c\n\n"},
      {"- a\n-\n- c", "- a\n-\n- c\n\n"},
  };
  expect_bodies(cases);
}

// Checks that the parser still sees three items when the middle one is a bare "2." or "-" without
// a trailing space.
TEST(ConvertBlockNodes, EmptyItemsStayItems) {
  EXPECT_EQ(pdf_testing::count_nodes(pdf_testing::convert_markdown("1. a\n2.\n3. c"), glyve::SyntaxKind::EnumItem), 3u);
  EXPECT_EQ(pdf_testing::count_nodes(pdf_testing::convert_markdown("- a\n-\n- c"), glyve::SyntaxKind::ListItem), 3u);
}

// "10. " is four characters wide, so the second paragraph must be indented by four to stay in the
// item. "more" continues the first paragraph and joins it with a space.
TEST(ConvertBlockNodes, TenthItemIndentsByFour) {
  std::string markdown;
  for (int i = 1; i <= 10; ++i) markdown += std::to_string(i) + ". item\n" + (i == 10 ? "    more\n\n    para\n" : "");
  std::string body = pdf_testing::convert_markdown(markdown);
  EXPECT_NE(body.find("\n10. item more\n\n    para\n\n"), std::string::npos) << body;
  EXPECT_EQ(pdf_testing::first_parse_error(body), "");
}

// The last table has a row one cell short, which comes out with an empty "[]" so that the row
// still fills both columns.
TEST(ConvertBlockNodes, Tables) {
  const Case cases[] = {
      {"| a | b | c |\n|:--|---|--:|\n| 1 | *2* | 3 |",
       "#table(\n  columns: 3,\n  align: (left, left, right,),\n  table.header([a], [b], [c]),\n"
       "  [1], [#emph[2]], [3],\n)\n\n"},
      {"| a |\n|:-:|\n| x |\n| y |",
       "#table(\n  columns: 1,\n  align: (center,),\n  table.header([a]),\n  [x],\n  [y],\n)\n\n"},
      {"| a | b |\n|---|---|\n| x |",
       "#table(\n  columns: 2,\n  align: (left, left,),\n  table.header([a], [b]),\n  [x], [],\n)\n\n"},
  };
  expect_bodies(cases);
}

// Five backticks in the text call for a fence of six. The word with backticks needs a tilde fence
// in the source, as Markdown forbids backticks in the info string of a backtick fence. The mermaid
// block has no rendered diagram here, so it stays code.
TEST(ConvertBlockNodes, CodeBlocks) {
  const Case cases[] = {
      {"```\nplain\n```", "```\nplain\n```\n\n"},
      {"    indented\n", "```\nindented\n```\n\n"},
      {"```python extra\nx = 1\n\n\n```", "```python\nx = 1\n```\n\n"},
      {"~~~\na ````` b\n~~~", "``````\na ````` b\n``````\n\n"},
      {"```Rust\nfn\n```", "```Rust\nfn\n```\n\n"},
      {"```\n```", "```\n\n```\n\n"},
      // Glyve takes only an identifier as the fence's language.
      {"```c++\nint x;\n```", "#raw(block: true, lang: \"c++\", \"int x;\")\n\n"},
      {"```c#\nvar x;\n```", "#raw(block: true, lang: \"c#\", \"var x;\")\n\n"},
      {"~~~ x```y\na \"b\"\n~~~", "#raw(block: true, lang: \"x```y\", \"a \\\"b\\\"\")\n\n"},
      {"```mermaid\ngraph\n```", "```mermaid\ngraph\n```\n\n"},
  };
  expect_bodies(cases);
}

// Runs `f` on a thread of its own with a stack of `bytes`.
template <class F>
void run_with_stack(std::size_t bytes, F f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, bytes);
  pthread_t thread;
  // A lambda without captures converts to the plain function pointer pthread_create takes; `f`
  // travels through the argument. It lives in this frame, so the join must come before the return.
  auto body = [](void* arg) -> void* {
    (*static_cast<F*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, body, &f), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// The stack is 8 MiB (8 << 20), set explicitly so the result does not depend on the system's
// default. The strings are filled on that thread and read after the join.
TEST(ConvertBlockNodes, DeepNestingNeedsNoDeepStack) {
  std::string quotes, emphasis, lists;
  run_with_stack(8 << 20, [&] {
    quotes = pdf_testing::convert_markdown(std::string(10000, '>') + " deep");
    emphasis = pdf_testing::convert_markdown(std::string(5000, '*') + "x" + std::string(5000, '*'));
    std::string nested;
    // Item i is indented by 2 * i spaces, which nests each one inside the item before.
    for (int i = 0; i < 300; ++i) nested += std::string(static_cast<std::size_t>(i) * 2, ' ') + "- x\n";
    lists = pdf_testing::convert_markdown(nested);
  });
  // Each quote adds 5 bytes on entry and 3 on exit: 10,000 * 8 + 6 = 80,006.
  EXPECT_EQ(quotes.size(), 10000 * std::string_view("#bq[\n]\n\n").size() + std::string_view("deep\n\n").size());
  EXPECT_TRUE(quotes.starts_with("#bq[\n#bq[\n"));
  EXPECT_TRUE(emphasis.starts_with("#strong[#strong["));
  // The innermost of the 300 items sits below 299 others, at 299 * 2 = 598 spaces.
  EXPECT_NE(lists.find("\n" + std::string(598, ' ') + "- x\n"), std::string::npos);
}

}  // namespace
}  // namespace velmo::blocks_test
