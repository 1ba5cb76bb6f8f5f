/*
 * Builds small PDFs through Document and Surface, then checks the finished bytes by searching them
 * for operators and keys, by querying command line tools, and by sampling rendered pixels. A test
 * opens a page, draws on the surface it gets back, and passes the document to finish_ok for the
 * bytes; save stores those and returns the path that render and shell work on. Path and paint
 * helpers are shared, and tests that need another gradient change the copy they receive. Drawing
 * coordinates have their origin at the top left with y pointing down, and the 200 pt pages render
 * 200 pixels wide, so a probe uses the same numbers as the drawing. Tests that expect a failure
 * call finish directly and inspect its error.
 */
#include "glyve-pdf/src/writer/document.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "glyve-pdf/src/writer/test_support.hpp"
#include "glyve-utils/src/parallel.hpp"
#include "glyve-utils/src/version.hpp"

// Every file is checked by independent readers: qpdf for syntax and streams,
// poppler, MuPDF and Ghostscript for what it draws.

namespace glyve::pdfw {
namespace {

using namespace pdfw_testing;

// Rect holds two corners, not an origin and a size, so the far corner is computed here: 50, 50,
// 100, 100 covers 50 to 150 on both axes.
Path rect_path(float x, float y, float w, float h) {
    Path p;
    p.rect({x, y, x + w, y + h});
    return p;
}

// Four cubic quarter arcs, starting at the rightmost point and going through the bottom first on a
// y-down page. 0.5523 is the usual handle length for approximating a quarter circle, so a radius
// of 80 puts the handles about 44.2 from the arc ends. The path is made of one Move, four Cubic
// and one Close, which is all the even-odd case below has to copy.
Path circle_path(float cx, float cy, float r) {
    const float k = 0.5523f * r;
    Path p;
    p.move_to({cx + r, cy});
    p.cubic_to({cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r});
    p.cubic_to({cx - k, cy + r}, {cx - r, cy + k}, {cx - r, cy});
    p.cubic_to({cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r});
    p.cubic_to({cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy});
    p.close();
    return p;
}

// The fill rule belongs to the Fill and not to the path, so the same path can be painted under
// either rule.
Fill solid(Color c, float opacity = 1, FillRule rule = FillRule::NonZero) { return Fill{Paint(c), opacity, rule}; }

constexpr Rgb kRed{255, 0, 0};

// --- drawing ------------------------------------------------------------

struct DrawCase {
    const char* name;
    // A plain function pointer: the lambdas in the table convert to it only as long as they
    // capture nothing.
    void (*draw)(Surface&);
    // One pixel to sample after rendering. The top-left origin is itself under test: a square
    // drawn from y 0 to 20 must show at y 10 and leave y 190 white, which a missing flip to PDF's
    // bottom-up axis would swap.
    struct Probe {
        int x, y;
        std::array<int, 3> rgb;
        int tolerance;
    };
    std::vector<Probe> probes;
};

// Each case gets a document of its own, so graphics state cannot leak from one to the next, and
// the saved file is rendered once per renderer. The width assertion comes before the probes
// because their coordinates only make sense at one pixel per point; when it fails, the test ends
// there.
TEST(WriterTest, DrawingLandsWhereItShouldInEveryRenderer) {
    const DrawCase cases[] = {
        {"red square",
         [](Surface& s) {
             s.set_fill(solid(kRed));
             s.draw_path(rect_path(50, 50, 100, 100));
         },
         {{100, 100, {255, 0, 0}, 0}, {20, 20, {255, 255, 255}, 0}}},
        {"half-transparent red",
         [](Surface& s) {
             // Red at half opacity over white leaves red at 255 and brings green and blue to
             // 127.5. The expected 128 therefore needs a tolerance for how each renderer rounds
             // and blends.
             s.set_fill(solid(kRed, 0.5f));
             s.draw_path(rect_path(50, 50, 100, 100));
         },
         {{100, 100, {255, 128, 128}, 3}}},
        {"circular clip",
         [](Surface& s) {
             // The circle is inscribed in the square, so the corner probe tells whether the clip
             // works: (55, 55) is inside the square but about 64 from the centre, beyond the
             // radius of 50.
             s.push_clip(circle_path(100, 100, 50), FillRule::NonZero);
             s.set_fill(solid(kRed));
             s.draw_path(rect_path(50, 50, 100, 100));
             s.pop();
         },
         {{100, 100, {255, 0, 0}, 0}, {55, 55, {255, 255, 255}, 0}}},
        {"even-odd ring",
         [](Surface& s) {
             Path ring = circle_path(100, 100, 80);
             Path hole = circle_path(100, 100, 40);
             // Appends the smaller circle to the larger as a second subpath. k runs separately
             // from i because verbs use different numbers of points: Move and Line take one, Cubic
             // three, Close none, so this circle reads 13 points over 6 verbs. Rect needs no
             // handling, since circle_path emits none.
             for (std::size_t i = 0, k = 0; i < hole.verbs().size(); ++i) {
                 const auto& pts = hole.points();
                 switch (hole.verbs()[i]) {
                 case Path::Verb::Move: ring.move_to(pts[k++]); break;
                 case Path::Verb::Line: ring.line_to(pts[k++]); break;
                 case Path::Verb::Cubic: ring.cubic_to(pts[k], pts[k + 1], pts[k + 2]), k += 3; break;
                 case Path::Verb::Close: ring.close(); break;
                 case Path::Verb::Rect: break;
                 }
             }
             // Both circles wind the same way, so under the non-zero rule the centre would count 2
             // and be filled. Even-odd leaves it white, while (100, 40) lies 60 from the centre,
             // between the radii 40 and 80, and is painted.
             s.set_fill(solid(kRed, 1, FillRule::EvenOdd));
             s.draw_path(ring);
         },
         {{100, 100, {255, 255, 255}, 0}, {100, 40, {255, 0, 0}, 0}}},
        {"square at the top",
         [](Surface& s) {
             s.set_fill(solid(Rgb{0, 0, 255}));
             s.draw_path(rect_path(0, 0, 200, 20));
         },
         {{100, 10, {0, 0, 255}, 0}, {100, 190, {255, 255, 255}, 0}}},
        {"transform moves and scales",
         [](Surface& s) {
             // Maps (x, y) to (2x + 100, 2y + 100), so the 20 pt square covers 100 to 140. The
             // probe at 130 fails if only the move is applied, as the square would then end at
             // 120, and the one at 150 fails if the scale is too large.
             s.push_transform({2, 0, 0, 2, 100, 100});
             s.set_fill(solid(Gray{0}));
             s.draw_path(rect_path(0, 0, 20, 20));
             s.pop();
         },
         {{130, 130, {0, 0, 0}, 0}, {90, 90, {255, 255, 255}, 0}, {150, 150, {255, 255, 255}, 0}}},
    };
    for (const DrawCase& c : cases) {
        Document doc;
        c.draw(doc.start_page({200, 200}));
        // Gives each case its own file name without spaces: "red square" is saved as
        // red-square.pdf.
        std::string file = c.name;
        std::replace(file.begin(), file.end(), ' ', '-');
        const std::string path = save(finish_ok(doc), false, file + ".pdf");
        for (Renderer r : kRenderers) {
            const Pixels px = render(path, r);
            ASSERT_EQ(px.width, 200) << c.name << " " << renderer_name(r);
            for (const auto& probe : c.probes) {
                expect_near(px.at(probe.x, probe.y), probe.rgb, probe.tolerance,
                            std::string(c.name) + " at (" + std::to_string(probe.x) + ", " +
                                std::to_string(probe.y) + ") by " + renderer_name(r));
            }
        }
    }
}

// --- paints -------------------------------------------------------------

LinearGradient red_to_blue() {
    // The axis is given in unit coordinates and stretched by the transform, so the colours run
    // from x 0 to x 200. Callers replace the stops or the transform on their copy and keep the
    // rest.
    LinearGradient g;
    g.start = {0, 0};
    g.end = {1, 0};
    g.transform = Transform::scale(200, 200);
    g.stops = {{0, Rgb{255, 0, 0}, 1}, {1, Rgb{0, 0, 255}, 1}};
    return g;
}

// At x 50 a quarter of the 200 pt axis is behind, so red is 255 × 0.75 = 191 and blue 255 × 0.25 =
// 64.
TEST(WriterTest, LinearGradientInterpolatesAcrossItsBox) {
    Document doc;
    Surface& s = doc.start_page({200, 200});
    s.set_fill(Fill{red_to_blue()});
    s.draw_path(rect_path(0, 0, 200, 200));
    const std::string path = save(finish_ok(doc), false);
    for (Renderer r : kRenderers) {
        const Pixels px = render(path, r);
        expect_near(px.at(50, 100), {191, 0, 64}, 4, renderer_name(r));
    }
}

// Poppler's picture serves as the reference for the other two, so the sampled points need no
// computed colours. Agreement alone would let all three show the same wrong picture, which is why
// the sweep is also checked against fixed values at two angles.
TEST(WriterTest, RadialAndSweepGradientsAgreeBetweenRenderers) {
    RadialGradient radial;
    radial.transform = Transform::scale(200, 200);
    radial.stops = {{0, Rgb{255, 255, 0}, 1}, {0.5f, Rgb{0, 128, 255}, 1}, {1, Rgb{40, 0, 80}, 1}};
    SweepGradient sweep;
    sweep.center = {100, 100};
    sweep.stops = {{0, Rgb{255, 0, 0}, 1}, {0.33f, Rgb{0, 255, 0}, 1}, {0.66f, Rgb{0, 0, 255}, 1},
                   {1, Rgb{255, 0, 0}, 1}};
    for (const Paint& paint : {Paint(radial), Paint(sweep)}) {
        const bool is_sweep = std::holds_alternative<SweepGradient>(paint);
        for (bool pretty : {false, true}) {
            Document doc({Version::Pdf17, pretty});
            Surface& s = doc.start_page({200, 200});
            s.set_fill(Fill{paint});
            s.draw_path(rect_path(0, 0, 200, 200));
            const std::string bytes = finish_ok(doc);
            if (is_sweep) {
                // PDF has no shading type for a sweep, so the colour has to be computed per point
                // by a PostScript calculator function, which is function type 4. The key must be
                // readable in both output forms.
                EXPECT_NE(bytes.find("/FunctionType 4"), std::string::npos);
            }
            const std::string path = save(bytes, pretty, is_sweep ? "sweep.pdf" : "radial.pdf");
            const Pixels a = render(path, Renderer::Poppler);
            const Pixels b = render(path, Renderer::MuPdf);
            const Pixels c = render(path, Renderer::Ghostscript);
            for (int i = 0; i < 16; ++i) {
                // A 4 by 4 grid with x at 13, 63, 113, 163 and y at 32, 82, 132, 182. The shifts
                // by -12 and +7 keep the samples off the lines x = 100 and y = 100, and so off the
                // sweep's centre and the ray where its first and last stops meet.
                const int x = 25 + (i % 4) * 50 - 12, y = 25 + (i / 4) * 50 + 7;
                const std::string at = std::string(is_sweep ? "sweep" : "radial") + " at (" + std::to_string(x) +
                                       ", " + std::to_string(y) + ")";
                expect_near(b.at(x, y), a.at(x, y), 6, at + " mutool vs pdftoppm");
                expect_near(c.at(x, y), a.at(x, y), 6, at + " gs vs pdftoppm");
            }
            if (is_sweep) {
                // Angle 0 points right of the centre (red), a quarter turn
                // clockwise points down.
                expect_near(a.at(190, 101), {255, 0, 0}, 40, "sweep start");
                // A quarter turn is position 0.25, between the stops at 0 and 0.33. That is 0.76
                // of the way from red to green, hence 255 × 0.24 = 62 and 255 × 0.76 = 193.
                expect_near(a.at(101, 190), {62, 193, 0}, 8, "sweep quarter");
            }
        }
    }
}

// A PDF shading carries colour but no opacity, so varying stop opacity has to come from a
// luminosity soft mask. Both stops are the same red here, which means that any change across the
// page comes from the mask alone.
TEST(WriterTest, StopOpacityGoesThroughASoftMask) {
    Document doc;
    Surface& s = doc.start_page({200, 200});
    LinearGradient g = red_to_blue();
    g.stops = {{0, Rgb{255, 0, 0}, 0}, {1, Rgb{255, 0, 0}, 1}};
    s.set_fill(Fill{g});
    s.draw_path(rect_path(0, 0, 200, 200));
    const std::string bytes = finish_ok(doc);
    EXPECT_NE(bytes.find("/Luminosity"), std::string::npos);
    const std::string path = save(bytes, false);
    for (Renderer r : kRenderers) {
        const Pixels px = render(path, r);
        expect_near(px.at(1, 100), {255, 255, 255}, 6, std::string("start by ") + renderer_name(r));
        expect_near(px.at(198, 100), {255, 0, 0}, 8, std::string("end by ") + renderer_name(r));
    }
}

TEST(WriterTest, NamedSpotColourIsASeparation) {
    Document doc;
    Surface& s = doc.start_page({200, 200});
    // Tints go from 0 to 255, so 128 is about half. The three fills take separate quarters of the
    // page, which lets each be probed without overlap.
    s.set_fill(solid(SpotColor{Colorant{Colorant::Kind::Named, "PANTONE 123", Cmyk{0, 60, 200, 0}}, 128}));
    s.draw_path(rect_path(0, 0, 100, 100));
    s.set_fill(solid(SpotColor{Colorant{Colorant::Kind::Unnamed, {}, Rgb{0, 0, 0}}, 128}));
    s.draw_path(rect_path(100, 100, 100, 100));
    // A gradient between two tints of one colorant stays in its separation.
    const Colorant gray_ink{Colorant::Kind::Named, "Gray Ink", Gray{0}};
    LinearGradient tints = red_to_blue();
    // The rectangle is 100 pt wide and the axis 200 pt long, so only tints from 0 up to about half
    // of the ink are visible.
    tints.stops = {{0, SpotColor{gray_ink, 0}, 1}, {1, SpotColor{gray_ink, 255}, 1}};
    s.set_fill(Fill{tints});
    s.draw_path(rect_path(0, 100, 100, 100));
    const std::string path = save(finish_ok(doc), false);
    const std::string json = shell("qpdf --json '" + path + "'");
    EXPECT_NE(json.find("\"/Separation\""), std::string::npos);
    // Looked up in qpdf's JSON and not in the bytes, because a space inside a PDF name is stored
    // as an escape; the JSON gives the name with its space restored.
    EXPECT_NE(json.find("\"/PANTONE 123\""), std::string::npos);
    // A colorant without a name is its fallback lightened by one minus the tint.
    const Pixels px = render(path, Renderer::Poppler);
    // Black at tint 128 leaves 255 - 128 = 127 in every channel.
    expect_near(px.at(150, 150), {127, 127, 127}, 2, "unnamed colorant");
    // The gradient spans 200 pt: a quarter of the way the tint is 25 %.
    for (Renderer r : kRenderers) {
        expect_near(render(path, r).at(50, 150), {191, 191, 191}, 4, std::string("tint gradient by ") + renderer_name(r));
    }
}

TEST(WriterTest, TilingCellRepeatsAndGradientsKeepTheirPlace) {
    Document doc;
    Surface& page = doc.start_page({200, 200});
    // A 20 pt cell: red left half, blue right half.
    Surface cell = page.start_cell();
    cell.set_fill(solid(kRed));
    cell.draw_path(rect_path(0, 0, 10, 20));
    cell.set_fill(solid(Rgb{0, 0, 255}));
    cell.draw_path(rect_path(10, 0, 10, 20));
    // finish_cell takes the surface as an rvalue, so all drawing into the cell has to be done
    // before this point.
    TilingPattern tiling{Surface::finish_cell(std::move(cell)), Transform{}, 20, 20, 20, 20};
    page.set_fill(Fill{tiling});
    page.draw_path(rect_path(0, 0, 200, 100));
    // A cell holding a gradient, moved down by 100 pt.
    Surface gcell = page.start_cell();
    LinearGradient g = red_to_blue();
    g.transform = Transform::scale(100, 100);
    gcell.set_fill(Fill{g});
    gcell.draw_path(rect_path(0, 0, 100, 100));
    page.set_fill(Fill{TilingPattern{Surface::finish_cell(std::move(gcell)), Transform::translate(0, 100), 100, 100,
                                     100, 100}});
    page.draw_path(rect_path(0, 100, 200, 100));
    const std::string path = save(finish_ok(doc), false);
    for (Renderer r : kRenderers) {
        const Pixels px = render(path, r);
        const std::string who = renderer_name(r);
        // Samples the middle of all 20 stripes, each 10 pt wide. At x = 25 the division gives 2,
        // which is even, so the second cell's red half is expected.
        for (int x = 5; x < 200; x += 10) {
            const bool red = (x / 10) % 2 == 0;
            expect_near(px.at(x, 50), red ? std::array{255, 0, 0} : std::array{0, 0, 255}, 2,
                        who + " stripe at " + std::to_string(x));
        }
        // The gradient starts again in every 100 pt cell.
        expect_near(px.at(2, 150), {250, 0, 5}, 8, who + " cell gradient start");
        expect_near(px.at(102, 150), {250, 0, 5}, 8, who + " second cell gradient start");
        // Three quarters through a 100 pt cell: 255 × 0.25 = 64 red and 255 × 0.75 = 191 blue.
        expect_near(px.at(75, 150), {64, 0, 191}, 8, who + " cell gradient at three quarters");
    }
}

// The matrix sends (x, y) to (200 - y, x), so the page square maps onto itself and the gradient's
// x becomes the page's y. The colour at x 50 therefore turns up at y 50. If the gradient ignored
// the group's transform, both probes would sit at x 100 and show the same half-and-half mix.
TEST(WriterTest, GradientInARotatedGroupFollowsTheGroup) {
    Document doc;
    Surface& s = doc.start_page({200, 200});
    // Rotate 90 degrees clockwise about (100, 100): the gradient then runs
    // top to bottom instead of left to right.
    s.push_transform({0, 1, -1, 0, 200, 0});
    LinearGradient g = red_to_blue();
    s.set_fill(Fill{g});
    s.draw_path(rect_path(0, 0, 200, 200));
    s.pop();
    const std::string path = save(finish_ok(doc), false);
    for (Renderer r : kRenderers) {
        const Pixels px = render(path, r);
        expect_near(px.at(100, 50), {191, 0, 64}, 4, std::string("top quarter by ") + renderer_name(r));
        expect_near(px.at(100, 150), {64, 0, 191}, 4, std::string("bottom quarter by ") + renderer_name(r));
    }
}

// --- strokes ------------------------------------------------------------

TEST(WriterTest, StrokesArePdfValidWhateverTheEngineAccepts) {
    // Lists operator text that must and must not occur in the file. The search depends on the
    // documents below being made with the pretty setting, where the page's operators can be found
    // as plain text.
    struct Case {
        const char* name;
        Stroke stroke;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    auto stroke = [](float width, float miter, std::optional<Dash> dash) {
        Stroke s{Paint(Color(Gray{0}))};
        s.width = width;
        s.miter_limit = miter;
        s.dash = std::move(dash);
        return s;
    };
    // PDF forbids negative dash lengths and patterns that are all zero, so both fall back to the
    // solid pattern, while a valid dash keeps its lengths and phase. A miter limit below 1 is
    // raised to 1. A width of zero or less must write no stroke operator at all: PDF takes width 0
    // as the thinnest line the device can draw, so passing it on would make a line appear.
    const Case cases[] = {
        {"zero dash", stroke(2, 4, Dash{{0, 0}, 0}), {"[] 0 d\n"}, {"[0 0]"}},
        {"negative dash", stroke(2, 4, Dash{{3, -1}, 0}), {"[] 0 d\n"}, {"[3 -1]"}},
        {"dash", stroke(2, 4, Dash{{3, 1.5f}, 0.5f}), {"[3 1.5] 0.5 d\n"}, {"[] 0 d"}},
        {"low miter", stroke(2, 0.5f, std::nullopt), {"1 M\n"}, {"0.5 M"}},
        {"negative width", stroke(-1, 4, std::nullopt), {}, {"\nS\n", "-1 w"}},
        {"zero width", stroke(0, 4, std::nullopt), {}, {"\nS\n", "0 w"}},
    };
    for (const Case& c : cases) {
        Document doc({Version::Pdf17, true});
        Surface& s = doc.start_page({100, 100});
        s.set_stroke(c.stroke);
        s.draw_path(rect_path(10, 10, 50, 50));
        const std::string bytes = finish_ok(doc);
        std::string file = c.name;
        std::replace(file.begin(), file.end(), ' ', '-');
        save(bytes, true, file + ".pdf");
        for (const auto& text : c.present) EXPECT_NE(bytes.find(text), std::string::npos) << c.name << ": " << text;
        for (const auto& text : c.absent) EXPECT_EQ(bytes.find(text), std::string::npos) << c.name << ": " << text;
    }
}

// --- images -------------------------------------------------------------


std::string fixture_jpeg() { return read_file(GLYVE_PDFW_TESTDATA "/red-16x8.jpg"); }

TEST(WriterTest, ImagesEmbedWithMasksProfilesAndJpegData) {
    // Four pixels, top row first: red and green, then blue and black. The alpha values hide only
    // the black one, at the bottom right.
    auto rgba = make_counted<TestRaster>(2, 2, RasterColor::Rgb,
                                         std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0},
                                         std::vector<uint8_t>{255, 255, 255, 0});
    // The handles are made once, outside the loop, so all the documents below share the same image
    // data. The request counts at the end rely on this.
    const ImageHandle raster = ImageData::raster(rgba, false);
    const ImageHandle jpeg = ImageData::jpeg(fixture_jpeg(), std::nullopt, true);
    const ImageHandle gray = ImageData::raster(
        make_counted<TestRaster>(1, 1, RasterColor::Gray, std::vector<uint8_t>{128}, std::nullopt,
                                 IccProfile{read_file(GLYVE_PDFW_TESTDATA "/gray-gamma22.icc"), 1}),
        false);
    for (bool pretty : {false, true}) {
        Document doc({Version::Pdf17, pretty});
        Surface& s = doc.start_page({200, 200});
        s.draw_image(raster, 100, 100);
        s.push_transform(Transform::translate(100, 0));
        s.draw_image(jpeg, 80, 40);
        s.pop();
        s.draw_image(gray, 10, 10);
        s.draw_image(raster, 50, 50);  // drawn again: one object
        const std::string bytes = finish_ok(doc);
        const std::string path = save(bytes, pretty);
        const std::string list = shell("pdfimages -list '" + path + "'");
        // pdfimages prints type, width, height, colour, components, bits and encoding in padded
        // columns, so the spacing in these strings counts. The JPEG must still be listed as jpeg,
        // meaning that its data was not re-encoded, and the gray image as icc because it carries a
        // profile.
        EXPECT_NE(list.find("image       2     2  rgb     3   8  image"), std::string::npos) << list;
        EXPECT_NE(list.find("smask       2     2  gray    1   8  image"), std::string::npos) << list;
        EXPECT_NE(list.find("image      16     8  rgb     3   8  jpeg"), std::string::npos) << list;
        EXPECT_NE(list.find("image       1     1  icc     1   8  image"), std::string::npos) << list;
        EXPECT_EQ(list.find("Warning"), std::string::npos) << list;
        // Colour, mask, JPEG and gray: the second drawing reuses its object.
        std::size_t images = 0;
        // Searching the bytes works in the compact form too, as the dictionary of a stream object
        // may not be placed inside a compressed object stream.
        for (auto at = bytes.find("/Subtype /Image"); at != std::string::npos; at = bytes.find("/Subtype /Image", at + 1))
            ++images;
        EXPECT_EQ(images, 4u);
        // The transparent pixel (bottom right) shows the white page; the
        // image is drawn top row first.
        for (Renderer r : kRenderers) {
            const Pixels px = render(path, r);
            expect_near(px.at(80, 80), {255, 255, 255}, 2, std::string("transparent pixel by ") + renderer_name(r));
            // The second drawing of the raster covers 0 to 50, and its top left pixel 0 to 25, so
            // it hides the gray image and shows red here. The transparent probe at 80 lies outside
            // it and sees only the first, 100 pt drawing.
            expect_near(px.at(20, 15), {255, 0, 0}, 2, std::string("top left pixel by ") + renderer_name(r));
            expect_near(px.at(120, 20), {254, 0, 0}, 6, std::string("jpeg by ") + renderer_name(r));
        }
    }
    // One request per form, whatever the number of drawings and documents.
    Document again;
    again.start_page({10, 10}).draw_image(raster, 5, 5);
    (void)finish_ok(again);
    // The raster is drawn five times in three documents: twice in each pass of the loop and once
    // just above. If its encoded data were kept per document, the third one would push both
    // counters to at least 3.
    EXPECT_EQ(rgba->color_requests, 2);
    EXPECT_EQ(rgba->alpha_requests, 2);
}

// A JPEG cut off after 100 bytes is not reported by draw_image but by finish, as one alternative
// of the error variant. The location has to be set on the surface before the drawing, since that
// is what the error carries back.
TEST(WriterTest, AnUnreadableJpegIsTheImageError) {
    Document doc;
    Surface& s = doc.start_page({100, 100});
    s.set_location(42);
    s.draw_image(ImageData::jpeg(fixture_jpeg().substr(0, 100), std::nullopt, false), 10, 10);
    auto result = doc.finish();
    ASSERT_FALSE(result);
    const auto* e = std::get_if<ImageError>(&result.error());
    ASSERT_NE(e, nullptr) << describe_writer_error(result.error());
    EXPECT_EQ(e->location, 42u);
    EXPECT_FALSE(e->message.empty());
}

// --- pages, metadata, identity -----------------------------------------

TEST(WriterTest, PagesCarrySizesTrimBoxesAndLabels) {
    Document doc({Version::Pdf17, true});
    // The second label continues the first, 7 then 8 in the same style, so the two pages share one
    // range. Only the indices 0 and 2 may appear in the label tree, and index 1 must be absent.
    const PageLabel labels[] = {{LabelStyle::Decimal, std::nullopt, 7},
                                {LabelStyle::Decimal, std::nullopt, 8},
                                {LabelStyle::UpperAlpha, "A-", 1}};
    for (const PageLabel& label : labels) {
        // An A4 page in points with a trim box inset by 14.17 on all sides: 595.28 - 14.17 =
        // 581.11 and 841.89 - 14.17 = 827.72, the far corner that pdfinfo should print.
        PageSettings settings{595.28f, 841.89f, Rect{14.17f, 14.17f, 595.28f - 14.17f, 841.89f - 14.17f}, label};
        doc.start_page(settings).set_fill(solid(Gray{0}));
    }
    const std::string path = save(finish_ok(doc), true);
    const std::string info = collapse_spaces(shell("pdfinfo '" + path + "'"));
    EXPECT_NE(info.find("Pages: 3"), std::string::npos) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    const std::string box = collapse_spaces(shell("pdfinfo -box '" + path + "'"));
    EXPECT_NE(box.find("TrimBox: 14.17 14.17 581.11 827.72"), std::string::npos) << box;
    const std::string json = shell("qpdf --json --json-key=pagelabels '" + path + "'");
    const auto first = json.find("\"index\": 0");
    const auto second = json.find("\"index\": 2");
    ASSERT_NE(first, std::string::npos) << json;
    ASSERT_NE(second, std::string::npos) << json;
    EXPECT_EQ(json.find("\"index\": 1"), std::string::npos) << json;
    EXPECT_NE(json.find("\"/St\": 7"), std::string::npos) << json;
    // The search starts at the second range, so a match cannot come from the first. In the next
    // check, "u:" is qpdf's own mark for a text string and not part of the prefix.
    EXPECT_NE(json.find("\"/S\": \"/A\"", second), std::string::npos) << json;
    EXPECT_NE(json.find("\"/P\": \"u:A-\"", second), std::string::npos) << json;

    // PDF labels count from 1: a start of 0 is not written.
    Document zero({Version::Pdf17, true});
    zero.start_page({100, 100, std::nullopt, PageLabel{LabelStyle::Decimal, std::nullopt, 0}});
    const std::string zero_bytes = finish_ok(zero);
    EXPECT_NE(zero_bytes.find("/PageLabels"), std::string::npos);
    EXPECT_EQ(zero_bytes.find("/St 0"), std::string::npos);
}

// Sets neither a date nor a direction, and the metadata test relies on that when it expects no
// CreationDate and no Direction entry.
Metadata sample_metadata() {
    Metadata m;
    m.title = "Ein Titel";
    m.description = "About things";
    m.authors = {"A", "B"};
    m.keywords = {"one", "two"};
    m.language = "de-AT";
    m.creator = "Velmo";
    return m;
}

TEST(WriterTest, MetadataReachesInfoAndXmp) {
    Document doc({Version::Pdf17, true});
    doc.start_page({100, 100});
    doc.set_metadata(sample_metadata());
    const std::string bytes = finish_ok(doc);
    const std::string path = save(bytes, true);
    const std::string info = collapse_spaces(shell("pdfinfo '" + path + "'"));
    for (const std::string line :
         {"Title: Ein Titel", "Author: A, B", "Keywords: one, two", "Subject: About things", "Creator: Velmo"}) {
        EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
    }
    EXPECT_NE(info.find("Producer: Glyve " + std::string(compiler_version().text)), std::string::npos) << info;
    // Without a date in the metadata none is made up from the clock, which would make two runs
    // over the same content differ.
    EXPECT_EQ(info.find("CreationDate"), std::string::npos) << info;
    const std::string meta = shell("pdfinfo -meta '" + path + "'");
    EXPECT_NE(meta.find("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Ein Titel"), std::string::npos) << meta;
    EXPECT_NE(meta.find("<dc:language><rdf:Bag><rdf:li>de-AT"), std::string::npos) << meta;
    EXPECT_NE(bytes.find("/DisplayDocTitle true"), std::string::npos);
    EXPECT_EQ(bytes.find("/Direction"), std::string::npos);
    // The packet's DocumentID and InstanceID are the two /ID values.
    const auto id_at = bytes.find("/ID [<");
    ASSERT_NE(id_at, std::string::npos);
    // Turns 32 hex digits into the lower-case 8-4-4-4-12 form used in the XMP packet, because the
    // two places write the same value differently.
    auto as_uuid = [&](std::size_t at) {
        std::string hex = bytes.substr(at, 32);
        for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return "uuid:" + hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
               "-" + hex.substr(20);
    };
    EXPECT_NE(meta.find("<xmpMM:DocumentID>" + as_uuid(id_at + 6) + "<"), std::string::npos) << meta;
    // Skips the 6 characters of the searched key, the 32 digits of the first value and the 3
    // characters between the values.
    EXPECT_NE(meta.find("<xmpMM:InstanceID>" + as_uuid(id_at + 6 + 32 + 3) + "<"), std::string::npos) << meta;

    Metadata rtl;
    rtl.language = "ar-EG";
    rtl.direction = Direction::RightToLeft;
    // The sign sits on the hours while the minutes stay positive: -5 and 30 mean five and a half
    // hours behind UTC, written -05'30' in the Info dictionary and -05:30 in XMP. Single digits
    // must be padded, as in 03 and 07.
    rtl.date = Date{2024, 3, 5, 14, 7, 9, Date::Offset{-5, 30}};
    Document arabic({Version::Pdf17, true});
    arabic.start_page({100, 100});
    arabic.set_metadata(rtl);
    const std::string ar = finish_ok(arabic);
    save(ar, true, "rtl.pdf");
    EXPECT_NE(ar.find("/Direction /R2L"), std::string::npos);
    EXPECT_NE(ar.find("/CreationDate (D:20240305140709-05'30')"), std::string::npos);
    EXPECT_NE(ar.find("<xmp:CreateDate>2024-03-05T14:07:09-05:30</xmp:CreateDate>"), std::string::npos);
    Metadata day;
    // A date without a time stops after the day; no midnight is filled in.
    day.date = Date{2024, 3, 5};
    Document dated;
    dated.start_page({100, 100});
    dated.set_metadata(day);
    EXPECT_NE(finish_ok(dated).find("/CreationDate (D:20240305)"), std::string::npos);
}

// Twelve pages of 50 rectangles and a gradient give parallel work something to reorder. The
// factors stay within a byte, at most 49 × 5 = 245 and 11 × 20 = 220, so the colours do not wrap
// around, and every third rectangle is half transparent.
std::string busy_document(bool pretty) {
    Document doc({Version::Pdf17, pretty});
    for (int p = 0; p < 12; ++p) {
        Surface& s = doc.start_page({200, 200});
        for (int i = 0; i < 50; ++i) {
            s.set_fill(solid(Rgb{uint8_t(i * 5), uint8_t(p * 20), 100}, i % 3 ? 1.0f : 0.5f));
            s.draw_path(rect_path(float(i), float(i * 2), 30, 10));
        }
        LinearGradient g = red_to_blue();
        s.set_fill(Fill{g});
        s.draw_path(rect_path(0, 150, 200, 50));
    }
    doc.set_metadata(sample_metadata());
    return finish_ok(doc);
}

// One thread against eight shows whether scheduling reaches the output, and the second run with
// eight catches differences between equal runs. The thread setting outlasts each call, so it is
// set back to 0 once the three documents are built.
TEST(WriterTest, BytesDependOnlyOnTheContent) {
    set_layout_threads_for_testing(1);
    const std::string one = busy_document(false);
    set_layout_threads_for_testing(8);
    const std::string eight = busy_document(false);
    const std::string again = busy_document(false);
    set_layout_threads_for_testing(0);
    EXPECT_EQ(one, eight);
    EXPECT_EQ(eight, again);
    save(one, false);
    save(busy_document(true), true, "pretty.pdf");
    // The identifier follows the given one when there is one.
    auto id_of = [](std::optional<std::string> ident, const char* title) {
        Document doc;
        doc.start_page({10, 10});
        Metadata m;
        m.title = title;
        m.ident = std::move(ident);
        doc.set_metadata(m);
        std::string bytes = finish_ok(doc);
        const auto at = bytes.find("/ID [<");
        return bytes.substr(at + 6, 32);
    };
    EXPECT_EQ(id_of("doc-1", "A"), id_of("doc-1", "B"));
    EXPECT_NE(id_of(std::nullopt, "A"), id_of(std::nullopt, "B"));
}

// Two documents each cross one PDF 1.4 limit: a coordinate of 40000, above the largest real of
// 32767, and a dash array of 8192 entries, one more than the 8191 allowed. Both errors come out of
// finish, each with its own type, and the same content has to succeed at 1.5.
TEST(WriterTest, Pdf14LimitsFailOnlyAt14) {
    for (Version v : {Version::Pdf14, Version::Pdf15}) {
        Document far(Settings{v, false});
        Surface& s = far.start_page({100, 100});
        s.set_fill(solid(Gray{0}));
        s.draw_path(rect_path(40000, 0, 10, 10));
        auto r1 = far.finish();

        Document dashes(Settings{v, false});
        Surface& d = dashes.start_page({100, 100});
        Stroke st{Paint(Color(Gray{0}))};
        st.dash = Dash{std::vector<float>(8192, 1.0f), 0};
        d.set_stroke(st);
        d.draw_path(rect_path(10, 10, 10, 10));
        auto r2 = dashes.finish();
        if (v == Version::Pdf14) {
            ASSERT_FALSE(r1);
            EXPECT_TRUE(std::holds_alternative<FloatLimitError>(r1.error())) << describe_writer_error(r1.error());
            ASSERT_FALSE(r2);
            EXPECT_TRUE(std::holds_alternative<ArrayLimitError>(r2.error())) << describe_writer_error(r2.error());
        } else {
            ASSERT_TRUE(r1);
            ASSERT_TRUE(r2);
            save(r1.value(), false, "far.pdf");
            save(r2.value(), false, "dashes.pdf");
        }
    }
}

TEST(WriterTest, MarkedContentAndForms) {
    for (Version v : {Version::Pdf17, Version::Pdf20}) {
        Document doc({v, true});
        Surface& s = doc.start_page({100, 100});
        EXPECT_EQ(s.start_span({"en", "a picture"}), 0u);
        s.end_marked();
        EXPECT_EQ(s.start_span({}), 1u);
        s.end_marked();
        // The box is given top-down and written bottom-up: on a page 100 high, y 0 to 20 becomes
        // 80 to 100, the [0 80 100 100] searched for below. The PageNum subtype is expected only
        // at 2.0; at 1.7 the artifact keeps just its type and box.
        s.start_artifact(ArtifactType::PageNumber, Rect{0, 0, 100, 20});
        s.end_marked();
        s.start_artifact(ArtifactType::Header, std::nullopt);
        s.end_marked();
        // The transform places the form at 10 to 60 on the page, so (30, 30) is red and (5, 5)
        // stays white.
        const FormId form = doc.add_form({0, 0, 50, 50}, Transform::translate(10, 10));
        doc.form(form).set_fill(solid(kRed));
        doc.form(form).draw_path(rect_path(0, 0, 50, 50));
        s.draw_form(form);
        // A transform left pushed in a form is restored when the form ends.
        const FormId open = doc.add_form({0, 0, 10, 10}, Transform{});
        doc.form(open).push_transform(Transform::translate(1, 1));
        s.draw_form(open);
        const Ref raw = doc.reserve_ref();
        const Ref other = doc.reserve_ref();
        // Both references are reserved before either object is written, which lets the first name
        // the number of an object that follows it.
        doc.write_raw(raw, "<</Kind (raw) /Next " + std::to_string(other.num) + " 0 R>>");
        doc.write_raw(other, "[1 2 3]");
        const std::string bytes = finish_ok(doc);
        const std::string path = save(bytes, true, v == Version::Pdf20 ? "v20.pdf" : "v17.pdf");
        EXPECT_NE(bytes.find("/Span <</MCID 0 /Lang (en) /Alt (a picture)>> BDC"), std::string::npos);
        EXPECT_NE(bytes.find("EMC\n/Span <</MCID 1>> BDC\nEMC\n"), std::string::npos);
        EXPECT_NE(bytes.find("/Artifact <</Type /Pagination /Subtype /Header>> BDC"), std::string::npos);
        EXPECT_NE(bytes.find(v == Version::Pdf20 ? "/Subtype /PageNum /BBox [0 80 100 100]"
                                                 : "/Artifact <</Type /Pagination /BBox [0 80 100 100]>> BDC"),
                  std::string::npos)
            << bytes;
        // The closing Q belongs to the transform that was never popped; without it the form's q
        // would stay unbalanced.
        EXPECT_NE(bytes.find("stream\nq\n1 0 0 1 1 1 cm\nQ\n"), std::string::npos);
        const Pixels px = render(path, Renderer::Poppler);
        expect_near(px.at(30, 30), {255, 0, 0}, 0, "form");
        expect_near(px.at(5, 5), {255, 255, 255}, 0, "outside the form");
    }
    Document open;
    // An open span is treated more strictly than an open transform in a form: finish_page throws,
    // and the fault does not wait for the result of finish.
    open.start_page({10, 10}).start_span({});
    EXPECT_THROW(open.finish_page(), EngineFault);
}

} // namespace
} // namespace glyve::pdfw
