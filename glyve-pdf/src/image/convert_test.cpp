// Image items on writer pages: fixtures made with ImageMagick and rsvg-convert
// at run time, results checked with poppler-utils and qpdf.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <thread>

#include "glyve-library/src/visualize/image/load.hpp"
#include "glyve-library/src/visualize/image/svg.hpp"
#include "glyve-pdf/src/image/convert.hpp"
#include "glyve-pdf/src/writer/test_support.hpp"
#include "glyve/src/tracked_world.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve {
namespace {

using pdfw::pdfw_testing::read_file;
using pdfw::pdfw_testing::shell;
using pdfw::pdfw_testing::temp_path;

// The bytes go through as they stand, embedded zeros included, because the span takes its length
// from the string and not from a terminator.
Bytes bytes_of(const std::string& s) {
    return Bytes::from_span({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
}

// A photo whose four corner colours tell every turn and mirror apart; its
// colours change smoothly, so the renderers' sampling grids do not matter.
const std::string& photo_path() {
    // The static is filled by the first caller, so ImageMagick runs once and the tests that need
    // the photo share one file.
    static const std::string path = [] {
        // The four colours sit on the extreme pixels, 0 to 399 and 0 to 199, and are blended in
        // between. No two corners match, so a picture that is turned or mirrored the wrong way
        // differs nearly everywhere.
        const std::string p = temp_path("photo.jpg");
        shell("convert -size 400x200 xc: -sparse-color bilinear '0,0 red 399,0 lime 0,199 blue 399,199 yellow' "
              "-quality 95 '" + p + "'");
        return p;
    }();
    return path;
}

// Builds the image item from the encoded file, not from bare pixels, so drawing can still reach
// the original JPEG data, EXIF block or ICC profile. `format` has to name the real encoding of the
// file.
Rc<Image> raster_image(const std::string& path, ExchangeFormat format, ImageScaling scaling = ImageScaling::Auto,
                       std::optional<Str> alt = std::nullopt) {
    Result<RasterImage, Str> raster = decode_raster_image(bytes_of(read_file(path)), format, std::nullopt);
    EXPECT_TRUE(raster) << (raster ? std::string() : raster.error().to_string());
    return image_new(raster.value(), std::move(alt), scaling);
}

// Lengths are given in points, at 127 raw units to the point, so 100 becomes 12700. The parameters
// are doubles so that the tests can also pass zero, negative, NaN and infinite sides.
Size size_pt(double w, double h) { return Size{Abs::from_raw(w * 127), Abs::from_raw(h * 127)}; }

// One export in miniature. `ctx` is built on `doc`, so `doc` must stay declared before it. The
// walk starts on page 0 with a 100 × 50 point page, and the version is fixed at PDF 1.7, which the
// version error test relies on.
struct Page {
    pdfw::Document doc;
    ExportContext ctx;
    WalkState walk;
    explicit Page(bool pretty = false) : doc(pdfw::Settings{pdfw::Version::Pdf17, pretty}), ctx(doc) {
        walk.page = WalkPage{0, size_pt(100, 50)};
    }
};

// The span is passed as a raw number so that a test can look for the same number later in the
// context's maps or in an error. Tests that don't care about it get 8.
SourceResult<void> draw(Page& p, pdfw::Surface& s, const Image& image, Size size, uint64_t span = 8) {
    return convert_image(p.ctx, p.walk, image, size, s, Span::from_raw(span));
}

// Ends the document, which must succeed, and saves it under `name`. The result is the path for the
// command line tools, not the bytes of the PDF.
std::string finish(pdfw::Document& doc, const std::string& name) {
    return pdfw::pdfw_testing::save(pdfw::pdfw_testing::finish_ok(doc), false, name);
}

// pdfimages rows: type, color, bpc, enc, interp, object; one string each.
std::vector<std::vector<std::string>> image_rows(const std::string& pdf) {
    // The first two lines of the listing are the column titles and a rule, so they are skipped
    // before rows are read.
    std::istringstream in(shell("pdfimages -list '" + pdf + "'"));
    std::vector<std::vector<std::string>> rows;
    std::string line;
    for (int skip = 0; skip < 2 && std::getline(in, line); ++skip) {}
    while (std::getline(in, line)) {
        std::istringstream cols(line);
        std::vector<std::string> c;
        for (std::string w; cols >> w;) c.push_back(w);
        // The columns are split at white space: 2 is the type, 5 the color, 7 the bits, 8 the
        // encoding, 9 the interpolation flag and 10 the object number. The kept row renumbers them
        // 0 to 5, and the tests index by those. A line with fewer than 11 columns is dropped.
        if (c.size() >= 11) rows.push_back({c[2], c[5], c[7], c[8], c[9], c[10]});
    }
    return rows;
}

// Counts the pixels whose colours differ by more than the 10% fuzz, so rounding and slight edge
// differences between two renderers don't count. Both pictures should have the same pixel size.
double differing_pixels(const std::string& a, const std::string& b) {
    // The compare tool prints its count on the error stream, hence the redirection. The count may
    // come in exponent form for large numbers, which strtod reads as well.
    const std::string ae = shell("compare -metric AE -fuzz 10% '" + a + "' '" + b + "' null: 2>&1");
    return std::strtod(ae.c_str(), nullptr);
}

TEST(ExifOrientation, EachValueShowsTheStoredCornerWhereTheStandardPutsIt) {
    // Where the stored top-left pixel lands in a 100 × 50 box, and whether
    // the stored image is drawn with swapped sides.
    struct Case {
        std::optional<uint32_t> value;
        pdfw::Point origin;
        bool swapped;
    };
    // Values 5 to 8 turn the picture by a quarter, so its stored sides are exchanged. For 6 the
    // stored image is drawn 50 wide and 100 high, and its top-left pixel lands in the top-right
    // corner of the box, at (100, 0).
    const Case cases[] = {{std::nullopt, {0, 0}, false}, {1, {0, 0}, false},   {2, {100, 0}, false},
                          {3, {100, 50}, false},         {4, {0, 50}, false},  {5, {0, 0}, true},
                          {6, {100, 0}, true},           {7, {100, 50}, true}, {8, {0, 50}, true}};
    for (const Case& c : cases) {
        const Orientation o = exif_orientation(c.value, 100, 50);
        const pdfw::Point p = o.transform.apply({0, 0});
        EXPECT_EQ(p.x, c.origin.x) << c.value.value_or(0);
        EXPECT_EQ(p.y, c.origin.y) << c.value.value_or(0);
        EXPECT_EQ(o.width, c.swapped ? 50 : 100);
        // The origin alone doesn't prove that the picture fits. Mapping the whole drawn rectangle
        // must give exactly the box, which also checks the height that is not compared by itself.
        // All the numbers are small integers, so exact comparison holds.
        const pdfw::Rect r = pdfw::transform_rect(o.transform, {0, 0, o.width, o.height});
        EXPECT_EQ(r.x0, 0);
        EXPECT_EQ(r.y0, 0);
        EXPECT_EQ(r.x1, 100);
        EXPECT_EQ(r.y1, 50);
    }
}

TEST(ConvertImage, OneJpegDrawnTwiceIsOneObjectAndKeepsTheFirstSpan) {
    Page p;
    const Rc<Image> image = raster_image(photo_path(), ExchangeFormat::Jpg);
    pdfw::Surface& s = p.doc.start_page({100, 50});
    // The same item is drawn with two different spans, so the checks can tell which one was
    // recorded for the image.
    ASSERT_TRUE(draw(p, s, *image, size_pt(50, 25), 0x1111));
    ASSERT_TRUE(draw(p, s, *image, size_pt(50, 25), 0x2222));
    // The map from image to span has one entry, since both draws use one writer image, and the
    // second draw must not overwrite the first span. The set of image spans holds both.
    ASSERT_EQ(p.ctx.image_to_span.size(), 1u);
    EXPECT_EQ(p.ctx.image_to_span.begin()->second, 0x1111u);
    EXPECT_EQ(p.ctx.image_spans.size(), 2u);
    const auto rows = image_rows(finish(p.doc, "jpeg_twice.pdf"));
    // The listing has a row for each use of an image, so two draws give two rows. That they are
    // one object shows only in the equal object numbers.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][3], "jpeg");
    EXPECT_EQ(rows[0][5], rows[1][5]);
    // The conversion itself is memoised: the same writer image comes back.
    EXPECT_EQ(convert_raster(image_raster(*image) ? RasterImage::share(image_raster(*image)) : RasterImage(), false)
                  .value()
                  .get(),
              convert_raster(RasterImage::share(image_raster(*image)), false).value().get());
}

TEST(ConvertImage, AnUnreadableJpegIsTheImageErrorAtItsSpan) {
    // Decodable pixels, but JPEG data the writer cannot read a header from.
    RasterPixels px;
    // The raster is put together by hand because decoding these bytes would fail before any
    // drawing. The single black pixel makes it a valid raster, and only the encoded data behind it
    // is bad.
    px.width = 1, px.height = 1, px.data = {0, 0, 0};
    auto raster = make_counted<RasterImageData>(bytes_of("not a jpeg"), RasterFormat(ExchangeFormat::Jpg), px,
                                                std::nullopt, std::nullopt, std::nullopt);
    const Rc<Image> image = image_new(raster, std::nullopt, ImageScaling::Auto);
    Page p;
    pdfw::Surface& s = p.doc.start_page({100, 50});
    SourceResult<void> r = draw(p, s, *image, size_pt(10, 10), 0x3333);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error()[0].span.raw(), 0x3333u);
    // Only the fixed first 24 characters are compared, because the writer's own reason follows in
    // parentheses.
    EXPECT_EQ(r.error()[0].message.view().substr(0, 24), "failed to process image ");
    // A failed draw must leave the surface balanced: no pushed state and no marked content may
    // stay open, or whatever is drawn next would end up inside it.
    EXPECT_EQ(s.depth(), 0u);
    EXPECT_EQ(s.open_marked(), 0);
}

// The JPEG with an EXIF block holding only the orientation, right after
// the start marker.
std::string with_orientation(const std::string& jpeg, int value) {
    // An APP1 segment with a little-endian TIFF block: the directory starts at offset 8 and has
    // one entry, tag 0x0112 (orientation), of type SHORT and count 1. The segment length 0x0022 is
    // 34, which counts itself and all that follows but not the two marker bytes: 28 bytes here, 1
    // for the value and 7 zeros make 36, less 2.
    static const unsigned char kHead[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', '*', 0,
                                          8,    0,    0,    0,    1,   0,   0x12, 0x01, 3, 0, 1, 0, 0, 0};
    std::string app1(reinterpret_cast<const char*>(kHead), sizeof kHead);
    app1 += static_cast<char>(value);
    // Three zeros fill up the four-byte value field and four more are the offset of the next
    // directory, where zero means that there is none.
    app1 += std::string(7, '\0');
    // The first two bytes are the start marker, which must stay in front. The rest of the JPEG
    // follows the new segment unchanged.
    return jpeg.substr(0, 2) + app1 + jpeg.substr(2);
}

class Orientations : public ::testing::TestWithParam<int> {};

// Draws the tagged photo through the export and compares the page with ImageMagick's own upright
// version of the same file, so the expected picture does not come from the code under test.
TEST_P(Orientations, RenderLikeTheUprightPhoto) {
    const int value = GetParam();
    const std::string tagged = temp_path("orient" + std::to_string(value) + ".jpg");
    std::ofstream(tagged, std::ios::binary) << with_orientation(read_file(photo_path()), value);
    static const char* const kNames[] = {"", "TopLeft", "TopRight", "BottomRight", "BottomLeft",
                                         "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
    // Checks the fixture before the export: if the EXIF block were not understood, the test would
    // compare two unturned pictures. The names are indexed by the value itself, so entry 0 is just
    // a filler.
    ASSERT_EQ(shell("identify -format '%[orientation]' '" + tagged + "'"), kNames[value]);
    Page p;
    pdfw::Surface& s = p.doc.start_page({100, 50});
    ASSERT_TRUE(draw(p, s, *raster_image(tagged, ExchangeFormat::Jpg), size_pt(100, 50)));
    const std::string pdf = finish(p.doc, "orient" + std::to_string(value) + ".pdf");
    // At 144 dpi a point is two pixels, so the 100 × 50 page becomes 200 × 100, the size the
    // expected picture is resized to.
    shell("pdftoppm -r 144 -png -singlefile '" + pdf + "' '" + pdf + "'");
    const std::string want = pdf + ".want.png";
    // The "!" makes the resize ignore the aspect ratio. Values 5 to 8 make the upright photo 200 ×
    // 400, and it must be squeezed into the wide box just as the export does it.
    shell("convert '" + tagged + "' -auto-orient -filter box -resize '200x100!' '" + want + "'");
    EXPECT_LE(differing_pixels(pdf + ".png", want), 0.01 * 200 * 100) << "orientation " << value;
}

// The end of the range is excluded, so this runs the values 1 to 8.
INSTANTIATE_TEST_SUITE_P(Exif, Orientations, ::testing::Range(1, 9));

TEST(ConvertImage, PngFormsReachTheWriterAsChannels) {
    const std::string icc = "/usr/share/color/icc/ghostscript/srgb.icc";
    struct Case {
        const char* name;
        std::string make;
        ImageScaling scaling;
        std::vector<std::vector<std::string>> want;  // type, color, bpc, interp
    };
    const std::string grad = "-size 40x20 gradient:red-blue ";
    // A 16-bit image is cut down to 8 bits and loses its profile, so it is listed as plain rgb,
    // while the 8-bit one keeps it and is listed as icc. Smooth scaling is what turns the
    // interpolation flag to yes. An alpha channel shows up as a second row, the soft mask.
    const Case cases[] = {
        {"rgb16_icc", grad + "-depth 16 -define png:color-type=2 -profile " + icc, ImageScaling::Auto, {{"image", "rgb", "8", "no"}}},
        {"rgb8_icc", grad + "-depth 8 -define png:color-type=2 -profile " + icc, ImageScaling::Smooth, {{"image", "icc", "8", "yes"}}},
        {"gray16_alpha", "-size 40x20 gradient:black-white -alpha set -channel A -evaluate set 50% +channel "
                         "-colorspace Gray -depth 16 -define png:color-type=4",
         ImageScaling::Auto, {{"image", "gray", "8", "no"}, {"smask", "gray", "8", "no"}}},
        {"rgba8", grad + "-alpha set -channel A -evaluate set 50% +channel -depth 8 -define png:color-type=6",
         ImageScaling::Auto, {{"image", "rgb", "8", "no"}, {"smask", "gray", "8", "no"}}},
    };
    for (const Case& c : cases) {
        const std::string png = temp_path(std::string(c.name) + ".png");
        // The "PNG:" prefix fixes the output format, and the color-type settings in the cases keep
        // ImageMagick from choosing a smaller pixel form than the one to be tested.
        shell("convert " + c.make + " 'PNG:" + png + "'");
        Page p;
        pdfw::Surface& s = p.doc.start_page({100, 50});
        ASSERT_TRUE(draw(p, s, *raster_image(png, ExchangeFormat::Png, c.scaling), size_pt(40, 20)));
        const auto rows = image_rows(finish(p.doc, std::string(c.name) + ".pdf"));
        ASSERT_EQ(rows.size(), c.want.size()) << c.name;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i][0], c.want[i][0]) << c.name;
            EXPECT_EQ(rows[i][1], c.want[i][1]) << c.name;
            EXPECT_EQ(rows[i][2], c.want[i][2]) << c.name;
            // The indices differ because the encoding, column 3 of the listed rows, is not part of
            // the expected ones.
            EXPECT_EQ(rows[i][4], c.want[i][3]) << c.name;
        }
    }
}

