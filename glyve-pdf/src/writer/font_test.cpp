/*
 * Exercises font loading, shaping, subsetting and drawing by building small PDFs and reading them
 * back with outside tools. Most tests take one path: a font file becomes a program, HarfBuzz turns
 * text into glyphs measured in ems, a run is drawn on a page, and the saved file goes to a command
 * or a renderer. Expected positions and widths are computed from the HarfBuzz font that shaped the
 * run, not from stored reference files. The tests depend on command-line tools and fonts installed
 * on the machine, and the thread count some of them touch is global state that has to be reset.
 */
#include "glyve-pdf/src/writer/font.hpp"

#include <gtest/gtest.h>
#include <hb-ot.h>
#include <hb.h>

#include <cmath>
#include <regex>

#include "glyve-pdf/src/writer/cmap.hpp"
#include "glyve-pdf/src/writer/document.hpp"
#include "glyve-pdf/src/writer/test_support.hpp"
#include "glyve-utils/src/parallel.hpp"

// Runs are shaped with HarfBuzz directly and drawn on a writer document;
// poppler, MuPDF, Ghostscript and fontTools read the files back.

namespace glyve::pdfw {
namespace {

using namespace pdfw_testing;

// The font directory is a string supplied by the build, while the two paths below are absolute and
// need the system fonts installed there.
const std::string kFonts = GLYVE_PDFW_FONTS;
const std::string kInter = "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf";
const std::string kEmoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

// ASSERT macros cannot be used in a function that returns a value, so a failed load is recorded
// with ADD_FAILURE and an empty handle comes back. A test can stop on that with ASSERT_TRUE before
// it dereferences the handle.
FontHandle load_font(const std::string& path, std::vector<Variation> coords = {}) {
    auto program = FontProgram::load(FontBytes::copy(read_file(path)), 0, std::move(coords));
    if (!program) {
        ADD_FAILURE() << path << ": " << program.error();
        return {};
    }
    return std::move(program).value();
}

// Shapes text into the glyph records draw_glyphs takes. Advances and offsets are divided by the
// units per em, so 550 units at 1000 per em become 0.55 and scale with any font size. Cluster
// values are byte offsets into the UTF-8 text, not character counts.
std::vector<Glyph> shape(const FontProgram& program, std::string_view text, std::string_view features = "") {
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, text.data(), int(text.size()), 0, int(text.size()));
    hb_buffer_guess_segment_properties(buf);
    std::vector<hb_feature_t> feats;
    // At most one feature is passed on. An empty string leaves HarfBuzz's default features in
    // place, and a string it cannot parse is dropped without a failure.
    if (!features.empty()) {
        hb_feature_t f;
        if (hb_feature_from_string(features.data(), int(features.size()), &f)) feats.push_back(f);
    }
    hb_shape(program.font(), buf, feats.data(), unsigned(feats.size()));
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
    const float em = float(program.units_per_em());
    std::vector<Glyph> out;
    for (unsigned i = 0; i < n; ++i) {
        // A glyph's text ends where the next different cluster begins, or at the end of the text.
        // An fi ligature at byte 0 followed by a glyph of cluster 2 covers bytes 0 to 2, and a
        // base and a mark sharing one cluster get the same range. This relies on clusters rising
        // from left to right.
        uint32_t end = uint32_t(text.size());
        for (unsigned k = i + 1; k < n; ++k) {
            if (info[k].cluster != info[i].cluster) {
                end = info[k].cluster;
                break;
            }
        }
        out.push_back({uint16_t(info[i].codepoint), pos[i].x_advance / em, pos[i].x_offset / em,
                       pos[i].y_advance / em, pos[i].y_offset / em, info[i].cluster, end, i + 1});
    }
    // The info and position arrays live inside the buffer, so it is destroyed only after they have
    // been copied out.
    hb_buffer_destroy(buf);
    return out;
}

Fill black() { return Fill{Paint(Color(Gray{0})), 1, FillRule::NonZero}; }

// Draws the run with its origin at (x, y) of the page.
void draw_run(Surface& s, FontId font, const std::vector<Glyph>& glyphs, std::string_view text, float x, float y,
              float size) {
    // Without the matching pop, the next run would be placed relative to this one instead of the
    // page.
    s.push_transform(Transform::translate(x, y));
    s.draw_glyphs(font, size, glyphs, text);
    s.pop();
}

// Shapes with the same program it registers, because glyph ids have meaning only within the font
// they came from.
void draw_line(Document& doc, Surface& s, const FontHandle& program, std::string_view text, float x, float y,
               float size, std::string_view features = "") {
    const FontId id = doc.add_font(program);
    draw_run(s, id, shape(*program, text, features), text, x, y, size);
}

// `raw` keeps the drawing order; poppler's layout pass splits a monospaced
// line at its spaces into columns.
std::string pdftotext(const std::string& path, bool raw = false) {
    // The path is wrapped in single quotes for the shell, so it must not contain one. pdftotext
    // ends its output with newlines and a form feed per page; trimming them lets tests compare
    // bare text.
    std::string text = shell(std::string("pdftotext -q ") + (raw ? "-raw '" : "'") + path + "' -");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\f')) text.pop_back();
    return text;
}

// Four fonts with CFF outlines and one with TrueType outlines, so a document using them goes
// through both embedding branches of subset_font.
std::vector<FontHandle> five_fonts() {
    return {load_font(kFonts + "/LibertinusSerif-Regular.otf"), load_font(kFonts + "/LibertinusSerif-Bold.otf"),
            load_font(kFonts + "/LibertinusSerif-Italic.otf"), load_font(kFonts + "/NewCMMath-Regular.otf"),
            load_font(kFonts + "/DejaVuSansMono.ttf")};
}

// Draws one line per font at baselines 60, 90, 120, 150 and 180. The thread-count test builds it
// twice and compares the bytes, so nothing here may vary from call to call.
std::string five_font_document() {
    Document doc;
    Surface& s = doc.start_page({});
    s.set_fill(black());
    float y = 60;
    for (const FontHandle& f : five_fonts()) {
        draw_line(doc, s, f, "Sphinx of black quartz", 40, y, 14);
        y += 30;
    }
    return finish_ok(doc);
}

// The messages are compared exactly, so rewording an error in the loader means changing it here as
// well.
TEST(PdfFontTest, LoadingRefusesWhatCannotBeEmbedded) {
    const std::string libertinus = read_file(kFonts + "/LibertinusSerif-Regular.otf");
    struct Case {
        const char* name;
        std::string data;
        uint32_t index;
        const char* message;
    } cases[] = {
        {"not a font", "hello, world", 0, "the data is not an OpenType font"},
        {"truncated", libertinus.substr(0, libertinus.size() / 2), 0, "the font data is truncated"},
        {"face index 3", libertinus, 3, "face index 3 is beyond the 1 face of the font data"},
        {"CFF2", read_file(std::string(GLYVE_PDFW_TESTDATA) + "/cff2-outlines.otf"), 0,
         "CFF2 outlines are not supported"},
    };
    for (const Case& c : cases) {
        auto program = FontProgram::load(FontBytes::copy(c.data), c.index, {});
        ASSERT_FALSE(program) << c.name;
        EXPECT_EQ(program.error(), c.message) << c.name;
    }
    // The control case: the full file at face index 0 loads, so the truncated and face index cases
    // above fail for their altered input and not for the font itself.
    auto ok = FontProgram::load(FontBytes::copy(libertinus), 0, {});
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok.value()->outline(), OutlineKind::Cff);
    EXPECT_EQ(ok.value()->postscript_name(), "LibertinusSerif-Regular");
    EXPECT_EQ(ok.value()->units_per_em(), 1000u);
}

