// SVG drawing against an independent renderer: each fixture drawn on a page
// of its own size and rendered by poppler must match what rsvg-convert
// renders of the same file; then text, forms, colour glyphs and hostile
// trees.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <pthread.h>
#include <unistd.h>

#include "glyve-library/src/text/stored_fonts.hpp"
#include "glyve-pdf/src/image/svg_css.hpp"
#include "glyve-pdf/src/image/svg_draw.hpp"
#include "glyve-pdf/src/image/svg_geom.hpp"
#include "glyve-pdf/src/writer/test_support.hpp"
#include "glyve/src/tracked_world.hpp"
#include "glyve/testing/memory_world.hpp"

// Its own namespace: in a batch with the export tests, their
// `using pdfw::pdfw_testing::save` would otherwise take `save(bytes, "x.pdf")`
// as (bytes, pretty = true).
namespace glyve::svg_draw_test {
namespace {

using testing::MemoryWorld;
using pdfw::pdfw_testing::read_file;
using pdfw::pdfw_testing::shell;
using pdfw::pdfw_testing::temp_path;

// Built on the first call and shared by the tests that load SVG text. It is held through a pointer
// that is not deleted, so references to it stay valid until the process ends.
MemoryWorld& font_world() {
    static MemoryWorld* world = [] {
        auto* w = new MemoryWorld();
        for (Font& f : font_load_files(GLYVE_STORED_FONTS, kApplicationFontFiles)) w->add_font(std::move(f));
        for (Font& f : font_load_files(GLYVE_STORED_FONTS, kStoredFontFiles)) w->add_font(std::move(f));
        return w;
    }();
    return *world;
}

// Runs the real SVG front end with the shared fonts and "open sans" as the family list. A failed
// load records a test failure without stopping the test and returns an empty image, so callers
// assert the image before using its tree.
SvgImage load(std::string_view text) {
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    Result<SvgImage, LoadError> image =
        load_svg_image(Bytes::from_span(bytes), Tracked<World>(font_world()), {Str("open sans")}, std::nullopt);
    if (!image) ADD_FAILURE() << image.error().message;
    return image ? image.value() : SvgImage();
}

// One page of the image's own size holding only the image.
std::string one_page(const SvgImage& image, bool pretty = false) {
    pdfw::Document doc(pdfw::Settings{pdfw::Version::Pdf17, pretty});
    // The page takes the tree's size, so a rendering at 1 pixel per unit has user unit (x, y) at
    // pixel (x, y), and the pixel checks below read as user coordinates.
    pdfw::Surface& page = doc.start_page({image->tree()->size.width, image->tree()->size.height});
    // The host keeps a reference to the document, so it is declared after it and stays alive
    // through `finish_ok`.
    BasicSvgDrawHost host(doc);
    draw_svg_tree(page, image, host);
    return pdfw::pdfw_testing::finish_ok(doc);
}

// Returns the path of the written file, which the tests put into their command lines.
std::string save(const std::string& bytes, const std::string& name) { return pdfw::pdfw_testing::save(bytes, false, name); }

// The fixtures, and the oracle: at most 2 % of the pixels differ by more
// than 10 % between rsvg-convert and poppler, both at 1 px per user unit.
class SvgOracle : public ::testing::TestWithParam<const char*> {};

// rsvg-convert 2.54 places text on its alphabetic baseline whatever
// `dominant-baseline` says, so those attributes are dropped for both sides;
// BaselinesMoveTheText checks them on their own.
std::string without_baselines(std::string text) {
    for (const char* attr : {" dominant-baseline=\"", " alignment-baseline=\""}) {
        // The search resumes at the same offset because the erase has moved the rest of the text
        // there. Resuming further on could skip an attribute that directly follows.
        for (std::size_t at = text.find(attr); at != std::string::npos; at = text.find(attr, at)) {
            const std::size_t end = text.find('"', at + std::strlen(attr));
            // Removes from the leading space through the closing quote, so `
            // dominant-baseline="central"` disappears whole and the neighbouring attributes keep
            // their own separators.
            text.erase(at, end + 1 - at);
        }
    }
    return text;
}

// Both renderers read the same rewritten file: ours goes through `load`, `one_page` and poppler,
// the other straight through rsvg-convert. ImageMagick then counts the pixels that differ.
TEST_P(SvgOracle, MatchesRsvg) {
    // Poppler works in dots per inch and a point is 1/72 inch, so 72 * 4 = 288 dpi gives four
    // pixels per user unit. The rsvg size below is multiplied by the same factor.
    constexpr int kScale = 4;
    const std::string name = GetParam();
    const std::string svg_path = temp_path(name + ".svg");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read back.
    std::ofstream(svg_path, std::ios::binary)
        << without_baselines(read_file(std::string(GLYVE_SVG_DRAW_TESTDATA) + "/" + name + ".svg"));
    const SvgImage image = load(read_file(svg_path));
    ASSERT_TRUE(image);
    const std::string pdf = save(one_page(image), name + ".pdf");
    // The size is rounded to whole units before scaling: a width of 100.4 gives 400 pixels, not
    // 402.
    const int w = static_cast<int>(std::lround(image->tree()->size.width)) * kScale;
    const int h = static_cast<int>(std::lround(image->tree()->size.height)) * kScale;
    // With `-singlefile` poppler appends just the extension to the prefix, without a page number,
    // which is why the result is expected at `pdf + ".png"`.
    shell("pdftoppm -r " + std::to_string(72 * kScale) + " -png -singlefile '" + pdf + "' '" + pdf + "'");
    const std::string ours = pdf + ".png", theirs = pdf + ".rsvg.png";
    // The white background stands for the page: without it the undrawn areas would be transparent
    // and differ from poppler's white paper.
    shell("rsvg-convert -b white -w " + std::to_string(w) + " -h " + std::to_string(h) + " -o '" + theirs + "' '" +
          svg_path + "'");
    // AE is the count of differing pixels, and the 10 % fuzz lets small colour differences from
    // antialiasing pass as equal.
    const std::string ae = shell("compare -metric AE -fuzz 10% '" + ours + "' '" + theirs + "' '" + pdf + ".diff.png'");
    char* end = nullptr;
    // `strtod` reads the leading number and leaves `end` at the start when there is none. The
    // assertion then shows the output, such as an error message of the tool, instead of taking it
    // for zero differences.
    const double differing = std::strtod(ae.c_str(), &end);
    ASSERT_NE(end, ae.c_str()) << ae;
    // For a 100 by 50 image the renderings are 400 by 200, so 1600 of the 80000 pixels may differ.
    EXPECT_LE(differing, 0.02 * w * h) << name << ": " << differing << " of " << w * h << " pixels differ; see "
                                       << ours << " and " << theirs;
}

// Each value is the base name of an `.svg` in the test data directory and also names the case's
// temporary files, so the names have to stay distinct for the outputs to be kept apart.
INSTANTIATE_TEST_SUITE_P(Fixtures, SvgOracle,
                         ::testing::Values("path_commands", "rect_rx", "transforms", "nested_svg", "use_symbol",
                                           "gradients", "pattern", "clip_path", "markers", "group_opacity", "dashes",
                                           "text_anchor", "baseline_central", "style_sheet", "formula_fraction",
                                           "formula_sqrt", "formula_color", "flowchart", "sequence", "class", "state", "gantt", "images"));

// Draws one run directly and then a chart through the same host, and checks that both end up in
// one embedded font and that the chart's labels can be extracted as text.
TEST(SvgDrawText, LabelsAreTextInOneOpenSansSubset) {
    const SvgImage chart = load(read_file(std::string(GLYVE_SVG_DRAW_TESTDATA) + "/flowchart.svg"));
    ASSERT_TRUE(chart);
    pdfw::Document doc;
    pdfw::Surface& page = doc.start_page({300, 300});
    BasicSvgDrawHost host(doc);
    // The page body's run, in the same font through the same host.
    const std::vector<Font> fonts = font_load_files(GLYVE_STORED_FONTS, kApplicationFontFiles);
    // Several faces share the family name, so weight and style are matched too. The chart's normal
    // labels must use this same face for the final count to hold.
    const auto open_sans = std::find_if(fonts.begin(), fonts.end(), [](const Font& f) {
        return f.info().family == "Open Sans" && f.info().variant.weight.value == 400 &&
               f.info().variant.style == FontStyle::Normal;
    });
    ASSERT_NE(open_sans, fonts.end());
    // Registers the font before the chart asks for it. This `Font` comes from a second
    // `font_load_files` call rather than from `font_world`, so the host has to recognise it as the
    // same font.
    const std::optional<pdfw::FontId> id = host.font_id(*open_sans);
    ASSERT_TRUE(id);
    const pdfw::Glyph body[] = {{static_cast<uint16_t>(open_sans->glyph(U'B').value_or(0)), 0.6f, 0, 0, 0, 0, 1, 0}};
    page.set_fill(pdfw::Fill{pdfw::Paint(pdfw::Color(pdfw::Gray{0}))});
    page.push_transform(pdfw::Transform::translate(10, 280));
    page.draw_glyphs(*id, 12, body, "B");
    page.pop();
    page.push_transform(pdfw::Transform::translate(30, 30));
    draw_svg_tree(page, chart, host);
    page.pop();
    const std::string pdf = save(pdfw::pdfw_testing::finish_ok(doc), "chart.pdf");
    // Finding the labels shows that they were written as text: outlines would look the same on the
    // page but leave nothing to extract.
    const std::string text = shell("pdftotext '" + pdf + "' -");
    EXPECT_NE(text.find("Start"), std::string::npos) << text;
    EXPECT_NE(text.find("Decide"), std::string::npos) << text;
    const std::string fonts_listed = shell("pdffonts '" + pdf + "'");
    // Subset fonts are listed with a tag and a plus sign before the name, so searching with the
    // plus finds embedded subsets.
    std::size_t count = 0;
    // Open Sans Regular's PostScript name is "OpenSans".
    for (std::size_t at = fonts_listed.find("+OpenSans"); at != std::string::npos;
         at = fonts_listed.find("+OpenSans", at + 1))
        ++count;
    // The search is by prefix, so a bold or italic Open Sans subset would be counted as well. One
    // hit therefore means one subset of the whole family.
    EXPECT_EQ(count, 1u) << fonts_listed;
}

std::size_t count_of(const std::string& hay, const std::string& needle) {
    std::size_t n = 0;
    for (std::size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) ++n;
    return n;
}

// Draws the same image twice in each of two documents. Within a document the second drawing must
// reuse the first form, and the second document must get a form of its own.
TEST(SvgDrawForms, AFormulaTwiceIsOneFormPerDocument) {
    const SvgImage formula = load(read_file(std::string(GLYVE_SVG_DRAW_TESTDATA) + "/formula_fraction.svg"));
    ASSERT_TRUE(formula);
    // The `SvgImage` outlives both rounds while the document does not. A form remembered across
    // documents would leave the second round without its own and the count would not be 1.
    for (int round = 0; round < 2; ++round) {
        pdfw::Document doc(pdfw::Settings{pdfw::Version::Pdf17, true});
        pdfw::Surface& page = doc.start_page({200, 100});
        BasicSvgDrawHost host(doc);
        draw_svg_tree(page, formula, host);
        page.push_transform(pdfw::Transform::translate(100, 0));
        draw_svg_tree(page, formula, host);
        page.pop();
        const std::string pdf = save(pdfw::pdfw_testing::finish_ok(doc), "twice.pdf");
        // The JSON lists each object's dictionary, so the count is of form objects and not of the
        // places that draw them. It also shows that this formula needs no further forms inside its
        // own.
        const std::string json = shell("qpdf --json '" + pdf + "'");
        EXPECT_EQ(count_of(json, "\"/Subtype\": \"/Form\""), 1u) << "document " << round;
    }
}

// --- Hostile trees ------------------------------------------------------------

Rc<svg::SvgNode> node(std::string name, std::vector<svg::SvgAttr> attrs = {}) {
    // Trees built from these nodes bypass the parser, so the tests can add children freely and
    // make structures without writing them as SVG text.
    auto n = make_counted<svg::SvgNode>();
    n->name = std::move(name);
    n->attrs = std::move(attrs);
    return n;
}

SvgImage image_of(Rc<svg::SvgNode> root, float w, float h) {
    auto tree = make_counted<svg::SvgTree>();
    tree->root = Rc<const svg::SvgNode>(std::move(root));
    tree->size = {w, h};
    // A drawing is kept by its image's hash, so every tree gets different bytes: "tree1", "tree2"
    // and so on. The bytes tell the images apart and are not SVG source.
    static int serial = 0;
    const std::string key = "tree" + std::to_string(++serial);
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(key.data()), key.size());
    return SvgImage(make_counted<SvgImageData>(Rc<const svg::SvgTree>(std::move(tree)), Bytes::from_span(bytes), Hash128{}));
}

using Rendered = pdfw::pdfw_testing::Pixels;

// Poppler's rendering at `scale` pixels per user unit.
Rendered render(const std::string& pdf_bytes, const std::string& name, int scale = 1) {
    const std::string pdf = save(pdf_bytes, name);
    // Without `-png` poppler writes a PPM, whose plain pixel rows can be read without an image
    // library.
    shell("pdftoppm -r " + std::to_string(72 * scale) + " -singlefile '" + pdf + "' '" + pdf + "'");
    return pdfw::pdfw_testing::parse_ppm(read_file(pdf + ".ppm"));
}

// Checks both ways a `use` could recurse without end or too far: a cycle, and a chain that is
// finite but longer than the nesting limit. In both cases what lies within the limit must still be
// drawn.
TEST(SvgDrawLimits, UseCyclesAndLongChainsEnd) {
    // a → b → a, drawn beside a chain of 40 uses, each moving 2 units.
    auto root = node("svg");
    auto defs = node("defs");
    auto a = node("g", {{"id", "a"}});
    // The cyclic reference comes before the rectangle, so the red square appears only if drawing
    // gives up on the cycle and goes on with the next sibling.
    a->children.push_back(node("use", {{"href", "#b"}}));
    a->children.push_back(node("rect", {{"width", "5"}, {"height", "5"}, {"fill", "red"}}));
    auto b = node("g", {{"id", "b"}});
    b->children.push_back(node("use", {{"href", "#a"}}));
    defs->children.push_back(a);
    defs->children.push_back(b);
    // Link i of the chain draws a bar at x = 2i and uses link i - 1.
    defs->children.push_back(node("g", {{"id", "c0"}}));
    // Link 40 has its bar from x = 80 to 82 and link 9 from 18 to 20, so a bar's position tells
    // how deep the drawing went. The outer use moves the chain to y = 20, clear of the red square.
    for (int i = 1; i <= 40; ++i) {
        auto link = node("g", {{"id", "c" + std::to_string(i)}});
        link->children.push_back(
            node("rect", {{"x", std::to_string(2 * i)}, {"width", "2"}, {"height", "10"}, {"fill", "blue"}}));
        link->children.push_back(node("use", {{"href", "#c" + std::to_string(i - 1)}}));
        defs->children.push_back(link);
    }
    root->children.push_back(defs);
    root->children.push_back(node("use", {{"href", "#a"}}));
    root->children.push_back(node("use", {{"href", "#c40"}, {"y", "20"}}));
    const Rendered px = render(one_page(image_of(root, 100, 40)), "cycle.pdf");
    EXPECT_EQ(px.at(2, 2), (std::array{255, 0, 0}));
    // 32 nested uses: links 40 down to 9 draw, the deeper ones do not.
    EXPECT_EQ(px.at(81, 25), (std::array{0, 0, 255}));
    // x = 19 is in the bar of link 9, the 32nd from the top (40 - 9 + 1), and x = 15 is in that of
    // link 7, beyond the limit.
    EXPECT_EQ(px.at(19, 25), (std::array{0, 0, 255}));
    EXPECT_EQ(px.at(15, 25), (std::array{255, 255, 255}));
}

// The drawing runs on a thread with a stack of known size, so the result does not depend on the
// stack limit of the shell that starts the tests.
TEST(SvgDrawLimits, TenThousandNestedGroupsOnAnOrdinaryThread) {
    auto root = node("svg");
    svg::SvgNode* at = root.get();
    for (int i = 0; i < 10000; ++i) {
        auto g = node("g", {{"transform", "translate(0.001 0)"}});
        // The raw pointer is taken before the move. The node stays alive through its parent's
        // child list, which `root` owns.
        svg::SvgNode* next = g.get();
        at->children.push_back(std::move(g));
        at = next;
    }
    // The 10000 shifts of 0.001 add up to 10 units, so the square covers x = 10 to 60 and the
    // sample at x = 25 lies inside it only because of its width, not because the transforms were
    // skipped.
    at->children.push_back(node("rect", {{"width", "50"}, {"height", "50"}, {"fill", "#00ff00"}}));
    const SvgImage image = image_of(root, 50, 50);
    std::string pdf;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // 8 MiB, set through pthread because `std::thread` has no way to choose a stack size.
    pthread_attr_setstacksize(&attr, 8u << 20);
    pthread_t thread;
    struct Job {
        const SvgImage* image;
        std::string* out;
    } job{&image, &pdf};
    ASSERT_EQ(pthread_create(&thread, &attr,
                             [](void* p) -> void* {
                                 auto* j = static_cast<Job*>(p);
                                 *j->out = one_page(*j->image);
                                 return nullptr;
                             },
                             &job),
              0);
    // `job`, `image` and `pdf` live in this frame and are used by the thread, so it must be joined
    // before `pdf` is read or the frame is left.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    const Rendered px = render(pdf, "deep.pdf");
    EXPECT_EQ(px.at(25, 25), (std::array{0, 255, 0}));
}

// No element has the class `nowhere`, so the red rule cannot match, yet proving that by trying
// every combination would not finish. Giving up must count as no match, and the simple `g > rect`
// rule must still apply.
TEST(SvgDrawLimits, DescendantSelectorsOnDeepTreesEnd) {
    // Without a bound the rule below tries every choice of ten ancestors
    // out of 900 for the rectangle.
    std::string text = R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><style>
        .nowhere g g g g g g g g g g rect { fill: red } g > rect { fill: #00ff00 }</style>)";
    for (int i = 0; i < 900; ++i) text += "<g>";
    text += R"(<rect width="20" height="20"/>)";
    for (int i = 0; i < 900; ++i) text += "</g>";
    text += "</svg>";
    const SvgImage image = load(text);
    ASSERT_TRUE(image);
    const Rendered px = render(one_page(image), "deep-sheet.pdf");
    EXPECT_EQ(px.at(10, 10), (std::array{0, 255, 0}));
}

// The `#` stops the parser after two subpaths, a closed square from x = 0 to 40 and an open one
// from 60 to 100. Both must be filled and the gap between them left white.
TEST(SvgDrawLimits, MalformedPathDataDrawsItsValidPrefix) {
    const SvgImage image = load(R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="40">
        <path d="M0 0 H40 V40 H0 Z M60 0 H100 V40 H60 # Z M0 0 L100 40" fill="#0000ff"/></svg>)");
    ASSERT_TRUE(image);
    const Rendered px = render(one_page(image), "prefix.pdf");
    EXPECT_EQ(px.at(20, 20), (std::array{0, 0, 255}));
    EXPECT_EQ(px.at(80, 20), (std::array{0, 0, 255}));  // filled though never closed
    EXPECT_EQ(px.at(50, 5), (std::array{255, 255, 255}));
}

// The first clip covers x = 0 to 60 and the second 40 to 100, so red may show from 40 to 60. The
// samples at 20 and 80 each lie in just one of the two and must stay white.
TEST(SvgDrawLimits, NestedClipPathsIntersect) {
    const SvgImage image = load(R"SVG(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="40">
        <clipPath id="left"><rect width="60" height="40"/></clipPath>
        <clipPath id="both" clip-path="url(#left)"><rect x="40" width="60" height="40"/></clipPath>
        <rect width="100" height="40" fill="#ff0000" clip-path="url(#both)"/></svg>)SVG");
    ASSERT_TRUE(image);
    const Rendered px = render(one_page(image), "nested-clip.pdf");
    EXPECT_EQ(px.at(50, 20), (std::array{255, 0, 0}));
    EXPECT_EQ(px.at(20, 20), (std::array{255, 255, 255}));
    EXPECT_EQ(px.at(80, 20), (std::array{255, 255, 255}));
}

// The lowest row with ink between two columns, in user units.
double ink_bottom(const Rendered& px, int scale, int x0, int x1) {
    // Scans upwards from the last row and takes a red channel below 128 as ink. The result is the
    // lower edge of that row, hence `y + 1`: row 239 at scale 4 gives 60. A strip without ink
    // gives -1.
    for (int y = px.height - 1; y >= 0; --y)
        for (int x = x0 * scale; x < x1 * scale; ++x)
            if (px.at(x, y)[0] < 128) return double(y + 1) / scale;
    return -1;
}

// Central is half of ascender plus descender, (1.069 - 0.293) / 2 * 24 = 9.3, and middle is half
// the x-height, 0.545 / 2 * 24 = 6.5. With the text at y = 50 the ink ends near 59.3 and 56.5.
TEST(SvgDrawText, BaselinesMoveTheText) {
    // Open Sans: ascender 1.069, descender -0.293, x-height 0.545 em; at 24
    // units "central" puts the baseline 9.3 below y, "middle" 6.5 below.
    const std::string text = read_file(std::string(GLYVE_SVG_DRAW_TESTDATA) + "/baseline_central.svg");
    const SvgImage image = load(text);
    ASSERT_TRUE(image);
    const Rendered px = render(one_page(image), "baselines.pdf", 4);
    EXPECT_NEAR(ink_bottom(px, 4, 20, 130), 59.3, 1.0);
    EXPECT_NEAR(ink_bottom(px, 4, 140, 200), 56.5, 1.0);
    // Dropping both attributes gives the reference position. The fixture must contain them in
    // exactly this spelling, since `erase` throws when `find` returns `npos`.
    std::string plain = text;
    for (const char* b : {" dominant-baseline=\"central\"", " dominant-baseline=\"middle\""})
        plain.erase(plain.find(b), std::strlen(b));
    const Rendered on_baseline = render(one_page(load(plain)), "alphabetic.pdf", 4);
    EXPECT_NEAR(ink_bottom(on_baseline, 4, 20, 130), 50, 0.6);
}

// --- Parts ----------------------------------------------------------------------

TEST(SvgDrawParts, Colors) {
    struct Case {
        const char* text;
        std::optional<std::array<int, 4>> want;  // alpha in percent
    };
    // Percentages and HSL round to the nearest channel value: 50 % of 255 is 127.5 and becomes
    // 128. The cases without a value must be rejected: two hex digits, an unknown name, and a
    // missing channel.
    const Case cases[] = {
        {"red", std::array{255, 0, 0, 100}},           {"LightGoldenRodYellow", std::array{250, 250, 210, 100}},
        {"#abc", std::array{0xaa, 0xbb, 0xcc, 100}},   {"#a0b1c2", std::array{0xa0, 0xb1, 0xc2, 100}},
        {"rgb(10, 20, 30)", std::array{10, 20, 30, 100}}, {"rgb(100%, 0%, 50%)", std::array{255, 0, 128, 100}},
        {"rgba(0,0,255,0.5)", std::array{0, 0, 255, 50}}, {"hsl(120, 100%, 25%)", std::array{0, 128, 0, 100}},
        {"hsla(0, 100%, 50%, 0.25)", std::array{255, 0, 0, 25}}, {"transparent", std::array{0, 0, 0, 0}},
        {"#12", std::nullopt},                         {"notacolor", std::nullopt},
        {"rgb(1,2)", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<svgdraw::Rgba> got = svgdraw::parse_color(c.text);
        // Both sides must agree on having a value before `*c.want` is read, so this assertion has
        // to stop the test.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
        if (!got) continue;
        EXPECT_EQ((std::array<int, 4>{got->r, got->g, got->b, int(std::lround(got->a * 100))}), *c.want) << c.text;
    }
}

TEST(SvgDrawParts, ArcsWithTooSmallRadiiGrowToFit) {
    // A half circle from (0,0) to (100,0): radius 1 grows to 50.
    const svgdraw::Shape s = svgdraw::parse_path_data("M0 0 A1 1 0 0 1 100 0");
    const std::optional<pdfw::Rect> b = svgdraw::shape_bounds(s);
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->x0, 0, 0.01);
    EXPECT_NEAR(b->x1, 100, 0.01);
    EXPECT_NEAR(b->y0, -50, 0.05);  // sweep 1 runs through negative y
    EXPECT_NEAR(b->y1, 0, 0.01);
}

// Gives one glyph both a black outline and a green SVG document with the same box, so the colour
// of a single pixel tells which of the two was drawn.
TEST(SvgDrawParts, SvgGlyphsDrawInTheirColours) {
    const std::string font_path = temp_path("svg-glyph.ttf");
    // One glyph with an outline (a box) and a green SVG document.
    const std::string script = R"PY(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder([".notdef", "A"])
fb.setupCharacterMap({0x41: "A"})
def box():
    p = TTGlyphPen(None)
    p.moveTo((0, 0)); p.lineTo((0, 700)); p.lineTo((600, 700)); p.lineTo((600, 0)); p.closePath()
    return p.glyph()
fb.setupGlyf({".notdef": box(), "A": box()})
fb.setupHorizontalMetrics({".notdef": (600, 0), "A": (600, 0)})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": "SvgGlyph", "styleName": "Regular"})
fb.setupOS2()
fb.setupPost()
svg = newTable("SVG ")
svg.docList = [('<svg xmlns="http://www.w3.org/2000/svg"><rect id="glyph1" x="0" y="-700" width="600" height="700" fill="#00ff00"/></svg>', 1, 1)]
fb.font["SVG "] = svg
fb.save(sys.argv[1])
)PY";
    const std::string py = temp_path("make_font.py");
    std::ofstream(py) << script;
    const std::string made = shell("/usr/bin/python3 '" + py + "' '" + font_path + "'");
    const std::string data = read_file(font_path);
    // An empty file means the script failed, and the message then carries its output.
    ASSERT_FALSE(data.empty()) << made;
    auto program = pdfw::FontProgram::load(pdfw::FontBytes::copy(data), 0, {});
    ASSERT_TRUE(program) << program.error();
    pdfw::Document doc;
    pdfw::Surface& page = doc.start_page({100, 100});
    BasicSvgDrawHost host(doc);
    // The drawer is installed before the font is added and its glyph drawn. It refers to `host`,
    // which has to live until `finish_ok` has run.
    doc.set_svg_glyph_drawer(svg_glyph_drawer(host));
    const pdfw::FontId id = doc.add_font(program.value());
    const pdfw::Glyph g[] = {{1, 0.6f, 0, 0, 0, 0, 1, 0}};
    page.set_fill(pdfw::Fill{pdfw::Paint(pdfw::Color(pdfw::Gray{0}))});
    // At size 100 with 1000 units per em, the 600 by 700 box is 60 by 70 points. From the baseline
    // at (10, 90) it covers x = 10 to 70 and y = 20 to 90, so (40, 60) is well inside.
    page.push_transform(pdfw::Transform::translate(10, 90));
    page.draw_glyphs(id, 100, g, "A");
    page.pop();
    const Rendered px = render(pdfw::pdfw_testing::finish_ok(doc), "glyph.pdf");
    EXPECT_EQ(px.at(40, 60), (std::array{0, 255, 0}));
}

} // namespace
} // namespace glyve::svg_draw_test
