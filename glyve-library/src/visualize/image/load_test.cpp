// Image loading end to end over `MemoryWorld`: format detection, the
// kind's loader, the shared `Image`; the linked-image and font resolvers of
// SVG parses; SVG images over the stored fonts and the two fixtures.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>
#include <zlib.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/text/stored_fonts.hpp"
#include "glyve-library/src/visualize/image/format.hpp"
#include "glyve-library/src/visualize/image/image_elem.hpp"
#include "glyve-library/src/visualize/image/load.hpp"
#include "glyve-library/src/visualize/image/raster.hpp"
#include "glyve-library/src/visualize/image/svg.hpp"
#include "glyve-library/src/visualize/image/svg_resolvers.hpp"
#include "glyve/src/file_error.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve::image_load_test {
namespace {

using glyve::testing::MemoryWorld;

// The length is spelled out because the literal holds zero bytes. Built from the pointer alone,
// the string would end at the first of them, after 8 of the 70 bytes.
const std::string kPng = std::string(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01\x08\x02\x00"
    "\x00\x00\x7b\x40\xe8\xdd\x00\x00\x00\x0d\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x44\x00\x08\xfe\x01\xff"
    "\xc6\x9e\x79\xf7\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    70);
// Three leading bytes are enough for detection to answer JPEG, while the rest cannot be decoded.
// Tests use this to tell recognising a format from decoding it.
const std::string kJpegStart = "\xff\xd8\xff\xe0 not really a jpeg";
// At 96 units to the inch this is 192 wide and 96 high, the numbers the size checks below rest on.
const std::string kSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2in\" height=\"1in\"/>";

// Views the characters in place without copying, so the string has to outlive the span.
std::span<const uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Reads in binary mode so that no line ending is translated. A file that cannot be opened gives an
// empty string, and the failure then shows in the checks of the calling test.
std::string read_fixture(std::string_view name) {
    std::ifstream in(std::string(GLYVE_IMAGE_TESTDATA) + "/" + std::string(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string format_name(const std::optional<ImageFormat>& f) {
    if (!f) return "none";
    if (const auto* v = std::get_if<VectorFormat>(&*f)) return *v == VectorFormat::Svg ? "svg" : "pdf";
    // Indexed by the enumerator's value, so the names must stay in the order of `ExchangeFormat`,
    // and a new enumerator needs a name here.
    static constexpr const char* kNames[] = {"png", "jpg", "gif", "webp"};
    return kNames[static_cast<int>(std::get<ExchangeFormat>(std::get<RasterFormat>(*f)))];
}

// Matching is by exact case, so `/a.PNG` gives nothing. A leading dot does not start an extension,
// and a dot in a directory name, as in `/d.png/a`, is not looked at.
TEST(ImageFormat, FromExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/a.png", "png"}, {"/a.jpg", "jpg"},   {"/a.jpeg", "jpg"}, {"/a.gif", "gif"},     {"/a.webp", "webp"},
        {"/a.svg", "svg"}, {"/a.svgz", "svg"},  {"/a.pdf", "pdf"},  {"/a.PNG", "none"},    {"/.hidden", "none"},
        {"/a.", "none"},   {"/a", "none"},      {"/a.tiff", "none"}, {"/d.png/a", "none"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(format_name(image_format_from_extension(virtual_path_new(path).value())), expected) << path;
}

TEST(ImageFormat, FromBytes) {
    // The padding probes how far detection searches: a PDF signature after 2000 bytes is still
    // found, one after 2100 is not, and the same holds for the SVG namespace after 2100.
    const std::string pad(2100, ' ');
    const std::pair<std::string, const char*> cases[] = {
        {kPng, "png"},
        {"\xff\xd8\xff", "jpg"},
        {"GIF87a....", "gif"},
        {"GIF89a....", "gif"},
        {"RIFF\x01\x02\x03\x04WEBPVP8 ", "webp"},
        {"RIFF\x01\x02\x03\x04WEBX", "none"},
        {"II*\0rest", "none"},          // TIFF
        {"BM\x36\0\0\0", "none"},       // BMP
        {"qoif\0\0\0\1", "none"},       // QOI
        {"\x1f\x8b", "svg"},
        {"\x1f", "none"},
        {"<?xml?><svg xmlns=\"http://www.w3.org/2000/svg\"/>", "svg"},
        {pad.substr(0, 2000) + "%PDF-1.7", "pdf"},
        {pad + "%PDF-1.7", "none"},
        {pad + "http://www.w3.org/2000/svg", "none"},
        {"", "none"},
    };
    // The failure message shows only the first twelve bytes, since the padded cases run to more
    // than two thousand.
    for (const auto& [data, expected] : cases)
        EXPECT_EQ(format_name(image_format_detect(bytes_of(data))), expected) << data.substr(0, 12);
    // Gzip data counts as SVG only in `image_format_detect`. The detector for the exchange formats
    // does not know it and must answer nothing.
    EXPECT_EQ(exchange_format_detect(bytes_of("\x1f\x8b")), std::nullopt);
}

// A host with `/main.glv`, an engine over it, and a span in that file.
struct Host {
    // Members are initialised in declaration order and `main` calls `world.set_file`, so `world`
    // has to be declared before it.
    MemoryWorld world;
    glyve::testing::TestEngine t;
    FileId main = world.set_file("/main.glv", "");
    Span span;
    Host() {
        t.engine.world = Tracked<World>(world);
        // The file id fills the bits from 48 up and the number 5 lies below them. Changing the low
        // number gives another place in the same file, which the foreign object test uses.
        span = Span::from_raw(uint64_t{main.raw()} << 48 | 5);
    }

    // Builds an element as though its data had just been read. With a path, the bytes are also
    // stored in the world and the source names that file; without one, the source is inline bytes.
    // Format and alternative text are set only when given, so leaving them out exercises detection
    // and the defaults.
    Content image(std::string_view data, std::optional<std::string_view> path = std::nullopt,
                  std::optional<ImageFormat> format = std::nullopt, std::optional<Str> alt = std::nullopt) {
        LoadedSource loaded{span, std::nullopt, Bytes::from_span(bytes_of(data))};
        if (path) loaded.file = world.set_file(*path, data);
        ImageElem::Fields f{.source = ImageSource{DataSource(loaded.data), loaded}};
        if (format) f.format = ImageFormatSetting::custom(*format);
        if (alt) f.alt = ImageAlt(*alt);
        return content_new<ImageElem>(std::move(f));
    }
    // The empty style chain adds no settings, so what the element holds and the defaults decide
    // the outcome.
    SourceResult<Rc<Image>> load(const Content& elem) { return load_image(elem, span, t.engine, StyleChain()); }
};

// Gives the message of a failed load, or "loaded", so that a comparison with an expected message
// also fails readably when the load succeeds. On the way it checks that a failure carries exactly
// one diagnostic.
std::string error_of(const SourceResult<Rc<Image>>& r) {
    if (r) return "loaded";
    EXPECT_EQ(r.error().size(), 1u);
    return r.error()[0].message.to_string();
}

TEST(LoadImage, FormatOrder) {
    Host h;
    const auto png = ImageFormat(RasterFormat(ExchangeFormat::Png));
    // An explicit format wins: the PNG decoder gets the JPEG bytes.
    EXPECT_NE(error_of(h.load(h.image(kJpegStart, std::nullopt, png))).find("failed to decode image"),
              std::string::npos);
    // The bytes decide before the extension, whatever its case.
    SourceResult<Rc<Image>> upper = h.load(h.image(kPng, "/logo.PNG"));
    ASSERT_TRUE(upper) << error_of(upper);
    EXPECT_EQ(upper.value()->kind(), ImageKind::Raster);
    SourceResult<Rc<Image>> misnamed = h.load(h.image(kPng, "/photo.jpg"));
    ASSERT_TRUE(misnamed) << error_of(misnamed);
    // PNG and JPEG are both raster images, so the kind alone would not show which rule won. The
    // recorded format does: the bytes said PNG and the name said JPEG.
    EXPECT_EQ(image_raster(*misnamed.value())->format(), RasterFormat(ExchangeFormat::Png));
    SourceResult<Rc<Image>> svg = h.load(h.image(kSvg, "/x.png"));
    ASSERT_TRUE(svg) << error_of(svg);
    EXPECT_EQ(svg.value()->kind(), ImageKind::Svg);
    // The extension when the bytes tell nothing.
    EXPECT_EQ(error_of(h.load(h.image("plain", "/a.svg"))), "failed to parse SVG (missing root node in a.svg:1:6)");
}

TEST(LoadImage, UnknownFormatAtTheElementsSpanWithoutHints) {
    Host h;
    // Both ways of finding a format come up empty: the signature starts at byte 2100, beyond the
    // searched part, and `/doc` has no extension. The error therefore comes from `load_image`
    // itself, before a loader runs.
    SourceResult<Rc<Image>> r = h.load(h.image(std::string(2100, 'x') + "%PDF-1.4", "/doc"));
    ASSERT_FALSE(r);
    ASSERT_EQ(r.error().size(), 1u);
    EXPECT_EQ(r.error()[0].message.view(), "unknown image format");
    EXPECT_EQ(r.error()[0].span, h.span);
    EXPECT_TRUE(r.error()[0].hints.empty());
}

std::string svg_gzip(std::string_view text) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header instead of its own. Without it
    // the output would not start with the two bytes that detection takes for compressed SVG.
    deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // `deflateBound` gives the worst-case size, so a single call with `Z_FINISH` can complete the
    // stream without a loop that grows the buffer.
    std::string out(deflateBound(&z, text.size()) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    // Cuts the buffer to the bytes written; otherwise zeros would trail the stream.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string one_page_pdf() {
    QPDF pdf;
    pdf.emptyPDF();
    // One page of 144 by 72 points without a crop box or a rotation, so its size comes from the
    // media box alone. The `false` appends the page at the end.
    pdf.addPage(pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 144 72] >>")), false);
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // A static ID keeps the output from changing between runs, and with it the content hash that
    // the document cache uses as its key.
    writer.setStaticID(true);
    writer.write();
    std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    // Copies by length, since a PDF may hold zero bytes, and does so before the buffer goes away
    // with this function.
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

TEST(LoadImage, SharedHandlesAndDensities) {
    Host h;
    const Content a = h.image(kPng);
    SourceResult<Rc<Image>> first = h.load(a);
    SourceResult<Rc<Image>> second = h.load(h.image(kPng));
    SourceResult<Rc<Image>> other = h.load(h.image(kPng, std::nullopt, std::nullopt, Str("logo")));
    ASSERT_TRUE(first && second && other);
    // Two separate elements with equal bytes end in one handle. The text "logo" gives another
    // handle and another hash, yet the raster record below it stays shared, because the text
    // belongs to the `Image` and not to the record.
    EXPECT_EQ(first.value().get(), second.value().get());
    EXPECT_NE(first.value().get(), other.value().get());
    EXPECT_EQ(first.value()->data.get(), other.value()->data.get());
    EXPECT_NE(first.value()->hash(), other.value()->hash());
    // This PNG states no density, so there is none to report, and the width is a plain pixel
    // count.
    EXPECT_EQ(first.value()->dpi(), std::nullopt);
    EXPECT_EQ(first.value()->width(), 2.0);

    SourceResult<Rc<Image>> svg = h.load(h.image(kSvg));
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg.value()->dpi(), 96.0);
    EXPECT_EQ(svg.value()->width() / *svg.value()->dpi(), 2.0); // two inches

    SourceResult<Rc<Image>> pdf = h.load(h.image(one_page_pdf()));
    ASSERT_TRUE(pdf) << error_of(pdf);
    // PDF sizes are in points, 72 to the inch, so the 144 point box is two inches wide, like the
    // SVG above.
    EXPECT_EQ(pdf.value()->dpi(), 72.0);
    EXPECT_EQ(pdf.value()->width(), 144.0);
}

TEST(LoadImage, GzipBytesLoadAsCompressedSvg) {
    Host h;
    // No path is given, so the gzip signature alone must lead to the SVG loader. The height of one
    // inch then comes out as 96.
    SourceResult<Rc<Image>> r = h.load(h.image(svg_gzip(kSvg)));
    ASSERT_TRUE(r) << error_of(r);
    EXPECT_EQ(r.value()->kind(), ImageKind::Svg);
    EXPECT_EQ(r.value()->height(), 96.0);
    // Twenty bytes keep the signature but not the whole stream. Detection still answers SVG, and
    // the failure comes from unpacking. Inline bytes have no file, so the message names no
    // position.
    const std::string cut = svg_gzip(kSvg).substr(0, 20);
    EXPECT_EQ(error_of(h.load(h.image(cut))), "failed to parse SVG (file is not compressed correctly)");
}

// --- Linked images ------------------------------------------------------------

// A host whose every file read fails with one error.
class FailingWorld final : public World {
public:
    explicit FailingWorld(FileError error) : error_(std::move(error)) {}
    LibraryRef library() const override { return inner_.library(); }
    const FontBook& book() const override { return inner_.book(); }
    FileId main() const override { return inner_.main(); }
    FileResult source(FileId id) const override { return inner_.source(id); }
    // The only override that does not forward to `inner_`. It ignores the id and returns a copy of
    // the stored error, so a reference gets through path resolution first and fails at the read.
    BytesResult file(FileId) const override { return err(error_); }
    std::optional<Font> font(uint64_t index) const override { return inner_.font(index); }
    std::optional<Datetime> today(std::optional<int64_t> offset) const override { return inner_.today(offset); }

private:
    MemoryWorld inner_;
    FileError error_;
};

// Feeds the references in order to a single resolver, as the links of one SVG would be, and
// returns the error it kept, or "none". The optional counter is raised once for each reference
// that resolves.
std::string resolve_all(World& world, std::optional<FileId> svg_file, std::initializer_list<std::string_view> refs,
                        int* resolved = nullptr) {
    SvgImageResolver r;
    r.world = Tracked<World>(world);
    r.svg_file = svg_file;
    // The call stands to the left of `&&`, so it runs even when no counter was passed.
    for (std::string_view ref : refs)
        if (svg_resolve_image(r, ref) && resolved) ++*resolved;
    return r.error ? r.error->to_string() : "none";
}

TEST(SvgLinkedImages, Refusals) {
    MemoryWorld world;
    // The SVG lies in `/img`, and references resolve from there: `missing.png` is searched at
    // `/img/missing.png`, while `../../x.png` climbs one level above the root.
    const FileId svg = world.set_file("/img/a.svg", "");
    world.set_file("/img/p.png", kPng);
    world.set_file("/img/P.PNG", kPng);
    world.set_file("/img/my file:/x.png", kPng);
    // The two SVG cases come from different evidence: `s.svgz` has bytes that tell nothing, so its
    // extension decides, while `g` has no extension and is known by its gzip signature.
    world.set_file("/img/s.svgz", "plain");
    world.set_file("/img/g", "\x1f\x8b......");
    world.set_file("/img/d.pdf", "%PDF-1.4");
    // Resolves in the last group below although it cannot be decoded: the resolver needs a
    // recognised format, not a readable picture.
    world.set_file("/img/jpeg.png", kJpegStart);
    world.set_file("/img/late", std::string(2100, ' ') + "%PDF-1.4");
    const std::string pre = "failed to load linked image ";
    const std::pair<std::string_view, std::string> cases[] = {
        {"file:///x.png", "file:///x.png in SVG (absolute paths are not allowed)"},
        {"/x.png", "/x.png in SVG (absolute paths are not allowed)"},
        {"https://a/b.png", "https://a/b.png in SVG (URLs are not allowed)"},
        {"a+b-c.d://x", "a+b-c.d://x in SVG (URLs are not allowed)"},
        {"://x", "://x in SVG (URLs are not allowed)"},
        {"..\\x.png", "..\\x.png in SVG (path must not contain a backslash)"},
        {"../../x.png", "../../x.png in SVG (cannot access file outside of project root)"},
        {"missing.png", "missing.png in SVG (file not found, searched at /img/missing.png)"},
        {"s.svgz", "s.svgz in SVG (SVG images are not supported yet)"},
        {"g", "g in SVG (SVG images are not supported yet)"},
        {"d.pdf", "d.pdf in SVG (PDF documents are not supported)"},
        {"late", "late in SVG (unknown image format)"},
    };
    for (const auto& [ref, expected] : cases) {
        // The resolution messages are the path module's own; compare the
        // fixed ones exactly and those by their start.
        const std::string got = resolve_all(world, svg, {ref});
        // The 9 is the length of " in SVG (", so the comparison stops just before the path
        // module's own wording.
        if (ref.find('\\') != std::string_view::npos || ref.substr(0, 3) == "../")
            EXPECT_EQ(got.substr(0, pre.size() + ref.size() + 9), pre + std::string(ref) + " in SVG (") << ref;
        else
            EXPECT_EQ(got, pre + expected) << ref;
    }
    int resolved = 0;
    EXPECT_EQ(resolve_all(world, svg, {"p.png", "P.PNG", "my file://x.png", "jpeg.png"}, &resolved), "none");
    EXPECT_EQ(resolved, 4);
    // Without a file for the SVG there is no directory to start from, so even a plain relative
    // reference is refused.
    EXPECT_EQ(resolve_all(world, std::nullopt, {"p.png"}),
              pre + "p.png in SVG (cannot access file system from here)");
    // The first failure stays; a good reference after it yields nothing.
    resolved = 0;
    EXPECT_EQ(resolve_all(world, svg, {"/a.png", "https://x", "p.png"}, &resolved),
              pre + "/a.png in SVG (absolute paths are not allowed)");
    EXPECT_EQ(resolved, 0);
}

TEST(SvgLinkedImages, HostErrors) {
    MemoryWorld files;
    // Only the id is taken from `files`. Its path gives the base for `x.png`, while the read goes
    // to the failing world, which never looks the id up.
    const FileId svg = files.set_file("/a.svg", "");
    // The path in the first message is the one the host reported, `/root/x.png`, and not the
    // resolved `/x.png`. The last two errors concern source text, which an image read should not
    // meet, so they are passed on as unexpected.
    const std::pair<FileError, std::string> cases[] = {
        {FileError::not_found(Str("/root/x.png")), "file not found, searched at /root/x.png"},
        {FileError::access_denied(), "access denied"},
        {FileError::is_directory(), "is a directory"},
        {FileError::other(Str("disk on fire")), "disk on fire"},
        {FileError::other(), "unspecified error"},
        {FileError::not_source(), "unexpected error: not a Glyve source file"},
        {FileError::invalid_utf8(), "unexpected error: file is not valid UTF-8"},
    };
    for (const auto& [error, expected] : cases) {
        // `resolve_all` makes a new resolver for each case. With a shared one, the first error
        // would hide the later ones.
        FailingWorld world(error);
        EXPECT_EQ(resolve_all(world, svg, {"x.png"}), "failed to load linked image x.png in SVG (" + expected + ")");
    }
}

TEST(SvgImage, BytesWithoutFileFailOnARelativeLink) {
    Host h;
    // The data is inline and the detached span names no file either, so nothing is left to resolve
    // `p.png` against.
    h.span = Span::detached();
    const std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\"><image href=\"p.png\"/></svg>";
    EXPECT_EQ(error_of(h.load(h.image(text))),
              "failed to load linked image p.png in SVG (cannot access file system from here)");
}

// --- Fonts -------------------------------------------------------------------

struct FontHost {
    MemoryWorld world;
    FontHost() {
        for (Font& f : font_load_files(GLYVE_STORED_FONTS, kStoredFontFiles)) world.add_font(std::move(f));
    }
};

// Built at first use and never destroyed, so the font files are loaded once for all tests, and the
// pointers that each `FontRun` takes from the world stay valid.
FontHost& font_host() {
    static FontHost* host = new FontHost();
    return *host;
}

// The font state of one SVG parse. Resolver and database live across calls to `select`, so a later
// request can find a face that an earlier one loaded.
struct FontRun {
    SvgFontResolver r;
    svg::SvgFontDb db;
    explicit FontRun(std::vector<Str> families = {}) {
        r.world = Tracked<World>(font_host().world);
        r.book = &font_host().world.book();
        r.families = std::move(families);
    }
    std::optional<const FontInfo*> select(std::vector<svg::SvgFontFamily> families, int weight = 400,
                                          svg::SvgStretch stretch = svg::SvgStretch::Normal) {
        svg::SvgFontRequest req;
        req.families = std::move(families);
        req.weight = weight;
        req.stretch = stretch;
        std::optional<uint32_t> face = svg_select_font(r, req, db);
        if (!face) return std::nullopt;
        // `at` throws when the resolver did not record the face it returned, so a face number
        // without its font cannot pass unnoticed. The pointer is meant for use while the run is
        // alive.
        return &r.from_face.at(*face).info();
    }
};

TEST(SvgFonts, Selection) {
    FontRun run({Str("dejavu sans mono")});
    auto bold = run.select({{"Libertinus Serif", false}}, 700);
    ASSERT_TRUE(bold);
    EXPECT_EQ((*bold)->family, "Libertinus Serif");
    EXPECT_EQ((*bold)->variant.weight.value, 700);
    // No font is asked for by name here: the generic `serif` falls to the families of the run, and
    // its only one is DejaVu Sans Mono.
    auto generic = run.select({{"serif", true}});
    ASSERT_TRUE(generic);
    EXPECT_EQ((*generic)->family, "DejaVu Sans Mono");
    // Weights beyond those on hand take the nearest face: 50 gives 400 and 1000 gives 700. The
    // capitals show that family names match in any case.
    auto light = run.select({{"LIBERTINUS SERIF", false}}, 50);
    auto heavy = run.select({{"Libertinus Serif", false}}, 1000);
    ASSERT_TRUE(light && heavy);
    EXPECT_EQ((*light)->variant.weight.value, 400);
    EXPECT_EQ((*heavy)->variant.weight.value, 700);
    // Each font once per parse.
    const std::size_t faces = run.db.size();
    run.select({{"Libertinus Serif", false}}, 700);
    EXPECT_EQ(run.db.size(), faces);
    FontRun none;
    // With no families in the run, the generic name has nothing to stand for, and the named family
    // is not in the book.
    EXPECT_FALSE(none.select({{"serif", true}, {"No Such Family", false}}));
}

TEST(SvgFonts, StretchThresholds) {
    // The values lie around the midpoints between neighbouring CSS widths, in thousandths. 500 and
    // 625 meet at 562.5, so 562 goes down and 563 up. An exact midpoint goes up: 1375 lies between
    // 1250 and 1500 and gives `ExtraExpanded`.
    const std::pair<uint16_t, svg::SvgStretch> cases[] = {
        {562, svg::SvgStretch::UltraCondensed}, {563, svg::SvgStretch::ExtraCondensed},
        {688, svg::SvgStretch::Condensed},      {813, svg::SvgStretch::SemiCondensed},
        {938, svg::SvgStretch::Normal},         {1062, svg::SvgStretch::Normal},
        {1063, svg::SvgStretch::SemiExpanded},  {1188, svg::SvgStretch::Expanded},
        {1375, svg::SvgStretch::ExtraExpanded}, {1749, svg::SvgStretch::ExtraExpanded},
        {1750, svg::SvgStretch::UltraExpanded},
    };
    for (const auto& [stretch, keyword] : cases) EXPECT_EQ(svg_stretch_keyword(stretch), keyword) << stretch;
}

TEST(SvgFonts, FallbackAnswersNothingForATriedFace) {
    FontRun run;
    auto serif = run.select({{"Libertinus Serif", false}});
    ASSERT_TRUE(serif);
    // The run's database was empty before `serif` was selected, so that face has number 0.
    const uint32_t tried = 0;
    // Libertinus covers "a" itself, so the best fallback is the tried face.
    EXPECT_EQ(svg_font_fallback(run.r, U'a', std::span<const uint32_t>(&tried, 1), run.db), std::nullopt);
    // A box-drawing character comes from another family.
    std::optional<uint32_t> box = svg_font_fallback(run.r, U'\u2500', std::span<const uint32_t>(&tried, 1), run.db);
    ASSERT_TRUE(box);
    // A box-drawing character needs both checks: that the family differs and that the face found
    // really covers it.
    EXPECT_NE(run.db.face(*box).family, "Libertinus Serif");
    EXPECT_TRUE(run.db.face(*box).covers(U'\u2500'));
}

// --- SVG images ------------------------------------------------------------------

TEST(SvgImage, ForeignObjectWarnsEachTimeParsesOnce) {
    Host h;
    const std::string diagram = read_fixture("diagram.svg");
    // The counter runs for the whole process and other tests parse too, so only the difference
    // from this value means something.
    const std::size_t before = svg_parse_count_for_testing();
    for (int i = 0; i < 2; ++i) {
        // Two elements, at two places of the file.
        h.span = Span::from_raw(uint64_t{h.main.raw()} << 48 | static_cast<uint64_t>(5 + i));
        SourceResult<Rc<Image>> r = h.load(h.image(diagram, "/diagram.svg"));
        ASSERT_TRUE(r) << error_of(r);
    }
    // One parse but two warnings: the second load takes the parsed tree from the cache and must
    // still warn, at its own span.
    EXPECT_EQ(svg_parse_count_for_testing() - before, 1u);
    ASSERT_EQ(h.t.sink.warnings.size(), 2u);
    const SourceDiagnostic& w = h.t.sink.warnings[0];
    EXPECT_EQ(w.message.view(), "image contains foreign object");
    ASSERT_EQ(w.hints.size(), 2u);
    EXPECT_EQ(w.hints[0].text.view(), "SVG images with foreign objects might render incorrectly in Glyve");
    EXPECT_EQ(w.hints[1].text.view(), "see " + std::string(kForeignObjectHintUrl) + " for more information");
}

TEST(SvgImage, FixturesLoadWithSizesAndFaces) {
    const std::string formula = read_fixture("formula.svg");
    // Calls the SVG loader directly, without an element or an engine, with no families and no file
    // for relative links.
    Result<SvgImage, LoadError> f =
        load_svg_image(Bytes::from_span(bytes_of(formula)), Tracked<World>(font_host().world), {}, std::nullopt);
    ASSERT_TRUE(f);
    EXPECT_EQ(f.value()->width(), 57.0);
    EXPECT_EQ(f.value()->height(), 15.0);

    const std::string diagram = read_fixture("diagram.svg");
    Result<SvgImage, LoadError> d = load_svg_image(Bytes::from_span(bytes_of(diagram)), Tracked<World>(font_host().world),
                                                   {Str("libertinus serif")}, std::nullopt);
    ASSERT_TRUE(d);
    const svg::SvgNode& root = *d.value()->tree()->root;
    std::vector<std::size_t> faces;
    for (const auto& child : root.children)
        if (child->name == "text") faces.push_back(child->faces.size());
    // The root has exactly two direct `text` children, and each needs a single face.
    EXPECT_EQ(faces, (std::vector<std::size_t>{1, 1}));
    // Other families, another parse and another font hash.
    Result<SvgImage, LoadError> mono = load_svg_image(
        Bytes::from_span(bytes_of("<svg xmlns=\"http://www.w3.org/2000/svg\"><text>x</text></svg>")),
        Tracked<World>(font_host().world), {Str("dejavu sans mono")}, std::nullopt);
    Result<SvgImage, LoadError> serif = load_svg_image(
        Bytes::from_span(bytes_of("<svg xmlns=\"http://www.w3.org/2000/svg\"><text>x</text></svg>")),
        Tracked<World>(font_host().world), {Str("libertinus serif")}, std::nullopt);
    ASSERT_TRUE(mono && serif);
    EXPECT_NE(mono.value()->font_hash(), serif.value()->font_hash());
}

TEST(SvgImage, ParseErrorsNameTheFileAndPosition) {
    Host h;
    // Lines and columns count from 1: the wrong closing tag is on the third line after four
    // spaces, hence `3:5`.
    const std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\">\n<g>\n    </svg>";
    EXPECT_EQ(error_of(h.load(h.image(text, "/a.svg"))),
              "failed to parse SVG (found closing tag 'svg' instead of 'g' in a.svg:3:5)");
    EXPECT_EQ(error_of(h.load(h.image("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\"/>"))),
              "failed to parse SVG (width, height, or viewbox is invalid)");
}

TEST(SvgImage, CachedUntilALinkedFileChanges) {
    Host h;
    h.world.set_file("/p.png", kPng);
    const std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\"><image href=\"p.png\"/></svg>";
    const Content elem = h.image(text, "/a.svg");
    // The element stays the same throughout. Its own bytes never change, so a second parse can
    // only come from the linked file.
    const std::size_t before = svg_parse_count_for_testing();
    ASSERT_TRUE(h.load(elem));
    ASSERT_TRUE(h.load(elem));
    EXPECT_EQ(svg_parse_count_for_testing() - before, 1u);
    // The added bytes change the file's content but not its signature, so the link still resolves
    // while the cached parse no longer applies.
    h.world.set_file("/p.png", kPng + "changed");
    ASSERT_TRUE(h.load(elem));
    EXPECT_EQ(svg_parse_count_for_testing() - before, 2u);
    h.world.remove_file("/p.png");
    // The first 48 characters end inside "file not found", which is enough to name the cause
    // without fixing the searched path.
    EXPECT_EQ(error_of(h.load(elem)).substr(0, 48), "failed to load linked image p.png in SVG (file n");
}

} // namespace
} // namespace glyve::image_load_test