TEST(PdfFontTest, FiveFontsAreEmbeddedAsCidSubsets) {
    const std::string path = save(five_font_document(), false);
    const std::string fonts = shell("pdffonts '" + path + "'");
    // One pdffonts row: a tag of six capitals, the name, the type and the encoding, then three
    // times yes for embedded, subset and has a ToUnicode map. A font lacking one of these does not
    // match and goes missing from names.
    const std::regex row(R"(([A-Z]{6})\+(\S+)\s+(CID Type 0C|CID TrueType)\s+Identity-H\s+yes\s+yes\s+yes\s)");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(fonts.begin(), fonts.end(), row); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[2], type = (*it)[3];
        names.push_back(name);
        EXPECT_EQ(type, name.starts_with("DejaVu") ? "CID TrueType" : "CID Type 0C") << name;
    }
    // Comparing the whole vector checks order and count too, so a font listed twice or left out
    // fails.
    EXPECT_EQ(names, (std::vector<std::string>{"LibertinusSerif-Regular", "LibertinusSerif-Bold",
                                               "LibertinusSerif-Italic", "NewCMMath-Regular", "DejaVuSansMono"}))
        << fonts;
    EXPECT_EQ(pdftotext(path, true), "Sphinx of black quartz\nSphinx of black quartz\nSphinx of black quartz\n"
                                     "Sphinx of black quartz\nSphinx of black quartz");
}

