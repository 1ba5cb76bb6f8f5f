/*
 * Compares the markup of small Markdown texts with the exact expected body, and parses each body
 * to prove that Glyve accepts it. Where exact markup is not enough, the texts Glyve reads back are
 * compared too.
 */
#include "pdf/inlines.h"

#include <gtest/gtest.h>

#include "pdf/pdf_test_support.h"

namespace velmo::inlines_test {
namespace {

struct Case {
  std::string_view markdown, body;
};

// The context is shared by all cases of a call, so footnotes stored beforehand are seen by each of
// them.
void expect_bodies(ExportContext& ctx, std::span<const Case> cases) {
  for (const Case& c : cases) {
    std::string body = pdf_testing::convert_markdown(ctx, c.markdown);
    EXPECT_EQ(body, c.body) << c.markdown;
    EXPECT_EQ(pdf_testing::first_parse_error(body), "") << c.markdown;
  }
}

// The link without text shows its address, and raw HTML tags vanish while their content stays. In
// the last row only a semicolon directly after a call is escaped; the later ones in ";; ;" are
// not.
TEST(ConvertInlineNodes, ByKind) {
  const Case cases[] = {
      {"a\nb", "a b\n\n"},
      {"a  \nb", "a\\\nb\n\n"},
      {"*e* **s** ~~x~~", "#emph[e] #strong[s] #strike[x]\n\n"},
      {"***a** b*", "#emph[#strong[a] b]\n\n"},
      {"*a*(b)", "#emph[a]\\(b\\)\n\n"},
      {"[text *x*](https://a.org/b \"title\")", "#link(\"https://a.org/b\")[text #emph[x]]\n\n"},
      {"[](https://x.org/a_b)", "#link(\"https://x.org/a_b\")[https:\\/\\/x\\.org\\/a\\_b]\n\n"},
      {"see https://example.com", "see #link(\"https://example.com\")[https:\\/\\/example\\.com]\n\n"},
      {"<https://e.org>", "#link(\"https://e.org\")[https:\\/\\/e\\.org]\n\n"},
      {"a<br>b", "ab\n\n"},
      {"<em>x</em>", "x\n\n"},
      {"`code` and ``a`b``", "#raw(\"code\") and #raw(\"a`b\")\n\n"},
      // A semicolon right after a call would end it, and vanish.
      {"*a*; `b`;c [l](u);; ;", "#emph[a]\\; #raw(\"b\")\\;c #link(\"u\")[l]\\;; ;\n\n"},
  };
  ExportContext ctx;
  expect_bodies(ctx, cases);
  // Reads the text back through Glyve, which shows that the escaped semicolons really survive.
  EXPECT_EQ(pdf_testing::body_texts(pdf_testing::convert_markdown("*a*; ~~b~~;")), "a; b;\n");
}

TEST(ConvertInlineNodes, FootnoteReferencesRepeatTheStoredText) {
  ExportContext ctx;
  // Already escaped markup: a second escape would change the backslash and fail the comparison.
  ctx.footnotes["1"] = "Note \\#1";
  const Case cases[] = {
      {"a[^1] b[^1]\n\n[^1]: whatever", "a#footnote[Note \\#1] b#footnote[Note \\#1]\n\n"},
      // A definition the footnote pass did not store leaves nothing.
      {"c[^2]\n\n[^2]: y", "c\n\n"},
      // cmark reads a reference without any definition as text.
      {"d[^3]", "d\\[^3\\]\n\n"},
  };
  expect_bodies(ctx, cases);
}

// A line end inside a heading would cut it short, so hard breaks, soft breaks and the Unicode line
// separators must all end up on the one line.
TEST(ConvertInlineNodes, HeadingsStayOnOneLine) {
  const Case cases[] = {
      {"a  \nb\n===", "= a\\ b\n\n"},
      {"# a\u2028b\u2029c\u0085d", "= a b c d\n\n"},
      {"a\nb\n---", "== a b\n\n"},
  };
  ExportContext ctx;
  expect_bodies(ctx, cases);
  EXPECT_EQ(pdf_testing::body_texts(pdf_testing::convert_markdown("a  \nb\n===")), "a b\n");
}

}  // namespace
}  // namespace velmo::inlines_test