TEST(ConvertImage, ABoxWithoutAreaDrawsNothing) {
    const Rc<Image> image = raster_image(photo_path(), ExchangeFormat::Jpg);
    const double nan = std::nan("");
    // A zero, negative, NaN or infinite side is no error: the draw reports success and no image
    // reaches the file. A new page is made for each size, so no case can hide another.
    for (Size size : {size_pt(0, 20), size_pt(-5, 20), size_pt(nan, 20), size_pt(20, INFINITY)}) {
        Page p;
        pdfw::Surface& s = p.doc.start_page({100, 50});
        ASSERT_TRUE(draw(p, s, *image, size));
        EXPECT_TRUE(image_rows(finish(p.doc, "empty_box.pdf")).empty());
    }
}

TEST(ConvertImage, SvgIsVectorContentScaledToTheBox) {
    const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50' viewBox='0 0 100 50'>"
                            "<rect x='5' y='5' width='40' height='20' fill='#c00'/>"
                            "<circle cx='70' cy='30' r='15' fill='none' stroke='#00c' stroke-width='4'/>"
                            "<path d='M10 45 L90 35' stroke='green' stroke-width='3'/></svg>";
    const std::string svg_path = temp_path("box.svg");
    std::ofstream(svg_path) << svg;
    // Loading an SVG takes a world to work against. An empty one is enough here, as the drawing
    // has no text and no linked files.
    testing::MemoryWorld world;
    Result<SvgImage, LoadError> loaded = load_svg_image(bytes_of(svg), Tracked<World>(world), {}, std::nullopt);
    ASSERT_TRUE(loaded);
    const Rc<Image> image = image_new(loaded.value(), std::nullopt, ImageScaling::Auto);
    Page p;
    pdfw::Surface& s = p.doc.start_page({200, 100});
    ASSERT_TRUE(draw(p, s, *image, size_pt(200, 100)));
    const std::string pdf = finish(p.doc, "svg_box.pdf");
    // No row in the image list means that the drawing was not turned into pixels on its way to the
    // page.
    EXPECT_TRUE(image_rows(pdf).empty());
    shell("pdftoppm -r 144 -png -singlefile '" + pdf + "' '" + pdf + "'");
    // The drawing is 100 × 50 units and its box 200 × 100 points, so everything is doubled, and
    // 144 dpi doubles it again to 400 × 200 pixels. The white background stands for the paper that
    // the PDF renderer paints.
    shell("rsvg-convert -b white -w 400 -h 200 -o '" + pdf + ".rsvg.png' '" + svg_path + "'");
    EXPECT_LE(differing_pixels(pdf + ".png", pdf + ".rsvg.png"), 0.02 * 400 * 200);
}