// Covers a ligature, where one glyph stands for several characters, then text beyond ASCII, then
// combining marks that must come back as separate code points and not in composed form.
TEST(PdfFontTest, TextExtractsAsItWasTyped) {
    const FontHandle serif = load_font(kFonts + "/LibertinusSerif-Regular.otf");
    struct Case {
        const char* text;
        const char* features;
        const char* expected;
    } cases[] = {
        {"finance flow", "liga", "finance flow"},
        {"\u03b1\u03b2\u03b3 \u2211\u222b\u221a na\u00efve", "", "\u03b1\u03b2\u03b3 \u2211\u222b\u221a na\u00efve"},
        {"cafe\u0301 s\u0323", "", "cafe\u0301 s\u0323"},
    };
    for (const Case& c : cases) {
        Document doc;
        Surface& s = doc.start_page({});
        s.set_fill(black());
        const auto glyphs = shape(*serif, c.text, c.features);
        // Fewer glyphs than bytes in pure ASCII text proves that a ligature was formed. Without
        // this check the case could pass with no ligature in the run at all.
        if (std::string_view(c.features) == "liga") {
            EXPECT_LT(glyphs.size(), std::string_view(c.text).size());
        }
        draw_run(s, doc.add_font(serif), glyphs, c.text, 40, 80, 16);
        EXPECT_EQ(pdftotext(save(finish_ok(doc), false)), c.expected) << c.text;
    }
}

// The ToUnicode map holds one text per CID, so the second reading of a shared glyph cannot come
// from the map and has to be carried where the run is drawn.
TEST(PdfFontTest, AGlyphDrawnForTwoTextsReadsAsBoth) {
    const FontHandle serif = load_font(kFonts + "/LibertinusSerif-Regular.otf");
    Document doc;
    Surface& s = doc.start_page({});
    s.set_fill(black());
    const FontId id = doc.add_font(serif);
    const std::vector<Glyph> a = shape(*serif, "A");
    draw_run(s, id, a, "A", 40, 80, 16);
    // The same glyph for a Greek capital Alpha, as a font may share it.
    std::vector<Glyph> alpha = a;
    // Greek Alpha takes two bytes in UTF-8, so the range grows from 1 to 2 while the glyph id
    // stays that of the Latin A.
    alpha[0].end = 2;
    draw_run(s, id, alpha, "\u0391", 40, 120, 16);
    // Inside a tagged Span the nested one keeps both intact.
    s.start_span({});
    // Repeats the Alpha run inside an open span, which end_marked has to close before the next
    // run.
    draw_run(s, id, alpha, "\u0391", 40, 160, 16);
    s.end_marked();
    // A glyph that shows no text (an empty range) adds nothing.
    std::vector<Glyph> none = a;
    none[0].end = 0;
    draw_run(s, id, none, "", 40, 200, 16);
    const std::string path = save(finish_ok(doc), false);
    // Four runs were drawn but three lines are expected, as the last one has an empty text range.
    EXPECT_EQ(pdftotext(path), "A\n\u0391\n\u0391");
}

