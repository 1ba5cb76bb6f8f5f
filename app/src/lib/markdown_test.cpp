/*
 * Parses small Markdown texts and compares the resulting trees with expected ones. Most tests go
 * through `parse_shape`, which frees the tree and keeps only the one-line string that `shape`
 * wrote from it; others walk the nodes to check links, task items or footnote names. The last
 * tests compare heap parses with arena parses, run both on several threads at once, and build and
 * free a very deep tree.
 */
#include "lib/markdown.h"

#include <cmark-gfm.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace velmo::markdown_test {
namespace {

// The tree as one line: blocks and inlines by kind, texts quoted, formulas
// as (i:TeX) or (d:TeX), alerts as alert:kind.
std::string shape(cmark_node* node) {
  // Writes the children of `node`, not `node` itself, so the document never appears in the string
  // and a childless node gives an empty one.
  std::string out;
  for (cmark_node* n = cmark_node_first_child(node); n; n = cmark_node_next(n)) {
    // Formulas and alerts are asked for before the generic branch, which would print only cmark's
    // type name and lose the TeX or the kind.
    if (is_math_node(n)) {
      out += std::string("(") + (math_is_display(n) ? "d:" : "i:") + std::string(math_tex(n)) + ")";
    } else if (cmark_node_get_type(n) == CMARK_NODE_TEXT) {
      out += std::string("'") + cmark_node_get_literal(n) + "'";
    } else if (is_alert_node(n)) {
      // The blank after the kind is written even when nothing follows, so an alert holding only
      // its marker reads "(alert:important )".
      out += "(alert:" + std::string(alert_kind(n)) + " " + shape(n) + ")";
    } else {
      // Only the type name is printed here: "`$x$`" gives just "code", without its literal. `xml`
      // below covers such contents.
      out += cmark_node_get_type_string(n);
      if (cmark_node_first_child(n)) out += "(" + shape(n) + ")";
    }
  }
  return out;
}

// The tree dies on return, so `shape` has to build a string of its own instead of handing out
// views into the nodes.
std::string parse_shape(std::string_view text, MarkdownFeatures features = EXPORT_MARKDOWN_FEATURES) {
  MarkdownTree tree = parse_markdown(text, features);
  return shape(tree.get());
}

struct Case {
  std::string_view markdown;
  std::string_view shape;
};

// A run closes only on one of its own length. In "$a$$b$" the inner pair cannot close the single
// dollar, so the TeX is "a$$b"; in "$$x$" no second pair follows and the whole stays text.
TEST(DollarMath, RunsOfOneAndTwoOpenFormulas) {
  const Case cases[] = {
      {"$x$", "paragraph((i:x))"},
      {"$ x $", "paragraph((i: x ))"},
      {"$$a+b$$", "paragraph((d:a+b))"},
      {"a $x\ny$ b", "paragraph('a '(i:x\ny)' b')"},
      {"$$$x$$$", "paragraph('$$$x$$$')"},
      {"\\$x$", "paragraph('$x$')"},
      {"$5 and more", "paragraph('$5 and more')"},
      {"$$x$", "paragraph('$$x$')"},
      {"$a$$b$", "paragraph((i:a$$b))"},
      {"$a\\$b$", "paragraph((i:a\\$b))"},
      {"$a `b$` c$", "paragraph((i:a `b$` c))"},
      {"`$x$`", "paragraph(code)"},
      {"*$a*b$*", "emph((i:a*b))"},
  };
  for (const Case& c : cases) {
    std::string got = parse_shape(c.markdown);
    // The emphasis row is written without its enclosing paragraph, so it is searched for inside
    // the result "paragraph(emph((i:a*b)))"; the other rows must match in full.
    if (c.shape.starts_with("emph")) {
      EXPECT_NE(got.find(c.shape), std::string::npos) << c.markdown << " gave " << got;
    } else {
      EXPECT_EQ(got, c.shape) << c.markdown;
    }
  }
}

TEST(DollarMath, FormulasStayInTableCellsAndLinks) {
  EXPECT_EQ(parse_shape("| a |\n|---|\n| $x$ y |\n"),
            "table(table_header(table_cell('a'))table_row(table_cell((i:x)' y')))");
  EXPECT_EQ(parse_shape("[$x$](u)"), "paragraph(link((i:x)))");
  // The formula is linked into its paragraph once, both ways.
  MarkdownTree tree = parse_markdown("a $x$ b", EXPORT_MARKDOWN_FEATURES);
  // The paragraph holds three nodes: 'a ', the formula and ' b'. The formula must be reached
  // forwards from the first and backwards from the last, and the last must have no successor.
  cmark_node* para = cmark_node_first_child(tree.get());
  cmark_node* math = cmark_node_next(cmark_node_first_child(para));
  ASSERT_TRUE(is_math_node(math));
  EXPECT_EQ(cmark_node_previous(math), cmark_node_first_child(para));
  EXPECT_EQ(cmark_node_previous(cmark_node_last_child(para)), math);
  EXPECT_EQ(cmark_node_next(cmark_node_last_child(para)), nullptr);
}

TEST(DollarMath, OffWithoutTheFeature) {
  // `{}` is the empty feature set, not the default argument, so the dollars stay literal text.
  EXPECT_EQ(parse_shape("$x$", {}), "paragraph('$x$')");
}

// Only the first paragraph directly inside a quote counts: a marker in a list item leaves the
// quote alone, and with "> >" the inner quote alone turns into an alert.
TEST(Alerts, MarkerMakesAnAlertOfItsKind) {
  const Case cases[] = {
      {"> [!NOTE]\n> Text.", "(alert:note paragraph('Text.'))"},
      {"> [!warning]\n> Be careful.", "(alert:warning paragraph('Be careful.'))"},
      {"> [!Tip]  \n> a", "(alert:tip paragraph('a'))"},
      {"> [!CAUTION] rest of line\n> next", "(alert:caution paragraph('rest of line'softbreak'next'))"},
      {"> [!IMPORTANT]", "(alert:important )"},
      {"> [!IMPORTANT]\n>\n> para", "(alert:important paragraph('para'))"},
      {"> [!INFO]\n> x", "block_quote(paragraph('[!INFO]'softbreak'x'))"},
      {"> text [!NOTE]", "block_quote(paragraph('text [!NOTE]'))"},
      {"> - [!NOTE]", "block_quote(list(item(paragraph('[!NOTE]'))))"},
      {"> > [!TIP]\n> > x", "block_quote((alert:tip paragraph('x')))"},
  };
  // The case's source is printed on a mismatch, since the rows share one assertion.
  for (const Case& c : cases) EXPECT_EQ(parse_shape(c.markdown), c.shape) << c.markdown;
}

TEST(Alerts, OffWithoutTheFeature) {
  EXPECT_EQ(parse_shape("> [!NOTE]\n> x", {MarkdownFeature::DollarMath}),
            "block_quote(paragraph('[!NOTE]'softbreak'x'))");
}

TEST(MarkdownParser, ExtensionsFollowTheFeatures) {
  EXPECT_EQ(parse_shape("~~a~~ www.x.org"), "paragraph(strikethrough('a')' 'link('www.x.org'))");
  EXPECT_EQ(parse_shape("~~a~~ www.x.org", {}), "paragraph('~~a~~ www.x.org')");
  MarkdownTree tree = parse_markdown("- [x] done\n- [ ] open\n- plain", EXPORT_MARKDOWN_FEATURES);
  // The document's first child is the list, and that list's first child is the "[x]" item. Being a
  // task is a property of each item: the plain third one reports `None` although its neighbours
  // are tasks.
  cmark_node* item = cmark_node_first_child(cmark_node_first_child(tree.get()));
  ASSERT_EQ(gfm_node_kind(item), GfmNodeKind::TaskItem);
  EXPECT_TRUE(task_item_checked(item));
  item = cmark_node_next(item);
  ASSERT_EQ(gfm_node_kind(item), GfmNodeKind::TaskItem);
  EXPECT_FALSE(task_item_checked(item));
  EXPECT_EQ(gfm_node_kind(cmark_node_next(item)), GfmNodeKind::None);
  // No smart punctuation: quotes and dashes stay as typed.
  EXPECT_EQ(parse_shape("\"a\" -- b..."), "paragraph('\"a\" -- b...')");
}

// Strikethrough and task lists are attached only to texts that can hold
// their syntax; wherever in the text it stands, it is found.
TEST(MarkdownParser, ExtensionsLeftOutOnlyWhereTheyFindNothing) {
  // Puts 5000 characters before the task marker, so a search that looked only at the beginning of
  // the text would miss it.
  const std::string prose(5000, 'p');
  const std::vector<Case> cases = {
      {"a ~b~", "paragraph('a 'strikethrough('b'))"},
      {"[link](x) and [ref]", "paragraph(link('link')' and [ref]')"},
      {"a [", "paragraph('a [')"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_shape(c.markdown), c.shape) << c.markdown;
  for (const std::string& text : {prose + "\n\n1. [X] late", std::string("* [ ] z")}) {
    MarkdownTree tree = parse_markdown(text, EXPORT_MARKDOWN_FEATURES);
    // The list is the last child in both texts: after the prose paragraph in the first, alone in
    // the second.
    cmark_node* list = cmark_node_last_child(tree.get());
    ASSERT_EQ(cmark_node_get_type(list), CMARK_NODE_LIST) << text.substr(text.size() - 10);
    EXPECT_EQ(gfm_node_kind(cmark_node_first_child(list)), GfmNodeKind::TaskItem) << text.substr(text.size() - 10);
  }
}

TEST(MarkdownParser, FootnotesAreNamedByTheirDefinition) {
  MarkdownTree tree = parse_markdown("a[^x] b[^X] c[^2]\n\n[^2]: two\n\n[^x]: ex", EXPORT_MARKDOWN_FEATURES);
  std::string names;
  cmark_iter* iter = cmark_iter_new(tree.get());
  for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    cmark_node* n = cmark_iter_get_node(iter);
    cmark_node_type type = cmark_node_get_type(n);
    // The iterator reports a node with children on entry and again on exit; without this test each
    // definition would be named twice.
    if (ev != CMARK_EVENT_ENTER) continue;
    if (type == CMARK_NODE_FOOTNOTE_REFERENCE) names += "ref:" + std::string(footnote_name(n)) + " ";
    if (type == CMARK_NODE_FOOTNOTE_DEFINITION) names += "def:" + std::string(footnote_name(n)) + " ";
  }
  cmark_iter_free(iter);
  // Definitions come out in the order of their first reference, not of the source: "[^2]" is
  // defined first but referred to last. "[^X]" reports the definition's spelling, "x".
  EXPECT_EQ(names, "ref:x ref:x ref:2 def:x def:2 ");
}

// Counts on entry only, so each formula adds one.
std::size_t count_math(cmark_node* root) {
  std::size_t n = 0;
  cmark_iter* iter = cmark_iter_new(root);
  for (cmark_event_type ev; (ev = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
    if (ev == CMARK_EVENT_ENTER && is_math_node(cmark_iter_get_node(iter))) ++n;
  }
  cmark_iter_free(iter);
  return n;
}

// cmark-gfm keeps the characters that start an extension's inline in one
// process-wide table, added to and removed from around every parse; parses
// running at once must not take each other's dollars away.
TEST(MarkdownParser, ParsesOnSeveralThreadsKeepTheirFormulas) {
  std::string text;
  // Each line adds exactly one closed formula, so a correct parse counts 2000; dollars lost to
  // another thread would lower that number.
  for (int i = 0; i < 2000; ++i) text += "a $x$ b ~~c~~\n";
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The threads share `text` and `wrong` by reference, which holds because they are joined
    // before either goes out of scope. Four threads of 20 rounds make 80 parses, half on the heap
    // and half in arenas.
    threads.emplace_back([&] {
      for (int round = 0; round < 20; ++round) {
        if (round % 2 == 0) {
          MarkdownTree tree = parse_markdown(text, EXPORT_MARKDOWN_FEATURES);
          if (count_math(tree.get()) != 2000) ++wrong;
        } else {
          // Made inside the round, since an arena serves the thread that made it and must be gone
          // before the next one there.
          MarkdownArena arena;
          if (count_math(parse_markdown(text, EXPORT_MARKDOWN_FEATURES, arena)) != 2000) ++wrong;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// The whole tree, texts and code included, as cmark writes it.
std::string xml(cmark_node* tree) {
  // The default allocator is named explicitly so that the buffer comes from the C heap even for an
  // arena tree; `free` below depends on that.
  char* text = cmark_render_xml_with_mem(tree, CMARK_OPT_DEFAULT, cmark_get_default_mem_allocator());
  std::string out = text;
  free(text);
  // `shape` adds each formula's TeX and each alert's kind to the comparison.
  return out + shape(tree);
}

TEST(MarkdownParser, ArenaTreesAreTheSameTrees) {
  std::string section =
      "# Head $h$\n\n> [!TIP]\n> tip $t$\n\n| a | b |\n|:-|-:|\n| $c$ | ~~d~~ |\n\n"
      "- [x] done www.example.org\n- item\n\n  ```py\n  x = 1\n  ```\n\n"
      "Note[^n] and $$\\sum$$.\n\n[^n]: Its text.\n\n    Second $s$.\n\n";
  // One literal of 1.5 million characters asks the arena for a single very large block, alone and
  // then between many small ones.
  std::string large_code = "```txt\n" + std::string(1500000, 'x') + "\n```\n";
  std::string many;
  for (int i = 0; i < 600; ++i) many += section;  // several chunks of nodes and texts
  for (const std::string& text : {section, large_code, many + large_code + many}) {
    MarkdownTree heap = parse_markdown(text, EXPORT_MARKDOWN_FEATURES);
    // Declared inside the loop, so each arena ends before the next one starts on this thread. The
    // tree in it is not freed separately, while `heap` frees its own.
    MarkdownArena arena;
    cmark_node* in_arena = parse_markdown(text, EXPORT_MARKDOWN_FEATURES, arena);
    EXPECT_EQ(xml(in_arena), xml(heap.get())) << text.substr(0, 40);
  }
}

TEST(MarkdownParser, DeepQuotesParseAndFree) {
  // Every '>' opens another quote inside the last. The tree is not given to `shape`, which calls
  // itself once per level; freeing it at the end of the test is part of what is checked.
  std::string text(20000, '>');
  text += " [!NOTE]\nx";
  MarkdownTree tree = parse_markdown(text, EXPORT_MARKDOWN_FEATURES);
  EXPECT_NE(tree, nullptr);
}

}  // namespace
}  // namespace velmo::markdown_test