// Two pages from rsvg-convert (real text in an embedded font, a raster
// image), the second turned by 90 degrees.
const std::string& pdf_fixture() {
    // Made once and shared by the PDF tests. The page number is part of the text, so a test can
    // tell which page was imported.
    static const std::string path = [] {
        const std::string png = temp_path("fixture_img.png");
        shell("convert -size 30x30 gradient:yellow-purple '" + png + "'");
        for (int page = 1; page <= 2; ++page) {
            std::ofstream(temp_path("fixture" + std::to_string(page) + ".svg"))
                << "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                   "width='200' height='120'><rect width='200' height='120' fill='#eef'/>"
                   "<text x='10' y='40' font-family='DejaVu Sans' font-size='18'>Page "
                << page << " lighthouse</text><image x='120' y='60' width='50' height='50' xlink:href='file://"
                << png << "'/></svg>";
            shell("rsvg-convert -f pdf -o '" + temp_path("fixture" + std::to_string(page) + ".pdf") + "' '" +
                  temp_path("fixture" + std::to_string(page) + ".svg") + "'");
        }
        const std::string both = temp_path("fixture_both.pdf"), out = temp_path("fixture.pdf");
        shell("qpdf --empty --pages '" + temp_path("fixture1.pdf") + "' '" + temp_path("fixture2.pdf") + "' -- '" +
              both + "'");
        // Only page 2 is rotated, and through its page entry, not its content. An import that
        // ignored the entry would give a page of the wrong shape.
        shell("qpdf '" + both + "' --rotate=+90:2 '" + out + "'");
        return out;
    }();
    return path;
}