// Compares the origins that MuPDF reports with the shaped advances, so an advance taken from the
// font's plain widths would show up as a shift.
TEST(PdfFontTest, KernedPairsKeepTheirShapedPositions) {
    const FontHandle serif = load_font(kFonts + "/LibertinusSerif-Regular.otf");
    Document doc;
    Surface& s = doc.start_page({});
    s.set_fill(black());
    const std::vector<Glyph> glyphs = shape(*serif, "AVAV");
    ASSERT_EQ(glyphs.size(), 4u);
    // The pair is kerned: the advance differs from the glyph's own width.
    EXPECT_NE(glyphs[0].x_advance * 1000, serif->advance(glyphs[0].id) * 1000 / serif->units_per_em());
    const float size = 20, x0 = 50, y0 = 100;
    draw_run(s, doc.add_font(serif), glyphs, "AVAV", x0, y0, size);
    const std::string path = save(finish_ok(doc), false);
    const std::string stext = shell("mutool draw -q -F stext -o - '" + path + "'");
    // Matching anything but a closing bracket keeps each match inside one char element; the groups
    // are the origin's x and y and the character.
    const std::regex ch(R"re(<char [^>]*x="([-0-9.]+)" y="([-0-9.]+)"[^>]*c="([^"]+)")re");
    std::vector<std::pair<float, float>> origins;
    for (auto it = std::sregex_iterator(stext.begin(), stext.end(), ch); it != std::sregex_iterator(); ++it)
        origins.emplace_back(std::stof((*it)[1]), std::stof((*it)[2]));
    // Has to be an ASSERT, because the loop below indexes four origins.
    ASSERT_EQ(origins.size(), 4u) << stext;
    // The pen sums the shaped advances, each scaled by the font size. With an advance of 0.65 em
    // at size 20, the second glyph is expected at 50 + 13 = 63.
    float pen = x0;
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(origins[i].first, pen + glyphs[i].x_offset * size, 0.05) << i;
        EXPECT_NEAR(origins[i].second, y0, 0.05) << i;
        pen += glyphs[i].x_advance * size;
    }
}

// The shaped offsets are overwritten by hand, so the expected positions do not depend on what the
// font itself defines.
TEST(PdfFontTest, OffsetsAndVerticalAdvancesMoveTheGlyph) {
    const FontHandle mono = load_font(kFonts + "/DejaVuSansMono.ttf");
    std::vector<Glyph> glyphs = shape(*mono, "ab");
    glyphs[0].x_offset = 0.25f;
    glyphs[1].y_offset = 0.5f;  // raised half an em
    Document doc;
    Surface& s = doc.start_page({});
    s.set_fill(black());
    draw_run(s, doc.add_font(mono), glyphs, "ab", 50, 100, 20);
    const std::string stext = shell("mutool draw -q -F stext -o - '" + save(finish_ok(doc), false) + "'");
    const std::regex ch(R"re(<char [^>]*x="([-0-9.]+)" y="([-0-9.]+)")re");
    std::vector<std::pair<float, float>> origins;
    for (auto it = std::sregex_iterator(stext.begin(), stext.end(), ch); it != std::sregex_iterator(); ++it)
        origins.emplace_back(std::stof((*it)[1]), std::stof((*it)[2]));
    ASSERT_EQ(origins.size(), 2u) << stext;
    // A quarter em at size 20 moves the first glyph 5 points right, to x = 55.
    EXPECT_NEAR(origins[0].first, 50 + 0.25f * 20, 0.05);
    EXPECT_NEAR(origins[0].second, 100, 0.05);
    // The second glyph starts one advance after 50, without those 5 points: an offset moves its
    // own glyph and must not leak into the pen. Raising it by half an em gives y = 90, since y
    // grows downward on the page.
    EXPECT_NEAR(origins[1].first, 50 + glyphs[0].x_advance * 20, 0.05);
    EXPECT_NEAR(origins[1].second, 100 - 0.5f * 20, 0.05);
}

// Reads the embedded programs with fontTools; prints one line per font.
std::string inspect_fonts(const std::string& pdf) {
    // The directory is removed first so that fonts extracted by an earlier run are not reported.
    // mutool extract writes into the current directory, hence the cd, which in turn means the PDF
    // path must be absolute.
    const std::string dir = pdf + ".fonts";
    shell("rm -rf '" + dir + "' && mkdir -p '" + dir + "' && cd '" + dir + "' && mutool extract '" + pdf + "'");
    // A CFF line gives cid when the top dictionary has a ROS entry, then the number of
    // charstrings. A TrueType line gives the glyph count, whether variation and hinting tables are
    // left, and the advance of glyph 1, the first one after notdef.
    const std::string script = R"(
import glob, sys
from fontTools.ttLib import TTFont
from fontTools.cffLib import CFFFontSet
for path in sorted(glob.glob(sys.argv[1] + '/font-*')):
    if path.endswith(('.cff', '.cid')):
        cff = CFFFontSet()
        cff.decompile(open(path, 'rb'), None)
        top = cff.topDictIndex[0]
        print('cff', 'cid' if hasattr(top, 'ROS') else 'name', len(top.CharStrings.charStringsIndex))
    else:
        f = TTFont(path)
        order = f.getGlyphOrder()
        adv = f['hmtx'][order[1]][0] if len(order) > 1 else 0
        hints = [t for t in ('fpgm', 'prep', 'cvt ') if t in f]
        print('ttf', len(order), 'fvar' if 'fvar' in f else 'static', 'hinted' if hints else 'unhinted', adv)
)";
    // Written after the extraction step, which clears and recreates the directory and would delete
    // the script.
    std::ofstream(dir + "/fonts_report.py") << script;
    return shell("/usr/bin/python3 '" + dir + "/fonts_report.py' '" + dir + "'");
}

