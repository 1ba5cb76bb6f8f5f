/*
 * Renders small Markdown documents through the whole `render_html` command on a headless platform
 * and compares the resulting HTML with literals or with the output of outside programs. `page`
 * builds the request and decodes the answer, and `body` cuts the article out of it, so a test
 * names just the arguments it cares about. Pictures, diagrams and highlights are handed in as JSON
 * maps, the way a caller would. The tests need `cmark-gfm` and `base64` to be installed.
 */
#include "lib/render_html.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "lib/document_images.h"
#include "lib/json_out.h"
#include "lib/markdown.h"
#include "lib/test_support.h"
#include "platform/headless/headless_platform.h"

namespace velmo {
namespace {

using testing::run_program;
using testing::TempDir;
using testing::write_file;
using Json = nlohmann::json;

// The newline belongs to the constant, so a body cut after it starts with the first rendered tag.
constexpr std::string_view ARTICLE = "<article class=\"markdown-body\">\n";

// The whole command, as the front end sends it.
std::string page(const Json& args) {
  // Every call gets its own platform, so nothing carries over from one request to the next.
  HeadlessPlatform platform;
  // Title and CSS get defaults that `update` replaces when the test passes its own.
  Json full = {{"title", "t"}, {"css", ""}};
  full.update(args);
  CommandOutcome out = platform.run("render_html", full.dump());
  // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
  // void.
  EXPECT_EQ(out.kind, CommandOutcome::Kind::Json) << out.text;
  // The answer is a JSON string literal; parsing it removes the escapes, so tests compare plain
  // HTML.
  return Json::parse(out.text).get<std::string>();
}

// The rendered body: what stands between the article's tags.
std::string body(const Json& args) {
  // The closing tag is searched from the end, so the cut runs to the last one. If a tag is
  // missing, the returned message holds the whole page, and an exact comparison then fails with
  // the page printed.
  std::string p = page(args);
  std::size_t start = p.find(ARTICLE);
  std::size_t end = p.rfind("</article>");
  if (start == std::string::npos || end == std::string::npos) return "no article in: " + p;
  start += ARTICLE.size();
  return p.substr(start, end - start);
}

// Without this overload a string literal would convert to a JSON string, which `update` cannot
// merge into an object.
std::string body(const char* markdown) { return body(Json{{"markdown", markdown}}); }

bool holds(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST(RenderHtml, EmptyDocumentIsTheTemplate) {
  // The title is escaped except for its apostrophe, while the CSS goes in unchanged. An empty body
  // leaves nothing between the article's tags, not even a blank line.
  EXPECT_EQ(page({{"markdown", ""}, {"title", "a<b\"c'"}, {"css", "p { color: red; }"}}),
            "<!doctype html>\n"
            "<html lang=\"en\">\n"
            "<head>\n"
            "<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>a&lt;b&quot;c'</title>\n"
            "<style>\n"
            "p { color: red; }\n"
            "</style>\n"
            "</head>\n"
            "<body>\n"
            "<article class=\"markdown-body\">\n"
            "</article>\n"
            "</body>\n"
            "</html>\n");
  EXPECT_EQ(escape_html("&<>\"'"), "&amp;&lt;&gt;&quot;'");
}

// Without alerts, formulas, task lists and maps the body is cmark-gfm's own
// HTML, as Debian's program writes it.
TEST(RenderHtml, BodyIsCmarkGfmsOutput) {
  // The samples stay clear of what the page renders differently: no dollar signs, no task lists,
  // and alert-like text that must not become an alert, either in mid-sentence or as a quote
  // without the "!".
  const char* documents[] = {
      "# Title *em* **strong** ~~struck~~\n\nA [link](https://e.org \"t\") and www.example.com and "
      "<https://x.org>.\\\nHard break, `code`, &amp; &copy; entities.\n",
      "| a | b | c |\n|:--|:-:|--:|\n| 1 | *2* | `3` |\n| x |\n",
      "Note[^n] and again[^n], and [^missing].\n\n[^n]: The note.\n\n    Second paragraph.\n\n[^unused]: gone\n",
      "```python extra\nprint(1)\n```\n\n    indented\n\n~~~\nbare\n~~~\n",
      "<div onclick=\"x()\">raw</div>\n\nInline <b>raw</b> and <script>alert(1)</script>.\n",
      "![alt *x*](a.png \"title\") ![svg](data:image/svg+xml;base64,AAAA) ![png](data:image/png;base64,AAAA)\n\n"
      "[js](javascript:alert(1)) [file](file:///etc/passwd)\n",
      "> quote\n>\n> - a\n> - b\n\n1. one\n\n2. two\n   - nested\n\n---\n\n- tight\n- list\n",
      "Costs 5 dollars, not [!NOTE] an alert.\n\n> [NOTE] not either\n",
  };
  for (const char* markdown : documents) {
    testing::ProgramRun oracle = run_program({"cmark-gfm", "--extension", "table", "--extension", "strikethrough",
                                              "--extension", "autolink", "--extension", "tasklist", "--extension",
                                              "footnotes"},
                                             markdown);
    // ASSERT ends the test here, so the output of a failed program is not used as the reference.
    ASSERT_EQ(oracle.status, 0);
    EXPECT_EQ(body(markdown), oracle.out) << markdown;
  }
}

TEST(RenderHtml, AlertsTaskListsAndFootnotes) {
  EXPECT_EQ(body("> [!WARNING]\n> Mind the *gap*.\n"),
            "<div class=\"markdown-alert markdown-alert-warning\">\n"
            "<p class=\"markdown-alert-title\">Warning</p>\n"
            "<p>Mind the <em>gap</em>.</p>\n"
            "</div>\n");
  EXPECT_EQ(body("- [x] done\n- [ ] open\n- plain\n"),
            "<ul class=\"contains-task-list\">\n"
            "<li><input type=\"checkbox\" class=\"task-list-item-checkbox\" checked=\"\" disabled=\"\" /> done</li>\n"
            "<li><input type=\"checkbox\" class=\"task-list-item-checkbox\" disabled=\"\" /> open</li>\n"
            "<li>plain</li>\n"
            "</ul>\n");
  // The class must be added without losing the list's start number.
  EXPECT_TRUE(holds(body("3. [x] late start\n"), "<ol start=\"3\" class=\"contains-task-list\">\n"));
  std::string notes = body("Text[^1].\n\n[^1]: Note.\n");
  EXPECT_TRUE(holds(notes, "<section class=\"footnotes\" data-footnotes>\n<ol>\n<li id=\"fn-1\">\n<p>Note."));
  EXPECT_TRUE(notes.ends_with("</ol>\n</section>\n")) << notes;
}

// The size in ex and the viewBox of 20 by 10 differ on purpose: a formula keeps the ex size, while
// a diagram gets its size from the viewBox.
constexpr std::string_view SVG = "<svg viewBox=\"0 0 20 10\" width=\"2ex\" height=\"1ex\"><path d=\"M0 0\"/></svg>";

TEST(RenderHtml, Formulas) {
  Json formulas = {{"i:x^2", SVG}, {"d:x", "<svg>display</svg>"}};
  // Both spellings find the key "i:x^2", since the blanks inside the dollars are trimmed, and one
  // map entry serves two places.
  std::string twice = body({{"markdown", "$x^2$ and $ x^2 $"}, {"formulas", formulas}});
  EXPECT_EQ(twice, "<p><span class=\"math math-inline\">" + std::string(SVG) +
                       "</span> and <span class=\"math math-inline\">" + std::string(SVG) + "</span></p>\n");
  EXPECT_EQ(body({{"markdown", "$$ x $$"}, {"formulas", formulas}}),
            "<p><span class=\"math math-display\"><svg>display</svg></span></p>\n");
  // Without a usable picture the TeX stays, escaped, between its dollars.
  EXPECT_EQ(body({{"markdown", "$a<b$ and $$\\frac{1}{2}$$"}, {"formulas", formulas}}),
            "<p><span class=\"math math-inline\">$a&lt;b$</span> and "
            "<span class=\"math math-display\">$$\\frac{1}{2}$$</span></p>\n");

  struct Case {
    const char* svg;
    bool used;
  } cases[] = {
      {"<svg><SCRIPT>x()</SCRIPT></svg>", false},
      {"<svg onload=\"x()\"></svg>", false},
      {"<svg\n  ONLOAD = 'x()'></svg>", false},
      {"<svg><a href=\"DATA:text/html,x\"/></svg>", false},
      {"<svg><a href=\"javascript:x()\"/></svg>", false},
      {"<svg aria-label=\"a onload=b\"></svg>", true},
      {"<svg>text onload=x</svg>", true},
      {"<svg data-on=\"1\" on=\"1\"></svg>", true},
  };
  // Refused are script tags, handlers and script addresses in any case, also with blanks around
  // "=". Accepted are "onload=" inside a quoted value or outside a tag, and a bare "on=", which
  // has no letters after "on". Both the page and the test function must agree.
  for (const Case& c : cases) {
    std::string html = body({{"markdown", "$y$"}, {"formulas", {{"i:y", c.svg}}}});
    EXPECT_EQ(holds(html, c.svg), c.used) << c.svg;
    EXPECT_EQ(is_safe_markup(c.svg), c.used) << c.svg;
  }
  EXPECT_TRUE(is_safe_markup(""));
  // Tags are scanned a word at a time: the handler, the quotes and the
  // tag's end at every place of a word.
  for (std::size_t k = 0; k < 9; ++k) {
    // Blanks shift what follows outside quotes and letters shift it inside a value, so the
    // interesting byte lands on nine consecutive offsets, 0 to 8.
    std::string blanks(k, ' '), letters(k, 'a');
    EXPECT_FALSE(is_safe_markup("<svg" + blanks + " onload=\"x()\"></svg>")) << k;
    EXPECT_FALSE(is_safe_markup("<svg x=\"" + letters + "\" ONLOAD='x'/>")) << k;
    EXPECT_TRUE(is_safe_markup("<svg aria-label=\"" + letters + " onload=b\"></svg>")) << k;
    EXPECT_TRUE(is_safe_markup("<svg" + blanks + ">text onload=x</svg>")) << k;
  }
}

TEST(RenderHtml, MarkersInDocumentTextStayText) {
  Json formulas = {{"i:x", "<svg>x</svg>"}};
  // These look like markers but lack the random token, so they must survive as text and in a
  // title, even next to a real formula numbered from the same request.
  std::string html = body({{"markdown", "$x$ VELMOMATH0END [a](https://e.org \"VELMOMATH0END\") VELMOIMAGE0END"},
                           {"formulas", formulas}});
  EXPECT_EQ(html,
            "<p><span class=\"math math-inline\"><svg>x</svg></span> VELMOMATH0END "
            "<a href=\"https://e.org\" title=\"VELMOMATH0END\">a</a> VELMOIMAGE0END</p>\n");
  // A formula in an image's text is never put into its `alt`.
  EXPECT_EQ(body({{"markdown", "![a $x$](https://e.org/p.png)"}, {"formulas", formulas}}),
            "<p><img src=\"https://e.org/p.png\" alt=\"a \" /></p>\n");
}

class RenderHtmlImages : public ::testing::Test {
 protected:
  void SetUp() override {
    // The length is given because the bytes include a NUL, where a plain C string would end: 8
    // signature bytes, the NUL, 0xff and 7 for " pixels" make 17.
    write_file(dir / "p.png", std::string("\x89PNG\r\n\x1a\n\0\xff pixels", 17));
    write_file(dir / "v.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
  }
  std::string with_folder(std::string_view markdown) {
    return body({{"markdown", markdown}, {"baseDir", dir.path()}});
  }
  TempDir dir;
};

TEST_F(RenderHtmlImages, LocalImagesBecomeDataUrls) {
  // "-w0" turns off line wrapping and the final newline, so the output fits straight into the URL.
  testing::ProgramRun encoded = run_program({"base64", "-w0", dir / "p.png"});
  ASSERT_EQ(encoded.status, 0);
  EXPECT_EQ(with_folder("![x](p.png)"), "<p><img src=\"data:image/png;base64," + encoded.out + "\" alt=\"x\" /></p>\n");

  // The renderer would drop an SVG data URL; it shows all the same.
  testing::ProgramRun svg = run_program({"base64", "-w0", dir / "v.svg"});
  // The alt text is flattened: the code span loses its backticks and the quotes become entities.
  EXPECT_EQ(with_folder("![a \"b\" `c`](v.svg \"t&\")"),
            "<p><img src=\"data:image/svg+xml;base64," + svg.out + "\" alt=\"a &quot;b&quot; c\" title=\"t&amp;\"></p>\n");

  // One byte over the limit, so this file is just too large to be inlined.
  std::string big(MAX_DOCUMENT_IMAGE_BYTES + 1, 'x');
  write_file(dir / "big.png", big);
  struct Case {
    const char* markdown;
    const char* html;
  } kept[] = {
      {"![x](https://e.org/p.png)", "<p><img src=\"https://e.org/p.png\" alt=\"x\" /></p>\n"},
      {"![x](data:image/png;base64,AAAA)", "<p><img src=\"data:image/png;base64,AAAA\" alt=\"x\" /></p>\n"},
      {"![x](/etc/p.png)", "<p><img src=\"/etc/p.png\" alt=\"x\" /></p>\n"},
      {"![x](../p.png)", "<p><img src=\"../p.png\" alt=\"x\" /></p>\n"},
      {"![x](big.png)", "<p><img src=\"big.png\" alt=\"x\" /></p>\n"},
  };
  // With a folder set, remote, data, absolute, parent-folder and oversized addresses all stay as
  // written.
  for (const Case& c : kept) EXPECT_EQ(with_folder(c.markdown), c.html) << c.markdown;
  // Here no folder is passed, so even the small picture keeps its address.
  EXPECT_EQ(body("![x](p.png)"), "<p><img src=\"p.png\" alt=\"x\" /></p>\n");
}

// A number as alt text becomes a width: 0.125 is 12.5 percent, rounded to 13, and 2.0 is capped at
// 100. The texts 1, 0.05 and 4.5 do not count as sizes and remain the alt text.
TEST_F(RenderHtmlImages, SizedImages) {
  struct Case {
    const char* markdown;
    const char* html;
  } cases[] = {
      {"![0.5](https://e.org/p.png)", "<p><img src=\"https://e.org/p.png\" alt=\"\" style=\"max-width: 50%;\"></p>\n"},
      {"![ 2.0 ](q.png \"a\\\"b'c\")",
       "<p><img src=\"q.png\" alt=\"\" title=\"a&quot;b'c\" style=\"max-width: 100%;\"></p>\n"},
      {"![0.125](a&amp;b.png)", "<p><img src=\"a&amp;b.png\" alt=\"\" style=\"max-width: 13%;\"></p>\n"},
      {"![1](q.png)", "<p><img src=\"q.png\" alt=\"1\" /></p>\n"},
      {"![0.05](q.png)", "<p><img src=\"q.png\" alt=\"0.05\" /></p>\n"},
      {"![4.5](q.png)", "<p><img src=\"q.png\" alt=\"4.5\" /></p>\n"},
      // The renderer's address test holds for sized images too.
      {"![0.5](javascript:alert(1))", "<p><img src=\"\" alt=\"\" style=\"max-width: 50%;\"></p>\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(body(c.markdown), c.html) << c.markdown;
  // Size and inlining must work together; only the two ends of the tag are checked, not the
  // encoded bytes.
  std::string inlined = with_folder("![0.5](p.png)");
  EXPECT_TRUE(holds(inlined, "<img src=\"data:image/png;base64,")) << inlined;
  EXPECT_TRUE(holds(inlined, "\" alt=\"\" style=\"max-width: 50%;\">")) << inlined;
}

// The answer copies the maps' values as the request spelled them where that
// is how it would write them: whatever the spelling, the answer is the
// page's own JSON text.
TEST(RenderHtml, AnswerIsThePageAsJsonWhateverTheMapsSpelling) {
  std::string code = "q = \"\u00e9\"\n";
  // The values mix quotes, slashes, a tab, a control character and a non-ASCII letter, which JSON
  // can spell in more than one way.
  Json request = {
      {"markdown", "$x$\n\n```mermaid\ngraph TD\n```\n\n```mermaid\ngraph LR\n```\n\n```py\n" + code + "```\n"},
      {"title", "t"},
      {"css", ""},
      {"formulas", {{"i:x", "<svg a=\"1\">\t\u00e9/\x01</svg>"}}},
      {"diagrams",
       {{"graph TD", "<svg viewBox=\"0 0 4 2\" b='2'>\"q\"/</svg>"}, {"graph LR", "<svg c=\"3\">\n\"r\"</svg>"}}},
      {"highlights", {{code_block_key("py", code), "<span class=\"hl-s\">q = &quot;\u00e9&quot;</span>\n"}}}};
  auto maps = [&](const char* name) { return request[name].get<TextMap>(); };
  // The request struct holds pointers to these maps, so they need names that outlive the call.
  TextMap formulas = maps("formulas"), diagrams = maps("diagrams"), highlights = maps("highlights");
  // Filled in member order with no spellings, so this expected text is built without copying from
  // any request.
  std::string expected = json_string(render_markdown_html(
      {request["markdown"].get<std::string>(), nullptr, "t", "", &diagrams, &formulas, &highlights}));
  // Proves that the diagram was resized from its viewBox, so its value cannot simply be copied
  // whole.
  ASSERT_TRUE(holds(expected, "width=\\\"4\\\" height=\\\"2\\\"")) << expected;

  // As written, with every "/" escaped, and with every escaped quote spelled by its number.
  std::string canonical = request.dump(), slashes, quotes;
  for (char c : canonical) slashes += c == '/' ? std::string("\\/") : std::string(1, c);
  for (std::size_t i = 0; i < canonical.size(); ++i) {
    // No value holds a backslash of its own, so this pair is always an escaped quote. The extra
    // increment skips the quote already replaced.
    if (canonical.compare(i, 2, "\\\"") == 0) {
      quotes += "\\u0022";
      ++i;
    } else {
      quotes += canonical[i];
    }
  }
  for (const std::string& text : {canonical, slashes, quotes}) {
    HeadlessPlatform platform;
    CommandOutcome out = platform.run("render_html", text);
    ASSERT_EQ(out.kind, CommandOutcome::Kind::Json) << out.text;
    EXPECT_EQ(out.text, expected) << text;
  }
}

TEST(RenderHtml, DiagramsAndHighlightedCode) {
  // The length 7 keeps the NUL that separates language and code in the key.
  const std::string code_key = std::string("python\0", 7) + "x = 1\n";
  Json maps = {{"diagrams", {{"graph TD", SVG}}},
               {"highlights", {{code_key, "<span class=\"hl-keyword\">x</span> = 1\n"}}}};
  const std::string figure = "<figure class=\"diagram\"><svg viewBox=\"0 0 20 10\" width=\"20\" height=\"10\">"
                             "<path d=\"M0 0\"/></svg></figure>";
  const std::string pre = "<pre><code class=\"language-python\"><span class=\"hl-keyword\">x</span> = 1\n</code></pre>";

  Json doc = maps;
  // The indented diagram source is found by its trimmed text, and "Python" by the lower-case key.
  doc["markdown"] = "```mermaid\n  graph TD\n```\n\n```Python\nx = 1\n```\n";
  EXPECT_EQ(body(doc), figure + "\n" + pre + "\n");

  // In a tight list no paragraph tags surround the markers.
  doc["markdown"] = "- a\n  ```mermaid\n  graph TD\n  ```\n- b\n  ```python\n  x = 1\n  ```\n";
  EXPECT_EQ(body(doc), "<ul>\n<li>a\n" + figure + "\n</li>\n<li>b\n" + pre + "\n</li>\n</ul>\n");
  doc["markdown"] = "- [ ] a\n  ```python\n  x = 1\n  ```\n  b\n";
  EXPECT_TRUE(holds(body(doc), "disabled=\"\" /> a\n" + pre + "\nb</li>")) << body(doc);

  // A foreign tag, a blank in the class, a second attribute and an unfinished span each make the
  // block fall back to its plain code.
  for (const char* unusable : {"<b>x</b> = 1\n", "<span class=\"hl-a b\">x</span> = 1\n",
                               "<span class=\"hl-a\" onclick=\"y\">x</span>", "<span class=\"hl-a"}) {
    Json plain = {{"markdown", "```python\nx = 1\n```\n"}, {"highlights", {{code_key, unusable}}}};
    EXPECT_EQ(body(plain), "<pre><code class=\"language-python\">x = 1\n</code></pre>\n") << unusable;
  }
  // A bare "<" is refused even in harmless text, while an empty name after "hl-" passes.
  EXPECT_FALSE(is_usable_highlight("a < b"));
  EXPECT_TRUE(is_usable_highlight("<span class=\"hl-\">&lt;</span> plain"));

  // A refused diagram shows its source as an ordinary code block.
  Json unsafe = {{"markdown", "```mermaid\ngraph TD\n```\n"}, {"diagrams", {{"graph TD", "<svg onload=\"x\"/>"}}}};
  EXPECT_EQ(body(unsafe), "<pre><code class=\"language-mermaid\">graph TD\n</code></pre>\n");
}

}  // namespace
}  // namespace velmo