TEST(ConvertImage, PdfPageIsAFormWithItsTextFontAndImage) {
    Result<PdfDocument, PdfLoadError> doc = load_pdf_document(bytes_of(read_file(pdf_fixture())));
    ASSERT_TRUE(doc);
    // Page indices start at 0, so 1 is the turned second page, whose text is "Page 2 lighthouse".
    std::optional<PdfImage> page = pdf_page_image(doc.value(), 1);
    ASSERT_TRUE(page);
    const Rc<Image> image = image_new(*page, std::nullopt, ImageScaling::Auto);
    const float w = static_cast<float>(image->width()), h = static_cast<float>(image->height());
    EXPECT_EQ(w, 90);  // 150 × 90 turned
    Page p;
    // The same item goes on two pages to show that its objects are copied into the file once.
    for (int i = 0; i < 2; ++i) {
        pdfw::Surface& s = p.doc.start_page({w, h});
        ASSERT_TRUE(draw(p, s, *image, size_pt(w, h)));
    }
    const std::string pdf = finish(p.doc, "pdf_page.pdf");
    EXPECT_NE(shell("qpdf --check '" + pdf + "' 2>&1").find("No syntax or stream encoding errors"), std::string::npos);
    EXPECT_NE(shell("pdftotext -f 1 -l 1 '" + pdf + "' -").find("Page 2 lighthouse"), std::string::npos);
    EXPECT_NE(shell("pdffonts '" + pdf + "'").find("DejaVuSans"), std::string::npos);
    const auto rows = image_rows(pdf);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][5], rows[1][5]);  // imported once, drawn on both pages
    const std::string json = shell("qpdf --json=2 '" + pdf + "'");
    std::size_t forms = 0;
    // Each search starts one character after the last hit, so the loop counts every form XObject
    // in the JSON dump. At least one is needed, which shows that the page was not flattened into
    // page content.
    for (std::size_t at = json.find("\"/Subtype\": \"/Form\""); at != std::string::npos;
         at = json.find("\"/Subtype\": \"/Form\"", at + 1))
        ++forms;
    EXPECT_GE(forms, 1u);
    shell("pdftoppm -r 72 -f 1 -l 1 -png -singlefile '" + pdf + "' '" + pdf + "'");
    // Page 1 of the output is compared with page 2 of the fixture. At 72 dpi a point is one pixel,
    // so both are 90 × 150 and 2% allows 270 differing pixels.
    shell("pdftoppm -r 72 -f 2 -l 2 -png -singlefile '" + pdf_fixture() + "' '" + pdf + ".src'");
    EXPECT_LE(differing_pixels(pdf + ".png", pdf + ".src.png"), 0.02 * w * h);
}

