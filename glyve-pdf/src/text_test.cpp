// Text runs: compiled documents read back with pdffonts and pdftotext, the
// font map and the process-wide font memo, and run bounding boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <hb.h>

#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/visualize/image/load.hpp"
#include "glyve-library/src/visualize/image/svg.hpp"
#include "glyve-pdf/src/convert.hpp"
#include "glyve-pdf/src/frame.hpp"
#include "glyve-pdf/src/testing/export_support.hpp"
#include "glyve-pdf/src/testing/paged_builder.hpp"
#include "glyve-pdf/src/text.hpp"
#include "glyve-pdf/src/writer/test_support.hpp"
#include "glyve/src/compile.hpp"
#include "glyve/src/tracked_world.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve {
namespace {

using namespace pdf_testing;
using pdfw::pdfw_testing::read_file;
using pdfw::pdfw_testing::save;
using pdfw::pdfw_testing::shell;

// pdffonts' rows below its two header lines.
std::vector<std::string> font_rows(const std::string& path) {
    // The counter also counts blank lines, so the two header lines are skipped by position
    // whatever they hold. A file without fonts gives an empty list.
    std::istringstream in(shell("pdffonts '" + path + "'"));
    std::vector<std::string> rows;
    std::string line;
    for (int n = 0; std::getline(in, line); ++n)
        if (n >= 2 && !line.empty()) rows.push_back(line);
    return rows;
}

// Reduces extracted text to its words with one space between them, so expected strings need not
// follow pdftotext's line breaks or the form feed that ends each page: "one\n\ftwo\n" becomes "one
// two". A space is added only after another character, which drops leading white space, and the
// last loop removes a trailing space.
std::string words(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Bytes above 0x7f occur in UTF-8 output, and isspace is undefined for negative values
        // other than EOF, hence the cast.
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// Reads the file and loads its face 0 anew on each call, so two calls with one name give
// separately loaded fonts; the font map test below relies on that.
Font stored_font(std::string_view file) {
    const std::string data = read_file(std::string(GLYVE_STORED_FONTS) + "/" + std::string(file));
    Result<Font, std::string> font = font_load(
        Bytes::from_span({reinterpret_cast<const uint8_t*>(data.data()), data.size()}), 0);
    // EXPECT rather than ASSERT, because the ASSERT macros work only in functions returning void.
    // A failed load is reported with the file name before the value is taken.
    EXPECT_TRUE(font) << file;
    return font.value();
}

// A run of `text` in `font` as HarfBuzz shapes it, left to right.
TextItem shaped(const Font& font, std::string_view text, double size_pt) {
    // Read-only mode makes HarfBuzz use the font's bytes in place, so they must outlive the blob.
    // They do, since the caller's font is held for the whole call.
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(font.data().data().data()),
                                     static_cast<unsigned>(font.data().data().size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, font.index());
    hb_font_t* hb = hb_font_create(face);
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    // Fills in script, direction and language from the characters; shaping needs them set, and
    // Latin text comes out left to right.
    hb_buffer_guess_segment_properties(buf);
    hb_shape(hb, buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
    // A new HarfBuzz font is scaled to its units per em, so positions are in font units and
    // dividing by this gives ems: an advance of 500 in a 1000-unit font is 0.5 em.
    const double upem = hb_face_get_upem(face);
    TextItem item{font, Abs::pt(size_pt), luma(0), std::nullopt, Lang(), std::nullopt, Str(text), {}};
    for (unsigned i = 0; i < n; ++i) {
        Glyph g;
        // After shaping, this field holds the glyph index, no longer the character.
        g.id = static_cast<uint16_t>(info[i].codepoint);
        g.x_advance = Em::of(pos[i].x_advance / upem);
        g.x_offset = Em::of(pos[i].x_offset / upem);
        g.y_offset = Em::of(pos[i].y_offset / upem);
        // A cluster is the byte offset of the text a glyph stands for, and the next glyph's
        // cluster ends its range. If "fix" shapes to an fi ligature and an x, the clusters 0 and 2
        // give the ranges 0 to 2 and 2 to 3. This needs clusters that rise along the run, as they
        // do from left to right.
        g.range_start = static_cast<uint16_t>(info[i].cluster);
        g.range_end = static_cast<uint16_t>(i + 1 < n ? info[i + 1].cluster : text.size());
        item.glyphs.push_back(g);
    }
    // The glyph infos and positions point into the buffer, so it can go only once the loop has
    // copied them.
    hb_buffer_destroy(buf);
    hb_font_destroy(hb);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return item;
}

// A run of `text` in `font`, one glyph per character at its nominal advance.
TextItem run_of(const Font& font, std::string_view text, double size_pt) {
    TextItem item{font, Abs::pt(size_pt), luma(0), std::nullopt, Lang(), std::nullopt, Str(text), {}};
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each byte is looked up as a character of its own, so the text has to be ASCII. A
        // character the font does not map takes glyph 0, and a missing advance counts as 0.
        const uint32_t id = font.glyph(static_cast<unsigned char>(text[i])).value_or(0);
        Glyph g;
        g.id = static_cast<uint16_t>(id);
        g.x_advance = Em::of(glyph_advance_units(font, id).value_or(0) / font.units_per_em());
        g.range_start = static_cast<uint16_t>(i);
        g.range_end = static_cast<uint16_t>(i + 1);
        item.glyphs.push_back(g);
    }
    return item;
}

// Four faces on four baselines must give exactly four embedded fonts, and the text must read back
// in order from top to bottom.
TEST(PdfTextTest, StylesAndFontsEmbedAsSubsetsAndExtract) {
    const Font regular = stored_font("LibertinusSerif-Regular.otf");
    const Font bold = stored_font("LibertinusSerif-Bold.otf");
    const Font italic = stored_font("LibertinusSerif-Italic.otf");
    const Font mono = stored_font("DejaVuSansMono.ttf");
    PagedBuilder b;
    b.page(FrameBuilder(400, 100)
               .item(10, 20, FrameItem(shaped(regular, "Plain words", 11)))
               .item(10, 35, FrameItem(shaped(bold, "strong words", 11)))
               .item(10, 50, FrameItem(shaped(italic, "emphasised words", 11)))
               .item(10, 65, FrameItem(shaped(mono, "mono line", 10)))
               .frame());
    const PagedDocumentRef doc = b.build();
    const std::string path = export_to_file(*doc, untagged(), "styles.pdf");
    EXPECT_EQ(words(shell("pdftotext '" + path + "' -")),
              "Plain words strong words emphasised words mono line");
    const std::vector<std::string> rows = font_rows(path);
    ASSERT_EQ(rows.size(), 4u) << shell("pdffonts '" + path + "'");
    for (const char* name : {"LibertinusSerif-Regular", "LibertinusSerif-Bold", "LibertinusSerif-Italic",
                             "DejaVuSansMono"}) {
        bool found = false;
        // A subset name is six letters, a plus and the font's name, which puts the plus at index
        // 6. The space added after the name stops a longer name with the same beginning from
        // matching, and the two yes columns are those for embedding and subsetting.
        for (const std::string& row : rows) {
            // A subset tag, embedded, subset.
            if (row.size() > 7 && row[6] == '+' && row.find(std::string(name) + " ") != std::string::npos &&
                row.find(" yes yes ") != std::string::npos)
                found = true;
        }
        EXPECT_TRUE(found) << name << "\n" << shell("pdffonts '" + path + "'");
    }
}

// Checks the sharing of a font twice: in a finished file, where three pages must list one font,
// and directly on the font map, where a second load of the same file must find the first one's
// entry.
TEST(PdfTextTest, OneFontOnThreePagesIsOneWriterFont) {
    const Font serif = stored_font("LibertinusSerif-Regular.otf");
    PagedBuilder pages;
    for (const char* word : {"one", "two", "three"})
        pages.page(FrameBuilder(100, 40).item(10, 20, FrameItem(shaped(serif, word, 11))).frame());
    const PagedDocumentRef doc = pages.build();
    const std::string path = export_to_file(*doc, untagged(), "pages.pdf");
    EXPECT_EQ(font_rows(path).size(), 1u) << shell("pdffonts '" + path + "'");
    EXPECT_EQ(words(shell("pdftotext '" + path + "' -")), "one two three");

    // The map holds one entry for the font, and its reverse names it.
    pdfw::Document writer(pdfw::Settings{});
    // A context on a bare writer document is enough to call writer_font without running an export.
    ExportContext ctx(writer);
    const Font same = stored_font("LibertinusSerif-Regular.otf");
    const SourceResult<pdfw::FontId> a = writer_font(ctx, serif);
    const SourceResult<pdfw::FontId> b = writer_font(ctx, same);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a.value(), b.value());
    EXPECT_EQ(ctx.fonts.size(), 1u);
    // The reverse is indexed by the writer's font index, so its length is asserted before the
    // element is read.
    ASSERT_GT(ctx.font_sources.size(), a.value().index);
    EXPECT_EQ(ctx.font_sources[a.value().index]->info().family, "Libertinus Serif");
}

// The world offers the SVG loader the same Open Sans that shapes the body text. If the labels
// brought in a font of their own, pdffonts would list a second row.
TEST(PdfTextTest, DiagramLabelsShareTheBodyTextSubset) {
    const Font sans = stored_font("OpenSans-Regular.ttf");
    testing::MemoryWorld world;
    world.add_font(sans);
    const std::string svg = read_file(GLYVE_SVG_TESTDATA "/flowchart.svg");
    // The family is passed in lower case, while the font calls itself "Open Sans".
    Result<SvgImage, LoadError> loaded =
        load_svg_image(Bytes::from_span({reinterpret_cast<const uint8_t*>(svg.data()), svg.size()}),
                       Tracked<World>(world), {Str("open sans")}, std::nullopt);
    ASSERT_TRUE(loaded);
    const Rc<Image> image = image_new(loaded.value(), std::nullopt, ImageScaling::Auto);
    PagedBuilder b;
    b.page(FrameBuilder(300, 400)
               .item(10, 20, FrameItem(shaped(sans, "Body text", 11)))
               .item(10, 40, FrameItem(ImageItem{image, size_pt(240, 300), Span::detached()}))
               .frame());
    const std::string path = export_to_file(*b.build(), untagged(), "shared.pdf");
    const std::vector<std::string> rows = font_rows(path);
    ASSERT_EQ(rows.size(), 1u) << shell("pdffonts '" + path + "'");
    // The plus before the name shows a subset tag, and the space after it ends the name, so
    // another Open Sans style would not match.
    EXPECT_NE(rows[0].find("+OpenSans "), std::string::npos) << rows[0];
    const std::string text = words(shell("pdftotext '" + path + "' -"));
    for (const char* label : {"Body text", "Start", "Decide"})
        EXPECT_NE(text.find(label), std::string::npos) << label << ": " << text;
}

// The same through the compiler: body text shaped in Open Sans and the
// committed flowchart as an image share one subset, and both extract.
TEST(PdfTextTest, CompiledDiagramLabelsShareTheBodyTextSubset) {
    // The compiler picks the font by family name here, and both the font and the chart reach it
    // through the world, so they must be added before compile is called.
    testing::MemoryWorld world(
        "#set page(width: 300pt, height: 320pt, margin: 10pt)\n"
        "#set text(font: \"Open Sans\", size: 11pt)\n"
        "Body text above the chart.\n\n"
        "#image(\"flowchart.svg\", width: 240pt)\n");
    world.add_font(stored_font("OpenSans-Regular.ttf"));
    world.set_file("/flowchart.svg", read_file(GLYVE_SVG_TESTDATA "/flowchart.svg"));
    const Warned compiled = compile(world);
    ASSERT_TRUE(compiled.ok()) << compiled.errors()[0].message.view();
    const std::string path = export_to_file(compiled.document(), untagged(), "compiled-shared.pdf");
    // grep prints the number of matching lines, so "1" means a page count of exactly one; a
    // document that ran on to a second page would print 0 and stop the test.
    ASSERT_EQ(shell("pdfinfo '" + path + "' | grep -c '^Pages: *1$'"), "1\n");
    const std::vector<std::string> rows = font_rows(path);
    ASSERT_EQ(rows.size(), 1u) << shell("pdffonts '" + path + "'");
    EXPECT_NE(rows[0].find("+OpenSans "), std::string::npos) << rows[0];
    const std::string text = words(shell("pdftotext '" + path + "' -"));
    for (const char* piece : {"Body text above the chart.", "Start", "Decide"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << ": " << text;
}

// The writer's refusal has to surface as a single error at a detached span, in the second export
// as in the first, while the font program is tried only once.
TEST(PdfTextTest, RefusedFontFailsOnceAndIsRemembered) {
    const std::string data = read_file(GLYVE_PDFW_TESTDATA "/cff2-outlines.otf");
    Result<Font, std::string> cff2 =
        font_load(Bytes::from_span({reinterpret_cast<const uint8_t*>(data.data()), data.size()}), 0);
    ASSERT_TRUE(cff2);
    const std::string expected = "failed to process font `\"" + cff2.value().info().family + "\"`";
    // Gives the misses first and the hits second, and zeros while no cache of that name is listed.
    auto misses = [] {
        for (const memo::CacheStats& c : memo::cache_stats())
            if (c.name == kFontProgramCache) return std::pair{c.stats.misses, c.stats.hits};
        return std::pair<uint64_t, uint64_t>{0, 0};
    };
    PagedBuilder b;
    b.page(FrameBuilder(100, 40).item(10, 20, FrameItem(run_of(cff2.value(), "AB", 12))).frame());
    const PagedDocumentRef doc = b.build();
    // The counters belong to the whole process and other tests move them, so only differences are
    // compared. The single miss expected below also needs this font not to have been loaded
    // earlier in the process.
    const auto before = misses();
    for (int round = 0; round < 2; ++round) {
        // Each round is an export of its own, so only the process-wide memo can carry the refusal
        // over: round one misses and stores it, round two hits.
        const SourceResult<std::string> refused = pdf_from_document(*doc, untagged());
        ASSERT_FALSE(refused);
        ASSERT_EQ(refused.error().size(), 1u);
        EXPECT_EQ(refused.error()[0].message.view(), expected);
        EXPECT_TRUE(refused.error()[0].span.is_detached());
    }
    const auto after = misses();
    EXPECT_EQ(after.first - before.first, 1u);
    EXPECT_GE(after.second - before.second, 1u);
}

TEST(PdfTextTest, DescribeFont) {
    EXPECT_EQ(describe_font(std::nullopt), "a font");
    EXPECT_EQ(describe_font(stored_font("OpenSans-Regular.ttf")), "font `\"Open Sans\"`");
    Font quoted = stored_font("OpenSans-Regular.ttf");
    // Puts a quote into the loaded record's family name to show the escaping: a"b has to come out
    // as a\"b between the outer quotes.
    const_cast<FontRecord*>(quoted.record())->info.family = "a\"b";
    EXPECT_EQ(describe_font(quoted), "font `\"a\\\"b\"`");
}

// The fill is white, so red pixels can come only from the stroke. Reading the O back shows that a
// stroked run is still text and not just a drawn shape.
TEST(PdfTextTest, StrokedRunPaintsItsOutline) {
    const Font serif = stored_font("LibertinusSerif-Regular.otf");
    TextItem outlined = run_of(serif, "O", 80);
    outlined.fill = rgb(255, 255, 255);
    outlined.stroke = stroke_of(rgb(255, 0, 0), 2);
    PagedBuilder b;
    b.page(FrameBuilder(100, 100).item(10, 80, FrameItem(outlined)).frame());
    SourceResult<std::string> bytes = pdf_from_document(*b.build(), untagged());
    ASSERT_TRUE(bytes);
    const std::string path = save(bytes.value(), false, "stroke.pdf");
    const pdfw::pdfw_testing::Pixels px =
        pdfw::pdfw_testing::render(path, pdfw::pdfw_testing::Renderer::Poppler);
    int red = 0;
    for (int y = 0; y < px.height; ++y)
        for (int x = 0; x < px.width; ++x) {
            const auto c = px.at(x, y);
            // The limits leave room for edge pixels that anti-aliasing blends with white, and
            // asking for more than 20 such pixels rules out a few stray ones.
            if (c[0] > 200 && c[1] < 80 && c[2] < 80) ++red;
        }
    EXPECT_GT(red, 20);
    EXPECT_EQ(words(shell("pdftotext '" + path + "' -")), "O");
}

TEST(PdfTextTest, AutomaticGradientSpansTheContainer) {
    // One horizontal gradient, black to white across the page; two blocks
    // of the same run at the left and right edge show its two ends.
    const Font mono = stored_font("DejaVuSansMono.ttf");
    TextItem block = run_of(mono, "M", 60);
    // With the page as its container, the gradient has gone four fifths of the way to white where
    // the second block starts, at 160 of 200. Were it stretched over each run instead, both blocks
    // would begin in black and the check on the right half would fail.
    block.fill = paint_of(gradient(GradientKind::Linear, {{rgb_color(0, 0, 0), 0}, {rgb_color(255, 255, 255), 1}}));
    PagedBuilder b;
    b.page(FrameBuilder(200, 80, FrameKind::Hard)
               .item(0, 60, FrameItem(block))
               .item(160, 60, FrameItem(block))
               .frame());
    SourceResult<std::string> bytes = pdf_from_document(*b.build(), untagged());
    ASSERT_TRUE(bytes);
    const std::string path = save(bytes.value(), false, "gradient.pdf");
    const pdfw::pdfw_testing::Pixels px =
        pdfw::pdfw_testing::render(path, pdfw::pdfw_testing::Renderer::Poppler);
    // The darkest pixel of each half.
    auto darkest = [&](int x0, int x1) {
        // Starts from the sum of a white pixel, 765, so a half with nothing drawn in it gives 255.
        // Channel sums are compared and the result is brought back to one channel's scale.
        int best = 255 * 3;
        for (int y = 0; y < px.height; ++y)
            for (int x = x0; x < x1; ++x) {
                const auto c = px.at(x, y);
                best = std::min(best, c[0] + c[1] + c[2]);
            }
        return best / 3;
    };
    EXPECT_LT(darkest(0, px.width / 2), 80);
    EXPECT_GT(darkest(px.width / 2, px.width), 150);
}

// Works out the expected box from HarfBuzz's glyph extents, independently of text_bounding_box.
// The box comes back through the references with y down, and the return value is the run's total
// advance, both in the unit of the size passed in.
double hb_box_sum(const Font& font, std::string_view text, double size, double& x0, double& y0, double& x1,
                  double& y1) {
    // This copy backs the read-only blob, so it has to live until the blob is destroyed.
    const std::string data(reinterpret_cast<const char*>(font.data().data().data()), font.data().data().size());
    hb_blob_t* blob = hb_blob_create(data.data(), static_cast<unsigned>(data.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* hb = hb_font_create(face);
    const double upem = hb_face_get_upem(face);
    double pen = 0;
    // An inside-out box lets the first outline set all four sides through min and max, and stays
    // as it is when no glyph has an outline.
    x0 = y0 = INFINITY, x1 = y1 = -INFINITY;
    for (char c : text) {
        hb_codepoint_t g = 0;
        hb_font_get_nominal_glyph(hb, static_cast<unsigned char>(c), &g);
        hb_glyph_extents_t e{};
        // Blank glyphs such as a space report zero extents. Counting them would pull the box to
        // the pen and the baseline, so they only move the pen.
        if (hb_font_get_glyph_extents(hb, g, &e) && e.width != 0) {
            // HarfBuzz: bearing at the top left, height negative (y up).
            const double gx0 = pen + size * e.x_bearing / upem;
            const double gx1 = pen + size * (e.x_bearing + e.width) / upem;
            // With 1000 units per em and size 10, a top bearing of 700 and a height of −710 give 7
            // and −0.1 with y up, which become a y0 of −7 and a y1 of 0.1.
            const double gy1 = size * e.y_bearing / upem;
            const double gy0 = size * (e.y_bearing + e.height) / upem;
            x0 = std::min(x0, gx0), x1 = std::max(x1, gx1);
            y0 = std::min(y0, -gy1), y1 = std::max(y1, -gy0);
        }
        pen += size * hb_font_get_glyph_h_advance(hb, g) / upem;
    }
    hb_font_destroy(hb);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return pen;
}

// The runs use nominal advances without kerning, as the HarfBuzz sum does, so the two boxes can
// agree to within rounding.
TEST(PdfTextTest, BoundingBoxes) {
    const Font serif = stored_font("LibertinusSerif-Regular.otf");
    const TextItem hi = run_of(serif, "Hi", 10);
    const TextBox box = text_bounding_box(hi);
    double x0, y0, x1, y1;
    // The size goes in as raw units, since that is what the box's coordinates are in.
    hb_box_sum(serif, "Hi", Abs::pt(10).to_raw(), x0, y0, x1, y1);
    EXPECT_NEAR(box.x0, x0, 1e-6);
    EXPECT_NEAR(box.y0, y0, 1e-6);
    EXPECT_NEAR(box.x1, x1, 1e-6);
    EXPECT_NEAR(box.y1, y1, 1e-6);
    EXPECT_LT(box.y0, 0);  // above the baseline, y down

    TextItem raised = hi;
    // Half an em at 10 pt lifts the glyphs by 5 pt. As y points down, both y sides drop by that
    // amount, while x must not change at all.
    for (Glyph& g : raised.glyphs.make_mut()) g.y_offset = Em::of(0.5);
    const TextBox up = text_bounding_box(raised);
    EXPECT_NEAR(up.y0, box.y0 - Abs::pt(5).to_raw(), 1e-6);
    EXPECT_NEAR(up.y1, box.y1 - Abs::pt(5).to_raw(), 1e-6);
    EXPECT_EQ(up.x0, box.x0);

    // Spaces advance the pen but have no outline. Infinities of the same sign compare equal, so
    // the empty box can be tested exactly.
    const TextBox spaces = text_bounding_box(run_of(serif, "   ", 10));
    EXPECT_EQ(spaces, (TextBox{INFINITY, INFINITY, -INFINITY, -INFINITY}));
}

} // namespace
} // namespace glyve