TEST(PdfFontTest, EmbeddedProgramsAreTrueSubsets) {
    const FontHandle serif = load_font(kFonts + "/LibertinusSerif-Regular.otf");
    const FontHandle mono = load_font(kFonts + "/DejaVuSansMono.ttf");
    Document doc;
    Surface& s = doc.start_page({});
    s.set_fill(black());
    const char* text = "Hello, subset";
    draw_line(doc, s, serif, text, 40, 60, 14);
    draw_line(doc, s, mono, "mono", 40, 90, 14);
    const std::vector<Glyph> glyphs = shape(*serif, text);
    // Counts distinct glyph ids, since a letter repeated in the text, such as the l in Hello,
    // takes one place in the subset.
    std::vector<uint16_t> distinct;
    for (const Glyph& g : glyphs) distinct.push_back(g.id);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    const std::string report = inspect_fonts(save(finish_ok(doc), false));
    // The extra one is notdef. The newline in the searched text stops a count of 11 from matching
    // 110.
    EXPECT_NE(report.find("cff cid " + std::to_string(distinct.size() + 1) + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find("ttf 4 static unhinted"), std::string::npos) << report;  // notdef, m, o, n
}

// Each subset holds notdef and H only, so the advance that inspect_fonts prints for glyph 1 is the
// width of H and shows which weight was embedded.
TEST(PdfFontTest, VariableFontsEmbedAsStaticInstances) {
    const uint32_t wght = HB_TAG('w', 'g', 'h', 't');
    const FontHandle regular = load_font(kInter, {{wght, 400}});
    const FontHandle bold = load_font(kInter, {{wght, 700}});
    // Without coordinates: the default instance, still static.
    const FontHandle plain = load_font(kInter);
    // Stops here when the font is missing, before the handles are dereferenced.
    ASSERT_TRUE(regular && bold && plain);
    Document doc;
    Surface& s = doc.start_page({});
    s.set_fill(black());
    draw_line(doc, s, regular, "H", 40, 60, 14);
    draw_line(doc, s, bold, "H", 40, 90, 14);
    draw_line(doc, s, plain, "H", 40, 120, 14);
    hb_codepoint_t h = 0;
    ASSERT_TRUE(hb_font_get_nominal_glyph(regular->font(), 'H', &h));
    const int want_regular = hb_font_get_glyph_h_advance(regular->font(), h);
    const int want_bold = hb_font_get_glyph_h_advance(bold->font(), h);
    // If both weights had the same width, the two searches below could be satisfied by a single
    // embedded font.
    EXPECT_NE(want_regular, want_bold);
    const std::string report = inspect_fonts(save(finish_ok(doc), false));
    EXPECT_NE(report.find("ttf 2 static unhinted " + std::to_string(want_regular) + "\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("ttf 2 static unhinted " + std::to_string(want_bold) + "\n"), std::string::npos) << report;
    // This also covers the font loaded without coordinates, whose advance is not checked on its
    // own.
    EXPECT_EQ(report.find("fvar"), std::string::npos) << report;
}

TEST(PdfFontTest, TextRendersAtTheSamePlaceInEveryRenderer) {
    // Open Sans gives most of its narrow letters one width: the run checks
    // that every CID keeps its own width in /W (poppler misreads /DW).
    for (const auto& [file, text] : {std::pair{"LibertinusSerif-Regular.otf", "Quiet typesetting"},
                                     std::pair{"OpenSans-Regular.ttf", "Middle little lilies"}}) {
        SCOPED_TRACE(file);
        const FontHandle serif = load_font(kFonts + "/" + file);
        const float size = 24, x0 = 20, y0 = 60;
        Document doc;
        // The page is 300 by 100 points, so at 72 dpi one pixel is one point and layout
        // coordinates can be compared with pixels directly.
        Surface& s = doc.start_page({300, 100});
        s.set_fill(black());
        const std::vector<Glyph> glyphs = shape(*serif, text);
        draw_run(s, doc.add_font(serif), glyphs, text, x0, y0, size);
        const std::string path = save(finish_ok(doc), false);

        // The shaped glyph boxes in page pixels (72 dpi), one pixel of slack.
        std::vector<Rect> boxes;
        float pen = x0;
        // HarfBuzz measures y_bearing upward from the baseline and gives height as a negative
        // number, while page y grows downward. A glyph 700 units tall on the baseline at 1000 per
        // em has bearing 700 and height -700; at size 24 its box runs from 60 - 16.8 - 1 = 42.2 to
        // 60 + 1 = 61.
        for (const Glyph& g : glyphs) {
            hb_glyph_extents_t e{};
            // A glyph without ink, such as a space, gets no box but still moves the pen.
            if (hb_font_get_glyph_extents(serif->font(), g.id, &e) && e.width != 0) {
                const float k = size / float(serif->units_per_em());
                boxes.push_back({pen + e.x_bearing * k - 1, y0 - e.y_bearing * k - 1,
                                 pen + (e.x_bearing + e.width) * k + 1, y0 - (e.y_bearing + e.height) * k + 1});
            }
            pen += g.x_advance * size;
        }
        // The region in which renderers are compared: from one font size above the baseline to 0.4
        // of it below, here y from 36 to 69.6, with two pixels to spare at each side.
        const Rect line{x0 - 2, y0 - size, pen + 2, y0 + size * 0.4f};
        const int area = int((line.x1 - line.x0) * (line.y1 - line.y0));
        std::vector<Pixels> images;
        for (Renderer r : kRenderers) images.push_back(render(path, r, true));
        for (std::size_t k = 0; k < images.size(); ++k) {
            const Pixels& px = images[k];
            ASSERT_EQ(px.width, 300) << renderer_name(kRenderers[k]);
            int dark = 0, outside = 0;
            for (int y = 0; y < px.height; ++y) {
                for (int x = 0; x < px.width; ++x) {
                    // Only pixels with a red value of 96 or less count as ink, so the pale fringe
                    // of antialiased edges is left out.
                    if (px.at(x, y)[0] > 96) continue;
                    ++dark;
                    const bool inside = std::any_of(boxes.begin(), boxes.end(), [&](const Rect& b) {
                        // Tests the centre of the pixel, half a unit in from its corner.
                        return x + 0.5f >= b.x0 && x + 0.5f <= b.x1 && y + 0.5f >= b.y0 && y + 0.5f <= b.y1;
                    });
                    outside += inside ? 0 : 1;
                }
            }
            // A blank page would have no ink outside the boxes and pass the next check, so a
            // minimum of ink is required as well.
            EXPECT_GT(dark, 200) << renderer_name(kRenderers[k]);
            EXPECT_EQ(outside, 0) << renderer_name(kRenderers[k]);
            // The first image is the reference for the others, so it is not compared with itself.
            if (k == 0) continue;
            int differ = 0;
            for (int y = int(line.y0); y < int(line.y1); ++y) {
                for (int x = int(line.x0); x < int(line.x1); ++x) {
                    for (int c = 0; c < 3; ++c) {
                        // A pixel counts once however many channels differ, as the break leaves
                        // only the channel loop. The threshold of 128 ignores differences in
                        // antialiasing.
                        if (std::abs(px.at(x, y)[c] - images[0].at(x, y)[c]) > 128) {
                            ++differ;
                            break;
                        }
                    }
                }
            }
            // Two percent of the area may differ: for 6720 pixels that is 134, rounded down.
            EXPECT_LE(differ, area * 2 / 100) << renderer_name(kRenderers[k]) << " against pdftoppm";
        }
    }
}

TEST(PdfFontTest, StrokedTextShowsItsOutline) {
    const FontHandle mono = load_font(kFonts + "/DejaVuSansMono.ttf");
    Document doc;
    Surface& s = doc.start_page({200, 260});
    // A vertical bar is one straight stem, so its extents give the exact places of its edges and
    // its middle.
    const std::vector<Glyph> bar = shape(*mono, "|");
    hb_glyph_extents_t e{};
    ASSERT_TRUE(hb_font_get_glyph_extents(mono->font(), bar[0].id, &e));
    const float size = 200, k = size / float(mono->units_per_em()), x0 = 50, y0 = 220;
    s.set_fill(Fill{Paint(Color(Rgb{0, 0, 255})), 1, FillRule::NonZero});
    Stroke red;
    red.paint = Color(Rgb{255, 0, 0});
    // A stroke is centred on the outline, so a width of 6 reaches 3 to each side of the edge.
    red.width = 6;
    s.set_stroke(red);
    draw_run(s, doc.add_font(mono), bar, "|", x0, y0, size);
    const Pixels px = render(save(finish_ok(doc), false), Renderer::Poppler);
    const int left = int(x0 + e.x_bearing * k), right = int(x0 + (e.x_bearing + e.width) * k);
    // The height is negative, so adding half of it to the bearing gives the middle of the stem.
    const int mid_y = int(y0 - (e.y_bearing + e.height / 2.0f) * k);
    // The stroke covers 3 pixels inside each edge; a stem wider than 12 leaves more than 6 of
    // plain fill for the middle sample.
    ASSERT_GT(right - left, 12);
    expect_near(px.at(left, mid_y), {255, 0, 0}, 40, "stem edge");
    expect_near(px.at((left + right) / 2, mid_y), {0, 0, 255}, 40, "stem middle");
    // Ten pixels left of the edge is well clear of the stroke, so the page must be pure white
    // there, with no tolerance.
    expect_near(px.at(left - 10, mid_y), {255, 255, 255}, 0, "beside the stem");
}

TEST(PdfFontTest, ColourEmojiBecomesAType3Font) {
    const FontHandle emoji = load_font(kEmoji);
    ASSERT_TRUE(emoji);
    // The font has no outlines to embed, so its glyph can appear only through the colour path.
    EXPECT_EQ(emoji->outline(), OutlineKind::None);
    const FontHandle serif = load_font(kFonts + "/LibertinusSerif-Regular.otf");
    Document doc;
    Surface& s = doc.start_page({200, 120});
    s.set_fill(black());
    draw_line(doc, s, serif, "Hi", 10, 90, 20);
    // Placed well to the right of the first word, which is why the extracted text is expected to
    // have a space between the two.
    draw_line(doc, s, emoji, "\U0001F600", 60, 90, 64);
    const std::string path = save(finish_ok(doc), false);
    EXPECT_NE(shell("pdffonts '" + path + "'").find("Type 3"), std::string::npos) << shell("pdffonts '" + path + "'");
    EXPECT_EQ(pdftotext(path, true), "Hi \U0001F600");
    const Pixels px = render(path, Renderer::Poppler);
    // Counts pixels whose strongest and weakest channels differ by more than 100. Black, white and
    // grey have almost no spread, so the text and the background add nothing.
    int colourful = 0;
    for (int y = 30; y < 100; ++y) {
        for (int x = 60; x < 130; ++x) {
            const auto c = px.at(x, y);
            colourful += std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) > 100 ? 1 : 0;
        }
    }
    EXPECT_GT(colourful, 500);
}

// Counts the pixels of a colour (within 60 per channel) in a box.
int count_colour(const Pixels& px, Rect box, std::array<int, 3> rgb) {
    int n = 0;
    for (int y = int(box.y0); y < int(box.y1); ++y) {
        for (int x = int(box.x0); x < int(box.x1); ++x) {
            const auto c = px.at(x, y);
            bool near = true;
            for (int k = 0; k < 3; ++k) near = near && std::abs(c[k] - rgb[k]) <= 60;
            n += near ? 1 : 0;
        }
    }
    return n;
}

TEST(PdfFontTest, ColrLayersAndSvgGlyphsPaintTheirColours) {
    // "O": a red "o" layer under the "O" outline in the text's colour; "S":
    // an SVG document (a green box); "o": a plain outline.
    const FontHandle colour = load_font(std::string(GLYVE_PDFW_TESTDATA) + "/colr-svg-glyphs.ttf");
    ASSERT_TRUE(colour);
    const float size = 100;
    // The same text is drawn without and with a drawer, so the outline fallback and the callback
    // are both tested on one font.
    for (const bool with_drawer : {false, true}) {
        Document doc;
        std::vector<std::pair<uint16_t, std::string>> calls;
        if (with_drawer) {
            // The callback records its arguments in calls for the checks after the document is
            // finished, and paints a box of its own in green, a colour that neither the text nor
            // the red layer uses.
            doc.set_svg_glyph_drawer([&](std::string_view svg, uint16_t glyph, Surface& proc) {
                calls.emplace_back(glyph, std::string(svg));
                proc.set_fill(Fill{Paint(Color(Rgb{0, 255, 0})), 1, FillRule::NonZero});
                Path box;
                // The box spans y from -1400 to 0 and is expected above the baseline, so y grows
                // downward in the drawer's space too, in font units.
                box.rect({100, -1400, 1100, 0});
                proc.draw_path(box);
                return true;
            });
        }
        Surface& s = doc.start_page({400, 160});
        s.set_fill(Fill{Paint(Color(Rgb{0, 0, 255})), 1, FillRule::NonZero});
        const std::vector<Glyph> glyphs = shape(*colour, "OSo");
        draw_run(s, doc.add_font(colour), glyphs, "OSo", 20, 130, size);
        const std::string path = save(finish_ok(doc), false);
        const std::string fonts = shell("pdffonts '" + path + "'");
        EXPECT_NE(fonts.find("Type 3"), std::string::npos) << fonts;
        // One font yields two PDF fonts: a Type 3 font for the colour glyphs and a TrueType subset
        // for the plain outline.
        EXPECT_NE(fonts.find("CID TrueType"), std::string::npos) << fonts;
        EXPECT_EQ(pdftotext(path, true), "OSo");
        const Pixels px = render(path, Renderer::Poppler);
        // The width of the first glyph serves for the three boxes below, which relies on the test
        // font giving its glyphs equal advances.
        const float w = glyphs[0].x_advance * size;
        const Rect o_box{20, 30, 20 + w, 135}, s_box{20 + w, 30, 20 + 2 * w, 135}, plain{20 + 2 * w, 30, 20 + 3 * w, 135};
        EXPECT_GT(count_colour(px, o_box, {255, 0, 0}), 100) << "the red layer";
        EXPECT_GT(count_colour(px, o_box, {0, 0, 255}), 300) << "the foreground layer";
        EXPECT_GT(count_colour(px, plain, {0, 0, 255}), 300) << "the plain glyph";
        // The red layer uses the shape of the small o, so red in this box would mean that the
        // plain glyph had picked up colour from the other one.
        EXPECT_EQ(count_colour(px, plain, {255, 0, 0}), 0);
        if (with_drawer) {
            // Has to be an ASSERT, as the next lines read the first call.
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].first, glyphs[1].id);
            // In an OpenType SVG table the element for a glyph has the id glyph followed by its
            // number, so this shows that the drawer was given the matching document.
            EXPECT_NE(calls[0].second.find("glyph" + std::to_string(glyphs[1].id)), std::string::npos);
            EXPECT_GT(count_colour(px, s_box, {0, 255, 0}), 1000) << "the drawer's box";
        } else {
            // Without a drawer the SVG glyph falls back to its outline.
            EXPECT_EQ(count_colour(px, s_box, {0, 255, 0}), 0);
            EXPECT_GT(count_colour(px, s_box, {0, 0, 255}), 300);
        }
    }
}