TEST(ConvertImage, APdfNewerThanTheExportIsTheWritersVersionError) {
    const std::string newer = temp_path("newer.pdf");
    shell("qpdf '" + pdf_fixture() + "' --force-version=2.0 '" + newer + "'");
    Result<PdfDocument, PdfLoadError> doc = load_pdf_document(bytes_of(read_file(newer)));
    ASSERT_TRUE(doc);
    const Rc<Image> image = image_new(*pdf_page_image(doc.value(), 0), std::nullopt, ImageScaling::Auto);
    Page p;
    pdfw::Surface& s = p.doc.start_page({100, 50});
    // Drawing succeeds, because the version is only checked when the document is finished. The
    // error must still lead back to the draw, so it carries that span as its location.
    ASSERT_TRUE(draw(p, s, *image, size_pt(100, 50), 0x4444));
    Result<std::string, pdfw::WriterError> bytes = p.doc.finish();
    ASSERT_FALSE(bytes);
    const auto* e = std::get_if<pdfw::EmbeddedPdfVersionError>(&bytes.error());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->location, 0x4444u);
    EXPECT_EQ(e->version, "PDF 2.0");
}

TEST(ConvertImage, TaggedSpanCarriesTheAltTextUnlessAnArtifactIsOpen) {
    const Rc<Image> image =
        raster_image(photo_path(), ExchangeFormat::Jpg, ImageScaling::Auto, Str("A red and blue photo"));
    struct Case {
        bool tagged;
        bool artifact;
        bool span;
    };
    // The alt text is written only when output is tagged and no artifact is open. Each case gets
    // its own page and context, and the options are set before the draw that reads them.
    for (Case c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        Page p(true);
        p.ctx.options.tagged = c.tagged;
        if (c.artifact) p.ctx.contexts.back().artifact = tags::ArtifactSection{{}, pdfw::ArtifactType::Header};
        pdfw::Surface& s = p.doc.start_page({100, 50});
        ASSERT_TRUE(draw(p, s, *image, size_pt(50, 25)));
        const std::string bytes = pdfw::pdfw_testing::finish_ok(p.doc);
        // These searches run over the raw bytes of the file, so the tag name and the text must
        // appear there uncompressed.
        EXPECT_EQ(bytes.find("/Span") != std::string::npos, c.span);
        EXPECT_EQ(bytes.find("A red and blue photo") != std::string::npos, c.span);
        // The logical tree has to agree with the content: one child for a written span, and none
        // when the image is an artifact or tagging is off.
        EXPECT_EQ(p.ctx.tags.group(tags::GroupId{}).children.size(), c.span ? 1u : 0u);
    }
}

