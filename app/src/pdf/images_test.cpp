/*
 * Checks which files an image destination may load, then the markup that images, formulas and
 * diagrams produce from Markdown, and last how an SVG's dimensions are rewritten. The markup tests
 * fill an ExportContext by hand, convert a Markdown text and compare the body exactly. Most also
 * parse the body, so that an escaping mistake shows up as a Glyve error. File names count up
 * within one context, so the tables use a new context for each case.
 */
#include "pdf/images.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "lib/test_support.h"
#include "pdf/pdf_test_support.h"

namespace velmo::images_test {
namespace {

using testing::TempDir;
using testing::write_file;

std::string bytes_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// Folds extension and content into one string, such as "png:A", so a table row can tell which file
// was read as well as whether one was.
std::string loaded(const std::string& folder, std::string_view destination) {
  std::optional<DocumentImage> image = load_document_image(folder, destination);
  return image ? image->extension + ":" + bytes_text(image->bytes) : "none";
}

// Several refused rows name something that exists: pic.bmp has an extension that is not accepted,
// "sub" is a folder, and ../outside.png and link.png lead out of the folder. A link whose target
// stays inside, inner.png, is followed.
TEST(LoadDocumentImage, ReadsOnlyInsideTheFolder) {
  TempDir dir;
  std::string doc = dir / "doc";
  testing::make_dirs(doc + "/sub");
  write_file(doc + "/a.png", "A");
  write_file(doc + "/image.PNG", "P");
  write_file(doc + "/photo.jpeg", "J");
  write_file(doc + "/sub/s.svg", "S");
  write_file(doc + "/pic.bmp", "B");
  write_file(doc + "/a b.png", "decoded");
  write_file(doc + "/only%20raw.gif", "raw");
  // Both spellings exist, so this pair shows the order: the destination as written is tried before
  // its percent-decoded form.
  write_file(doc + "/both%20x.webp", "undecoded");
  write_file(doc + "/both x.webp", "decoded");
  write_file(dir / "outside.png", "O");
  testing::make_link(dir / "outside.png", doc + "/link.png");
  testing::make_link(doc + "/a.png", doc + "/inner.png");
  struct Case {
    std::string_view destination, result;
  };
  const Case cases[] = {
      {"a.png", "png:A"},
      {"./sub/../a.png", "png:A"},
      {"image.PNG", "png:P"},
      {"photo.jpeg", "jpg:J"},
      {"sub/s.svg", "svg:S"},
      {"pic.bmp", "none"},
      {"a%20b.png", "png:decoded"},
      {"only%20raw.gif", "gif:raw"},
      {"both%20x.webp", "webp:undecoded"},
      {"../outside.png", "none"},
      {"link.png", "none"},
      {"inner.png", "png:A"},
      {"missing.png", "none"},
      {"sub", "none"},
      {"", "none"},
      {"/etc/hosts.png", "none"},
      {"\\a.png", "none"},
      {"https://example.com/a.png", "none"},
      {"data:image/png;base64,AAAA", "none"},
      {"a%FF.png", "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(loaded(doc, c.destination), c.result) << c.destination;
}

TEST(LoadDocumentImage, TenMebibytesAtMost) {
  TempDir dir;
  // The limit itself is still accepted; one byte more refuses the whole image instead of cutting
  // it short.
  write_file(dir / "max.png", std::string(MAX_DOCUMENT_IMAGE_BYTES, 'x'));
  write_file(dir / "over.png", std::string(MAX_DOCUMENT_IMAGE_BYTES + 1, 'x'));
  std::optional<DocumentImage> max = load_document_image(dir.path(), "max.png");
  ASSERT_TRUE(max);
  EXPECT_EQ(max->bytes.size(), MAX_DOCUMENT_IMAGE_BYTES);
  EXPECT_FALSE(load_document_image(dir.path(), "over.png"));
}

// The alternative text decides the fallback. 0.5 is a ratio, so a missing image leaves the grey
// note; 1 has no dot and 5.0 is over the limit of 4, so both stay as text, and *big* keeps its
// emphasis. With the image loaded, 4.0 is written in its shortest form, 4, while 4.01 is dropped.
// An empty title adds no caption.
TEST(ImageNode, MarkupAndFallbacks) {
  TempDir dir;
  write_file(dir / "pic.png", "P");
  struct Case {
    std::string_view markdown, body;
  };
  const Case cases[] = {
      {"![logo](https://example.com/l.png)", "logo\n\n"},
      {"![0.5](https://example.com/l.png)",
       "#text(fill: luma(140))[\\[image not found: https:\\/\\/example\\.com\\/l\\.png\\]]\n\n"},
      {"![*big* logo](missing.png)", "#emph[big] logo\n\n"},
      {"![1](missing.png)", "1\n\n"},
      {"![5.0](missing.png)", "5\\.0\n\n"},
      {"![pic](pic.png)", "#fitimg(\"img0.png\")\n\n"},
      {"![ 0.5 ](pic.png \"A \\\"cap\\\"\")", "#fitimg(\"img0.png\", ratio: 0.5, caption: \"A \\\"cap\\\"\")\n\n"},
      {"![0.1](pic.png \"\")", "#fitimg(\"img0.png\", ratio: 0.1)\n\n"},
      {"![4.0](pic.png)", "#fitimg(\"img0.png\", ratio: 4)\n\n"},
      {"![4.01](pic.png)", "#fitimg(\"img0.png\")\n\n"},
  };
  for (const Case& c : cases) {
    // A new context restarts the file counter, which is why each loaded image is img0.png.
    ExportContext ctx;
    ctx.base_dir = dir.path();
    std::string body = pdf_testing::convert_markdown(ctx, c.markdown);
    EXPECT_EQ(body, c.body) << c.markdown;
    EXPECT_EQ(pdf_testing::first_parse_error(body), "") << c.markdown;
  }
  // Without a folder nothing is read.
  ExportContext no_folder;
  // The picture does exist in the temporary folder, but an unset `base_dir` leaves the alternative
  // text.
  EXPECT_EQ(pdf_testing::convert_markdown(no_folder, "![pic](pic.png)"), "pic\n\n");
  EXPECT_TRUE(no_folder.files.empty());
}

// The ex sizes drive the markup: 4.5 * 5.4 = 24.30pt wide, and a baseline of 0.5 * 5.4 = 2.70pt.
// The viewBox, 1989 by 1000, supplies the dimensions of the registered file.
constexpr std::string_view FORMULA_SVG =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4.5ex\" height=\"2ex\" "
    "style=\"color: red; vertical-align: -0.5ex;\" viewBox=\"0 -750 1989 1000\"><g/></svg>";

// The number in a file name counts all files of the context whatever their prefix, hence img0,
// math1, diag2. The blanks around the TeX and the blank lines around the diagram's code also show
// that both lookups use trimmed text.
TEST(Pictures, OneCounterForImagesFormulasAndDiagrams) {
  TempDir dir;
  write_file(dir / "pic.png", "P");
  ExportContext ctx;
  ctx.base_dir = dir.path();
  ctx.formulas["i:x"] = FORMULA_SVG;
  ctx.diagrams["graph TD; A-->B"] = "<svg viewBox=\"0 0 10 20\"></svg>";
  std::string body =
      pdf_testing::convert_markdown(ctx, "![p](pic.png) $ x $\n\n```Mermaid big\n\ngraph TD; A-->B\n\n```\n");
  EXPECT_EQ(body,
            "#fitimg(\"img0.png\") #box(baseline: 2.70pt, image(\"math1.svg\", width: 24.30pt))\n\n"
            "#fitimg(\"diag2.svg\")\n\n");
  ASSERT_EQ(ctx.files.size(), 3u);
  EXPECT_EQ(ctx.files[0].name, "img0.png");
  EXPECT_EQ(ctx.files[1].name, "math1.svg");
  EXPECT_EQ(ctx.files[2].name, "diag2.svg");
  // The registered bytes differ from the stored SVG: width and height in ex are gone and the
  // viewBox size stands at the end of the tag.
  EXPECT_EQ(bytes_text(ctx.files[1].bytes),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" style=\"color: red; vertical-align: -0.5ex;\" "
            "viewBox=\"0 -750 1989 1000\" width=\"1989\" height=\"1000\"><g/></svg>");
  EXPECT_EQ(bytes_text(ctx.files[2].bytes), "<svg viewBox=\"0 0 10 20\" width=\"10\" height=\"20\"></svg>");
  EXPECT_EQ(pdf_testing::first_parse_error(body), "");
}

// A height without a unit is accepted, yet a missing height or a zero or unreadable width rejects
// the SVG. The stroke-width row guards against matching the end of a longer attribute name.
// Fallback rows keep the blanks of " x ", since the TeX is printed as it was written.
TEST(Pictures, Formulas) {
  struct Case {
    std::string_view markdown, svg, body;
  };
  const Case cases[] = {
      {"$x$", FORMULA_SVG, "#box(baseline: 2.70pt, image(\"math0.svg\", width: 24.30pt))\n\n"},
      {"$x$", "<svg width=\"1ex\" height=\"1ex\" style=\"color: red\">",
       "#box(baseline: 0.00pt, image(\"math0.svg\", width: 5.40pt))\n\n"},
      {"$x$", "<svg width=\" 2exex \" height=\"1\" style=\"vertical-align: x; vertical-align: 1ex\">",
       "#box(baseline: -5.40pt, image(\"math0.svg\", width: 10.80pt))\n\n"},
      {"$$ x $$", "<svg width=\"10ex\" height=\"2ex\">",
       "#block(width: 100%, above: 0.9em, below: 0.9em, align(center, image(\"math0.svg\", width: 54.00pt)))\n\n"},
      {"$$ x $$", "", "#raw(\" x \")\n\n"},
      {"$$ x $$", "<svg width=\"0ex\" height=\"2ex\">", "#raw(\" x \")\n\n"},
      {"$$ x $$", "<svg height=\"2ex\">", "#raw(\" x \")\n\n"},
      {"$$ x $$", "<svg width=\"ex\" height=\"2ex\">", "#raw(\" x \")\n\n"},
      {"$$ x $$", "<svg width=\"nan\" height=\"2ex\">", "#raw(\" x \")\n\n"},
      {"$$ x $$", "<svg stroke-width=\"2ex\" height=\"2ex\">", "#raw(\" x \")\n\n"},
  };
  for (const Case& c : cases) {
    ExportContext ctx;
    bool display = c.markdown.starts_with("$$");
    // An empty `svg` stands for a formula that was not rendered, so no entry is made. The key's
    // prefix must match the delimiters or the lookup would miss.
    if (!c.svg.empty()) ctx.formulas[display ? "d:x" : "i:x"] = c.svg;
    std::string body = pdf_testing::convert_markdown(ctx, c.markdown);
    EXPECT_EQ(body, c.body) << c.markdown << " " << c.svg;
    EXPECT_EQ(pdf_testing::first_parse_error(body), "") << c.markdown;
  }
  // The inline and the display formula of one TeX have different keys.
  ExportContext ctx;
  ctx.formulas["i:x"] = FORMULA_SVG;
  // The raw fallback registers no file, so the next conversion in this same context still starts
  // at math0.svg.
  EXPECT_EQ(pdf_testing::convert_markdown(ctx, "$$x$$"), "#raw(\"x\")\n\n");
  // The same formula twice is registered twice.
  EXPECT_EQ(pdf_testing::convert_markdown(ctx, "$x$ and $x$"),
            "#box(baseline: 2.70pt, image(\"math0.svg\", width: 24.30pt)) and "
            "#box(baseline: 2.70pt, image(\"math1.svg\", width: 24.30pt))\n\n");
  EXPECT_EQ(ctx.files.size(), 2u);
}

// Each block meets just one of the two conditions: the first is mermaid but its code has no
// diagram, the second has the code "a" but is Python. Both must remain code blocks and register
// nothing.
TEST(Pictures, MermaidBlocksNeedTheirDiagram) {
  EXPECT_TRUE(is_mermaid_info("mermaid"));
  EXPECT_TRUE(is_mermaid_info("  MerMaid theme=x"));
  EXPECT_FALSE(is_mermaid_info("mermaidx"));
  EXPECT_FALSE(is_mermaid_info(""));
  ExportContext ctx;
  ctx.diagrams["a"] = "<svg/>";
  EXPECT_EQ(pdf_testing::convert_markdown(ctx, "```mermaid\nb\n```"), "```mermaid\nb\n```\n\n");
  EXPECT_EQ(pdf_testing::convert_markdown(ctx, "```python\na\n```"), "```python\na\n```\n\n");
  EXPECT_TRUE(ctx.files.empty());
}

// Commas and spaces both separate the viewBox numbers. With three numbers, a zero height, a letter
// or 1e40, which is beyond the range of a float, the text comes back unchanged, old width
// included. 1e10 is in range and is written without an exponent.
TEST(SvgDimensions, ViewBoxSizeReplacesWidthAndHeight) {
  struct Case {
    std::string_view svg, result;
  };
  const Case cases[] = {
      {"<svg width=\"10ex\" viewBox=\"0 0 100 50\"><g/>",
       "<svg viewBox=\"0 0 100 50\" width=\"100\" height=\"50\"><g/>"},
      {"<svg height=\"1\" width=\"2\" viewBox=\"0,0, 12.5,0.1\">",
       "<svg viewBox=\"0,0, 12.5,0.1\" width=\"12.5\" height=\"0.1\">"},
      {"<svg viewBox=\"0 0 100\" width=\"1\">", "<svg viewBox=\"0 0 100\" width=\"1\">"},
      {"<svg viewBox=\"0 0 100 0\">", "<svg viewBox=\"0 0 100 0\">"},
      {"<svg viewBox=\"0 0 a 5\">", "<svg viewBox=\"0 0 a 5\">"},
      {"<svg viewBox=\"0 0 1e40 5\">", "<svg viewBox=\"0 0 1e40 5\">"},
      {"<svg viewBox=\"0 0 1e10 5\">", "<svg viewBox=\"0 0 1e10 5\" width=\"10000000000\" height=\"5\">"},
      {"no tag", "no tag"},
  };
  for (const Case& c : cases) EXPECT_EQ(svg_dimensions(c.svg), c.result) << c.svg;
}

}  // namespace
}  // namespace velmo::images_test