// The one test that turns on pretty in the settings and passes true to save. In this mode
// subset_font leaves its streams uncompressed, and the text must still extract.
TEST(PdfFontTest, PrettyFilesWithFontsStayAscii) {
    const FontHandle serif = load_font(kFonts + "/LibertinusSerif-Regular.otf");
    const FontHandle emoji = load_font(kEmoji);
    Document doc(Settings{Version::Pdf17, true});
    Surface& s = doc.start_page({});
    s.set_fill(black());
    draw_line(doc, s, serif, "Pretty", 40, 60, 14);
    draw_line(doc, s, emoji, "\U0001F600", 40, 100, 14);
    const std::string path = save(finish_ok(doc), true);
    // Without raw mode, pdftotext shows the gap between the two baselines as an empty line.
    EXPECT_EQ(pdftotext(path), "Pretty\n\n\U0001F600");
}

TEST(PdfFontTest, BytesDoNotDependOnTheThreadCount) {
    set_layout_threads_for_testing(1);
    const std::string one = five_font_document();
    set_layout_threads_for_testing(8);
    const std::string eight = five_font_document();
    // The thread count outlives this test, so it is set back to 0 for the tests that follow.
    set_layout_threads_for_testing(0);
    // Two empty results would compare equal, so one of them is checked for content first.
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(one, eight);
}