TEST(ImageBBox, ExtendsByTheTurnedCornersAndKeepsToOnePage) {
    pdfw::Document doc;
    ExportContext ctx(doc, ExportOptions{true, true});
    ctx.tags.bboxes.push({});
    ctx.tags.bboxes.push({});
    // The last id is the innermost box, so box 1 must grow and box 0 must stay empty.
    ctx.contexts.back().bbox_ids = {tags::BBoxId{0}, tags::BBoxId{1}};
    WalkState walk;
    walk.page = WalkPage{3, size_pt(200, 200)};
    const double a = std::numbers::pi / 6;
    // The box is turned first and then moved right by 100. With y down, a 30° turn sends the
    // corners of 20 × 10 to (0, 0), (17.32, 10), (−5, 8.66) and (12.32, 18.66), so x runs from 95
    // to 117.32 and y from 0 to 18.66.
    walk.transform = transform_compose(Transform::rotate(Angle::from_rad(a)), Transform::translate(Abs::pt(100), Abs{}));
    extend_image_bbox(ctx, walk, size_pt(20, 10));
    ASSERT_TRUE(ctx.tags.bboxes[tags::BBoxId{1}].box);
    EXPECT_FALSE(ctx.tags.bboxes[tags::BBoxId{0}].box);  // only the innermost
    const auto& box = *ctx.tags.bboxes[tags::BBoxId{1}].box;
    EXPECT_EQ(box.page, 3u);
    EXPECT_NEAR(box.x0.to_pt(), 100 - 10 * std::sin(a), 1e-9);
    EXPECT_NEAR(box.x1.to_pt(), 100 + 20 * std::cos(a), 1e-9);
    EXPECT_NEAR(box.y0.to_pt(), 0, 1e-9);
    EXPECT_NEAR(box.y1.to_pt(), 20 * std::sin(a) + 10 * std::cos(a), 1e-9);

    // A bounding box belongs to one page. Drawing on a second page drops it and sets `multi_page`,
    // and going back to the first page must not bring a box back that would cover only part of the
    // content.
    walk.page->index = 4;
    extend_image_bbox(ctx, walk, size_pt(20, 10));
    EXPECT_FALSE(ctx.tags.bboxes[tags::BBoxId{1}].box);
    EXPECT_TRUE(ctx.tags.bboxes[tags::BBoxId{1}].multi_page);
    walk.page->index = 3;
    extend_image_bbox(ctx, walk, size_pt(20, 10));
    EXPECT_FALSE(ctx.tags.bboxes[tags::BBoxId{1}].box);
}

