// Raster decoding: raw pixel buffers, the four exchange formats (inputs
// encoded here, PNG chunk by chunk so that palettes, profiles, pHYs and
// EXIF can be placed at will), limits, EXIF orientation and density.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <lcms2.h>
#include <webp/encode.h>
#include <zlib.h>

#include "glyve-library/src/visualize/image/raster.hpp"

namespace glyve::raster_test {
namespace {

using Buf = std::vector<uint8_t>;

Result<RasterImage, Str> decode(const Buf& data, RasterFormat format, std::optional<Bytes> icc = std::nullopt) {
    return decode_raster_image(Bytes::from_vector(data), format, icc);
}
// Records a test failure with the error's text and returns an empty image, so the caller's
// `ASSERT_TRUE` can stop before dereferencing it.
RasterImage decoded(const Buf& data, RasterFormat format, std::optional<Bytes> icc = std::nullopt) {
    Result<RasterImage, Str> out = decode(data, format, std::move(icc));
    EXPECT_TRUE(out) << (out ? "" : out.error().to_string());
    return out ? out.value() : RasterImage();
}
// Returns the error text, or "loaded" on success, so that one string comparison covers both
// outcomes.
std::string failure(const Buf& data, RasterFormat format) {
    Result<RasterImage, Str> out = decode(data, format);
    return out ? "loaded" : out.error().to_string();
}

// --- PNG, chunk by chunk ----------------------------------------------------

void put32(Buf& out, uint32_t v) {
    // PNG stores its integers with the highest byte first: 300 becomes 0, 0, 1, 44.
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}
// The little-endian counterpart used for TIFF: 0x0112 becomes 0x12, 0x01.
void put16le(Buf& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32le(Buf& out, uint32_t v) {
    put16le(out, static_cast<uint16_t>(v));
    put16le(out, static_cast<uint16_t>(v >> 16));
}

// Writes length, type, body and checksum. The length counts the body alone, while the CRC covers
// the type and the body, hence the joined `typed` buffer.
void png_chunk(Buf& out, const char* type, const Buf& body) {
    put32(out, static_cast<uint32_t>(body.size()));
    Buf typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put32(out, static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

Buf deflated(const Buf& raw) {
    // `compressBound` gives the worst case; `compress` then lowers `size` to the bytes written,
    // and the buffer is trimmed to that.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Buf out(size);
    compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    out.resize(size);
    return out;
}

// The defaults describe a 3 × 2 RGB image of 8 bits. The fields are not checked against each
// other, so a test that changes `color_type` or `depth` has to supply `rows` to match.
struct PngSpec {
    uint32_t width = 3;
    uint32_t height = 2;
    uint8_t depth = 8;
    uint8_t color_type = 2;
    Buf rows; // unfiltered row bytes, concatenated
    // Written in the order given, which matters for pairs such as PLTE and tRNS, where the palette
    // has to come first.
    std::vector<std::pair<const char*, Buf>> before; // chunks before IDAT
};

Buf png_file(const PngSpec& s) {
    Buf out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Buf ihdr;
    put32(ihdr, s.width);
    put32(ihdr, s.height);
    // The three zeros are the compression method, the filter method and no interlacing.
    ihdr.insert(ihdr.end(), {s.depth, s.color_type, 0, 0, 0});
    png_chunk(out, "IHDR", ihdr);
    for (const auto& [type, body] : s.before) png_chunk(out, type, body);
    // Derived from the data and not from the color type, so any layout works as long as the rows
    // are equally long: 18 bytes over 2 rows give 9.
    const std::size_t stride = s.height ? s.rows.size() / s.height : 0;
    Buf filtered;
    for (uint32_t y = 0; y < s.height; ++y) {
        // Every row starts with a filter type byte; 0 means the bytes follow unfiltered.
        filtered.push_back(0);
        filtered.insert(filtered.end(), s.rows.begin() + y * stride, s.rows.begin() + (y + 1) * stride);
    }
    png_chunk(out, "IDAT", deflated(filtered));
    png_chunk(out, "IEND", {});
    return out;
}

// The 3 × 2 pattern: pixel (x, y) has the id 3y + x; its channels differ.
Buf pattern(uint32_t channels, uint32_t w = 3, uint32_t h = 2) {
    // Pixel (2, 1) has id 5, so its channels are 210, 217, 224 and 231, which still fit a byte.
    // The row factor stays 3 for other widths: a 2 × 2 pattern has the ids 0, 1, 3 and 4.
    Buf out;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            for (uint32_t c = 0; c < channels; ++c) out.push_back(static_cast<uint8_t>(40 * (3 * y + x) + 7 * c + 10));
    return out;
}

PngSpec rgb_png() { return PngSpec{.rows = pattern(3)}; }

// A TIFF block (little-endian) with SHORT and RATIONAL entries of IFD0.
struct ExifEntrySpec {
    uint16_t tag;
    uint16_t type; // 3 SHORT, 5 RATIONAL
    uint32_t a;    // SHORT value, or numerator
    uint32_t b = 1;
};
Buf tiff_block(const std::vector<ExifEntrySpec>& entries) {
    Buf out = {'I', 'I', 42, 0};
    // The first directory follows the eight-byte header directly.
    put32le(out, 8);
    put16le(out, static_cast<uint16_t>(entries.size()));
    // The offset of the first byte after the directory: header, entry count, 12 bytes per entry
    // and the next-directory link. Three entries give 8 + 2 + 36 + 4 = 50.
    uint32_t extra = 8 + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
    Buf tail;
    for (const ExifEntrySpec& e : entries) {
        put16le(out, e.tag);
        put16le(out, e.type);
        put32le(out, 1);
        if (e.type == 5) {
            // A rational does not fit the entry's four-byte value field, so the field holds an
            // offset into `tail`. With three entries the first rational sits at 50 and the second
            // at 58.
            put32le(out, extra + static_cast<uint32_t>(tail.size()));
            put32le(tail, e.a);
            put32le(tail, e.b);
        } else {
            // A SHORT sits in the first two bytes of the value field, and the other two are
            // padding.
            put16le(out, static_cast<uint16_t>(e.a));
            put16le(out, 0);
        }
    }
    // A zero link says that no further directory follows.
    put32le(out, 0);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

// A real profile (libpng checks the header and the tag table).
Buf icc_profile() {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    // With a null buffer the call just reports the size needed; the second call fills the buffer.
    cmsSaveProfileToMem(srgb, nullptr, &size);
    Buf out(size);
    cmsSaveProfileToMem(srgb, out.data(), &size);
    cmsCloseProfile(srgb);
    return out;
}
Buf iccp_chunk(const Buf& profile) {
    // The chunk starts with the profile's name "p", its terminating zero and the compression
    // method 0, followed by the deflated profile.
    Buf body = {'p', 0, 0};
    const Buf z = deflated(profile);
    body.insert(body.end(), z.begin(), z.end());
    return body;
}

// --- JPEG, GIF and WebP through their encoders --------------------------------

Buf jpeg_file(const Buf& pixels, uint32_t w, uint32_t h, int components, uint8_t density_unit = 0,
              uint16_t density = 1, const Buf* app1 = nullptr) {
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    // Turns chroma subsampling off. At 3 × 2 pixels shared chroma would blend neighbouring colors
    // and exceed the tests' tolerance.
    for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    // Set after `jpeg_set_defaults`, which writes its own density values.
    c.density_unit = density_unit;
    c.X_density = density;
    c.Y_density = density;
    jpeg_start_compress(&c, TRUE);
    // Markers have to go between starting the compression and the first scanline.
    if (app1) jpeg_write_marker(&c, JPEG_APP0 + 1, app1->data(), static_cast<unsigned>(app1->size()));
    for (uint32_t y = 0; y < h; ++y) {
        JSAMPROW row = const_cast<uint8_t*>(pixels.data() + y * w * components);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // `mem` and `size` are final once the compression is finished. The library allocated the
    // buffer with `malloc`, so it is released with `free` after the copy.
    Buf out(mem, mem + size);
    std::free(mem);
    return out;
}

// Appends to the buffer passed to `EGifOpen`; returning `n` tells giflib that everything was
// written.
int gif_write(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<Buf*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

// Two frames of 3 × 2 over a palette of eight greys; the first frame's
// index 7 is transparent.
Buf gif_two_frames() {
    Buf out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, &gif_write, &error);
    GifColorType colors[8];
    // Only the red channel varies, from 0 to 210 in steps of 30, so a decoded red value divided by
    // 30 gives the index back.
    for (int i = 0; i < 8; ++i) colors[i] = GifColorType{static_cast<GifByteType>(30 * i), 0, 0};
    ColorMapObject* map = GifMakeMapObject(8, colors);
    EGifPutScreenDesc(gif, 3, 2, 8, 0, map);
    for (int frame = 0; frame < 2; ++frame) {
        // The low bit of the first byte switches transparency on, and the last byte names index 7.
        GifByteType control[4] = {1, 0, 0, 7};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
        EGifPutImageDesc(gif, 0, 0, 3, 2, false, nullptr);
        for (int y = 0; y < 2; ++y) {
            GifPixelType line[3];
            // The first frame holds the indices 1 2 3 and 4 5 6, with the last replaced by 7
            // below. The second frame is all 0, so decoding the wrong frame would show as black.
            for (int x = 0; x < 3; ++x) line[x] = static_cast<GifPixelType>(frame == 0 ? 3 * y + x + 1 : 0);
            if (frame == 0 && y == 1 && true) line[2] = 7;
            EGifPutLine(gif, line, 3);
        }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

Buf webp_file(const Buf& pixels, bool lossless_rgba) {
    uint8_t* out = nullptr;
    // The strides are 3 × 4 = 12 and 3 × 3 = 9 bytes; 100 is the lossy quality.
    const std::size_t size = lossless_rgba ? WebPEncodeLosslessRGBA(pixels.data(), 3, 2, 12, &out)
                                           : WebPEncodeRGB(pixels.data(), 3, 2, 9, 100, &out);
    Buf file(out, out + size);
    WebPFree(out);
    return file;
}

void expect_near(const Buf& got, const Buf& want, int tolerance) {
    // Stops at a size mismatch, because the loop indexes both buffers by the length of `got`.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "byte " << i;
}

// --- Tests -----------------------------------------------------------------------

TEST(RasterPixels, ChecksSizesBeforeCopying) {
    // Raw pixels have to match width × height × channels exactly: 2 × 2 × 3 = 12 bytes load, while
    // 11 and 13 do not. The cases also fix the order of the checks. 65536 × 65536 is 2^32, which
    // would wrap to 0 in 32 bits, and it is reported as too large although 4 bytes do not match
    // either. A zero side is reported whatever the length.
    const RasterFormat rgb{PixelFormat{PixelEncoding::Rgb8, 2, 2}};
    struct Case {
        PixelFormat format;
        std::size_t length;
        const char* expected;
    } cases[] = {
        {{PixelEncoding::Rgb8, 2, 2}, 12, "loaded"},
        {{PixelEncoding::Rgb8, 2, 2}, 11, "pixel dimensions and pixel data do not match"},
        {{PixelEncoding::Rgb8, 2, 2}, 13, "pixel dimensions and pixel data do not match"},
        {{PixelEncoding::Luma8, 65536, 65536}, 4, "pixel dimensions are too large"},
        {{PixelEncoding::Rgba8, 40000, 40000}, 4, "pixel dimensions are too large"},
        {{PixelEncoding::Rgb8, 0, 10}, 0, "zero-sized images are not allowed"},
        {{PixelEncoding::Rgb8, 0, 10}, 5, "zero-sized images are not allowed"},
    };
    for (const Case& c : cases) EXPECT_EQ(failure(Buf(c.length, 9), RasterFormat(c.format)), c.expected);
    // These bytes are no valid ICC profile; the test expects them to be attached unchanged all the
    // same.
    const Bytes profile = Bytes::from_vector({1, 2, 3});
    RasterImage image = decoded(pattern(3, 2, 2), rgb, profile);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels().data, pattern(3, 2, 2));
    EXPECT_EQ(image->pixels().channels(), 3u);
    ASSERT_TRUE(image->icc());
    EXPECT_TRUE(image->icc()->same_body(profile));
    EXPECT_FALSE(image->dpi());
    EXPECT_FALSE(image->orientation());
}

TEST(RasterPng, RoundTripsItsLayouts) {
    // RGB and RGBA as they are.
    RasterImage rgb = decoded(png_file(rgb_png()), ExchangeFormat::Png);
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->pixel_width(), 3u);
    EXPECT_EQ(rgb->pixel_height(), 2u);
    EXPECT_EQ(rgb->pixels().data, pattern(3));
    EXPECT_FALSE(rgb->pixels().alpha);
    RasterImage rgba = decoded(png_file(PngSpec{.color_type = 6, .rows = pattern(4)}), ExchangeFormat::Png);
    ASSERT_TRUE(rgba);
    EXPECT_TRUE(rgba->pixels().alpha);
    EXPECT_EQ(rgba->pixels().data, pattern(4));

    // A palette with tRNS becomes RGBA.
    Buf palette;
    // Six colors for the six pixels, one index byte each. Every entry has its own alpha, so a
    // swapped or missing tRNS value would show in `want`.
    for (int i = 0; i < 6; ++i) palette.insert(palette.end(), {uint8_t(10 * i), uint8_t(20 * i), uint8_t(30 * i)});
    const Buf alpha = {255, 0, 128, 255, 255, 1};
    RasterImage indexed = decoded(png_file(PngSpec{.color_type = 3, .rows = {0, 1, 2, 3, 4, 5},
                                                   .before = {{"PLTE", palette}, {"tRNS", alpha}}}),
                                  ExchangeFormat::Png);
    ASSERT_TRUE(indexed);
    EXPECT_EQ(indexed->pixels().color, PixelColor::Rgb);
    ASSERT_TRUE(indexed->pixels().alpha);
    Buf want;
    for (int i = 0; i < 6; ++i) want.insert(want.end(), {uint8_t(10 * i), uint8_t(20 * i), uint8_t(30 * i), alpha[i]});
    EXPECT_EQ(indexed->pixels().data, want);

    // 16-bit grey keeps its channels, big-endian.
    RasterImage grey = decoded(png_file(PngSpec{.depth = 16, .color_type = 0, .rows = pattern(2)}), ExchangeFormat::Png);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->pixels().bits, 16);
    EXPECT_EQ(grey->pixels().color, PixelColor::Luma);
    EXPECT_EQ(grey->pixels().data, pattern(2));
}

TEST(RasterPng, ProfileFromFileOrUser) {
    const Buf profile = icc_profile();
    PngSpec spec = rgb_png();
    spec.before = {{"iCCP", iccp_chunk(profile)}};
    const Buf file = png_file(spec);
    RasterImage embedded = decoded(file, ExchangeFormat::Png);
    ASSERT_TRUE(embedded && embedded->icc());
    EXPECT_EQ(Buf(embedded->icc()->data().begin(), embedded->icc()->data().end()), profile);

    const Bytes mine = Bytes::from_vector({7, 7, 7});
    // A profile given by the caller replaces the embedded one, even though the file is the same.
    RasterImage user = decoded(file, ExchangeFormat::Png, mine);
    ASSERT_TRUE(user && user->icc());
    EXPECT_TRUE(user->icc()->same_body(mine));

    // An empty profile is no reason to refuse the image: it loads and reports no profile.
    spec.before = {{"iCCP", iccp_chunk({})}};
    RasterImage empty = decoded(png_file(spec), ExchangeFormat::Png);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->icc());
}

TEST(RasterPng, HugeHeaderIsRefusedBeforeAllocating) {
    // 20000 × 20000 RGBA pixels would take 1.6 billion bytes.
    PngSpec spec{.width = 20000, .height = 20000, .color_type = 6};
    // A real header and the start of image data: libpng reads up to there.
    Buf file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Buf ihdr;
    put32(ihdr, spec.width);
    put32(ihdr, spec.height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    png_chunk(file, "IHDR", ihdr);
    // 64 raw bytes are far less than one row of 80000, so the refusal has to come from the header
    // alone.
    png_chunk(file, "IDAT", deflated(Buf(64, 0)));
    raster_codec_peak_allocation_for_testing(true);
    EXPECT_EQ(failure(file, ExchangeFormat::Png), "file is too large");
    // The limit is 1 MiB, well below what the pixels would need.
    EXPECT_LT(raster_codec_peak_allocation_for_testing(false), 1u << 20);
}

TEST(RasterFormats, JpegGifWebp) {
    const Buf rgb = pattern(3);
    RasterImage jpeg = decoded(jpeg_file(rgb, 3, 2, 3), ExchangeFormat::Jpg);
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->pixels().color, PixelColor::Rgb);
    // JPEG loses a little even at quality 100 through rounding and the color conversion, so the
    // bytes are compared with a tolerance. Grey has no color conversion and gets a smaller one.
    expect_near(jpeg->pixels().data, rgb, 6);
    RasterImage grey = decoded(jpeg_file(pattern(1), 3, 2, 1), ExchangeFormat::Jpg);
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->pixels().color, PixelColor::Luma);
    expect_near(grey->pixels().data, pattern(1), 3);

    // The first of two frames, its index 7 transparent.
    RasterImage gif = decoded(gif_two_frames(), ExchangeFormat::Gif);
    ASSERT_TRUE(gif);
    ASSERT_TRUE(gif->pixels().alpha);
    Buf want;
    for (int i = 0; i < 6; ++i) {
        // The transparent pixel keeps the zeroed background, so its color is 0 as well as its
        // alpha.
        if (i == 5) want.insert(want.end(), {0, 0, 0, 0});
        else want.insert(want.end(), {uint8_t(30 * (i + 1)), 0, 0, 255});
    }
    EXPECT_EQ(gif->pixels().data, want);

    RasterImage lossless = decoded(webp_file(pattern(4), true), ExchangeFormat::Webp);
    ASSERT_TRUE(lossless);
    EXPECT_TRUE(lossless->pixels().alpha);
    // The exact comparison relies on the pattern's alpha, which is at least 31: WebP's simple
    // lossless encoder may change the color of fully transparent pixels.
    EXPECT_EQ(lossless->pixels().data, pattern(4));
    RasterImage lossy = decoded(webp_file(rgb, false), ExchangeFormat::Webp);
    ASSERT_TRUE(lossy);
    EXPECT_FALSE(lossy->pixels().alpha);
    // Lossy WebP stores chroma at half resolution, which shifts colors this close together
    // considerably; hence the wide tolerance.
    expect_near(lossy->pixels().data, rgb, 48);
}

TEST(RasterFormats, CutDataNamesTheCodec) {
    const Buf files[] = {png_file(rgb_png()), jpeg_file(pattern(3), 3, 2, 3), gif_two_frames(),
                         webp_file(pattern(4), true)};
    const ExchangeFormat formats[] = {ExchangeFormat::Png, ExchangeFormat::Jpg, ExchangeFormat::Gif, ExchangeFormat::Webp};
    for (int i = 0; i < 4; ++i) {
        Buf cut = files[i];
        // Keeps two thirds of the file, so the start is intact and the loss comes later.
        cut.resize(cut.size() * 2 / 3);
        const std::string got = failure(cut, formats[i]);
        // The prefix has 24 characters and the bracket is one more, so a length above 26 demands a
        // reason of at least two characters.
        EXPECT_TRUE(got.starts_with("failed to decode image (") && got.ends_with(")") && got.size() > 26) << got;
    }
    // The format decides: PNG bytes read as JPEG fail.
    EXPECT_TRUE(failure(png_file(rgb_png()), ExchangeFormat::Jpg).starts_with("failed to decode image ("));
}

TEST(RasterOrientation, TurnsThePixelsByTheTag) {
    // Pixel ids a..f as letters; the table of the EXIF orientations.
    struct Case {
        // `ids` lists the turned pixels row by row. Orientation 6 turns abc/def clockwise into
        // da/eb/fc, which is 2 wide. Orientations 5 to 8 swap the sides, and the unknown 9 leaves
        // the pixels alone.
        uint32_t value;
        uint32_t width;
        const char* ids;
    } cases[] = {{1, 3, "abcdef"}, {2, 3, "cbafed"}, {3, 3, "fedcba"}, {4, 3, "defabc"}, {5, 2, "adbecf"},
                 {6, 2, "daebfc"}, {7, 2, "fcebda"}, {8, 2, "cfbead"}, {9, 3, "abcdef"}};
    for (const Case& c : cases) {
        PngSpec spec = rgb_png();
        // The eXIf chunk holds the bare TIFF block; 0x0112 is the orientation tag and 3 the SHORT
        // type.
        spec.before = {{"eXIf", tiff_block({{0x0112, 3, c.value}})}};
        RasterImage image = decoded(png_file(spec), ExchangeFormat::Png);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixel_width(), c.width) << c.value;
        // The tag's value is still reported after the turn, including the 9 that changed nothing.
        EXPECT_EQ(image->orientation(), c.value);
        std::string ids;
        // Reads the id back from the red channel: 130 gives (130 - 10) / 40 = 3, the letter d.
        for (std::size_t i = 0; i < 6; ++i) ids += static_cast<char>('a' + (image->pixels().data[3 * i] - 10) / 40);
        EXPECT_EQ(ids, c.ids) << c.value;
    }
    // From a JPEG's APP1 as well.
    Buf app1 = {'E', 'x', 'i', 'f', 0, 0};
    const Buf tiff = tiff_block({{0x0112, 3, 6}});
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    RasterImage jpeg = decoded(jpeg_file(pattern(1), 3, 2, 1, 0, 1, &app1), ExchangeFormat::Jpg);
    ASSERT_TRUE(jpeg);
    // The swapped sides are enough to show that the tag was found.
    EXPECT_EQ(jpeg->pixel_width(), 2u);
    EXPECT_EQ(jpeg->pixel_height(), 3u);
    RasterImage plain = decoded(png_file(rgb_png()), ExchangeFormat::Png);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->orientation());
}

TEST(RasterDensity, ExifThenJfifThenPhys) {
    const Buf grey = pattern(1);
    const auto dpi = [](const Buf& file, ExchangeFormat f) {
        RasterImage image = decode_raster_image(Bytes::from_vector(file), f, std::nullopt).value();
        return image->dpi();
    };
    // JFIF unit 1 is dots per inch and is taken as it is. Unit 2 is dots per centimetre, so 118 ×
    // 2.54 = 299.72. Unit 0 gives just an aspect ratio and so no density.
    EXPECT_DOUBLE_EQ(dpi(jpeg_file(grey, 3, 2, 1, 1, 300), ExchangeFormat::Jpg).value(), 300.0);
    EXPECT_NEAR(dpi(jpeg_file(grey, 3, 2, 1, 2, 118), ExchangeFormat::Jpg).value(), 299.72, 1e-9);
    EXPECT_FALSE(dpi(jpeg_file(grey, 3, 2, 1, 0, 300), ExchangeFormat::Jpg));

    Buf phys;
    // pHYs counts pixels per metre when its unit byte is 1: 11811 × 0.0254 = 299.9994.
    put32(phys, 11811);
    put32(phys, 11811);
    phys.push_back(1);
    PngSpec spec = rgb_png();
    spec.before = {{"pHYs", phys}};
    EXPECT_NEAR(dpi(png_file(spec), ExchangeFormat::Png).value(), 299.9994, 1e-9);
    // Unit 0 leaves the scale unknown, so the same numbers give no density.
    phys.back() = 0;
    spec.before = {{"pHYs", phys}};
    EXPECT_FALSE(dpi(png_file(spec), ExchangeFormat::Png));

    // EXIF wins and takes the larger value; the unit is not consulted.
    spec.before = {{"eXIf", tiff_block({{0x011A, 5, 300}, {0x011B, 5, 72}, {0x0128, 3, 3}})}, {"pHYs", phys}};
    EXPECT_DOUBLE_EQ(dpi(png_file(spec), ExchangeFormat::Png).value(), 300.0);
}

TEST(RasterMemo, SameInputsShareTheRecord) {
    const Buf file = png_file(rgb_png());
    RasterImage a = decoded(file, ExchangeFormat::Png);
    RasterImage b = decoded(file, ExchangeFormat::Png);
    ASSERT_TRUE(a && b);
    // The comparison is by hash: two decodings of equal bytes agree, while the same file with a
    // caller's profile gets a different one, so the profile is part of the hash.
    EXPECT_EQ(a->hash128(), b->hash128());
    RasterImage other = decoded(file, ExchangeFormat::Png, Bytes::from_vector({1}));
    ASSERT_TRUE(other);
    EXPECT_NE(a->hash128(), other->hash128());
}

} // namespace
} // namespace glyve::raster_test