TEST(PdfFontTest, ToUnicodeGroupsRangesAndWritesSurrogates) {
    std::vector<std::pair<uint32_t, std::string>> entries = {
        {1, "a"}, {2, "b"}, {3, "c"}, {5, "fi"}, {6, "\U0001F600"}, {0xFF, "x"}, {0x100, "y"}};
    const std::string cmap = to_unicode_cmap(entries, 2);
    // Codes 1 to 3 map to the consecutive characters a, b and c, so they fold into one range that
    // names only the first target, 0061.
    EXPECT_NE(cmap.find("1 beginbfrange\n<0001> <0003> <0061>\n"), std::string::npos) << cmap;
    EXPECT_NE(cmap.find("<0005> <00660069>\n"), std::string::npos) << cmap;
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten,
    // 0x200, give DE00.
    EXPECT_NE(cmap.find("<0006> <D83DDE00>\n"), std::string::npos) << cmap;
    // A range never crosses a change of the code's first byte.
    EXPECT_NE(cmap.find("<00FF> <0078>\n<0100> <0079>\n"), std::string::npos) << cmap;
    entries.clear();
    // Even codes are never neighbours, so no range can form and 250 single entries remain. With at
    // most 100 to a block they split into 100, 100 and 50.
    for (uint32_t c = 0; c < 250; ++c) entries.emplace_back(c * 2, "z");
    const std::string many = to_unicode_cmap(entries, 2);
    EXPECT_NE(many.find("100 beginbfchar"), std::string::npos);
    EXPECT_NE(many.find("50 beginbfchar"), std::string::npos);
}

} // namespace
} // namespace glyve::pdfw