TEST(CustomRasterImage, EightThreadsFillEachChannelOnce) {
    RasterPixels px;
    px.width = 300, px.height = 200, px.color = PixelColor::Rgb, px.alpha = true, px.bits = 16;
    // Four channels of two bytes make eight bytes for each pixel.
    px.data.resize(std::size_t{300} * 200 * 8);
    for (std::size_t i = 0; i < px.data.size(); ++i) px.data[i] = static_cast<uint8_t>(i * 7);
    auto raster = make_counted<RasterImageData>(bytes_of("px"), RasterFormat(PixelFormat{}), px, std::nullopt,
                                                std::nullopt, std::nullopt);
    auto source = make_counted<CustomRasterImage>(raster);
    std::vector<std::thread> threads;
    std::vector<std::size_t> sizes(8);
    for (int t = 0; t < 8; ++t) {
        // `t` is captured by value because the loop goes on changing it while the threads run.
        // Each thread writes only its own slot of `sizes`, so the slots need no lock, and they are
        // read after the joins.
        threads.emplace_back([&, t] { sizes[t] = source->color_channel().size() + source->alpha_channel()->size(); });
    }
    for (std::thread& t : threads) t.join();
    // One fill for colour and one for alpha, however many threads asked at once.
    EXPECT_EQ(source->fills(), 2);
    // Three bytes of colour and one of alpha for each pixel. A thread that got a half-filled
    // channel would report a smaller size.
    for (std::size_t n : sizes) EXPECT_EQ(n, std::size_t{300} * 200 * 4);
    // 16-bit samples round to the nearest 8-bit value, big-endian.
    const std::size_t hi = px.data[0], lo = px.data[1];
    // Dividing by 257 maps the full range exactly, as 65535 / 257 is 255, and adding 128 first
    // rounds to the nearest value. The first sample here is 0x0007, which gives 135 / 257, so 0.
    EXPECT_EQ(source->color_channel()[0], static_cast<uint8_t>(((hi << 8 | lo) + 128) / 257));
    EXPECT_FALSE(source->icc());
}

} // namespace
} // namespace glyve
