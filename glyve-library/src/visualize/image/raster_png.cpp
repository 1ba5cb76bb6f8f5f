// PNG through libpng. libpng reports errors by `longjmp`, so each call into
// it sits in a stage function whose frame holds only C data; the pixel
// buffer and the row table live in the caller's frame.

#include <png.h>

#include <cstdio>
#include <cstring>

#include "glyve-library/src/visualize/image/raster_codecs.hpp"

namespace glyve::raster_detail {

namespace {

// Ancillary chunks (compressed text, profiles) may inflate to at most this.
constexpr png_alloc_size_t kPngChunkMemory = 16u * 1024u * 1024u;

// One object serves as libpng's I/O, error and memory pointer. It has to outlive the read struct,
// whose destruction still calls `png_on_free`.
struct PngReader {
    const uint8_t* data;
    std::size_t size;
    std::size_t at;
    AllocBudget budget;
    char message[256];
};

// Describes the rows as they are after the transformations. `icc` points into memory owned by the
// info struct.
struct PngHeader {
    png_uint_32 width;
    png_uint_32 height;
    std::size_t rowbytes;
    int channels;
    int bit_depth;
    int color_type;
    png_bytep icc;
    png_uint_32 icc_len;
};

void png_read_from_memory(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    // A short read is an error here; `png_error` does not return, so the copy below stays within
    // the data.
    if (n > r->size - r->at) png_error(png, "unexpected end of file");
    std::memcpy(out, r->data + r->at, n);
    r->at += n;
}

// Copies the message into the reader, cut to 255 characters, because it has to survive the jump.
void png_on_error(png_structp png, png_const_charp message) {
    auto* r = static_cast<PngReader*>(png_get_error_ptr(png));
    std::snprintf(r->message, sizeof r->message, "%s", message);
    png_longjmp(png, 1);
}

void png_on_warning(png_structp, png_const_charp) {}

// A refused block comes back as null; the budget's `exceeded` flag later lets `png_failure` tell
// this from damaged data.
png_voidp png_on_malloc(png_structp png, png_alloc_size_t size) {
    auto* r = static_cast<PngReader*>(png_get_mem_ptr(png));
    return budget_alloc(r->budget, size);
}

void png_on_free(png_structp png, png_voidp block) {
    auto* r = static_cast<PngReader*>(png_get_mem_ptr(png));
    budget_free(r->budget, block);
}

int png_stage_header(png_structp png, png_infop info, PngHeader* out) {
    if (setjmp(png_jmpbuf(png))) return 1;
    // Lifts libpng's own limits on width and height, leaving the size decision to `fits_limit` and
    // the allocation budget.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_chunk_malloc_max(png, kPngChunkMemory);
    png_set_read_fn(png, png_get_io_ptr(png), &png_read_from_memory);
    png_read_info(png, info);
    // Palettes become RGB, greys below 8 bits become 8-bit, and tRNS becomes an alpha channel.
    // 16-bit samples keep their depth.
    png_set_expand(png);
    png_set_interlace_handling(png);
    // Has to follow the transformation calls: the row size, channels and depth read below describe
    // the output only after this update.
    png_read_update_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    out->rowbytes = png_get_rowbytes(png, info);
    out->channels = png_get_channels(png, info);
    out->bit_depth = png_get_bit_depth(png, info);
    out->color_type = png_get_color_type(png, info);
    png_charp name = nullptr;
    int compression = 0;
    out->icc = nullptr;
    out->icc_len = 0;
    if (png_get_valid(png, info, PNG_INFO_iCCP))
        png_get_iCCP(png, info, &name, &compression, &out->icc, &out->icc_len);
    return 0;
}

// With interlace handling switched on, `png_read_image` runs all the passes itself, so an
// interlaced file needs `rows` to cover the whole image.
int png_stage_rows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return 1;
    png_read_image(png, rows);
    return 0;
}

// The budget is looked at first, since a refused allocation also reaches libpng's error path and
// leaves a message.
CodecOutcome png_failure(const PngReader& r) {
    if (r.budget.exceeded) return {CodecStatus::TooLarge, {}};
    return {CodecStatus::Failed, r.message};
}

} // namespace

CodecOutcome decode_png(std::span<const uint8_t> data, Decoded& out) {
    PngReader reader{data.data(), data.size(), 0, {}, "unknown error"};
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &reader, &png_on_error, &png_on_warning,
                                               &reader, &png_on_malloc, &png_on_free);
    if (!png) return {CodecStatus::Failed, "out of memory"};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return {CodecStatus::Failed, "out of memory"};
    }
    png_set_read_fn(png, &reader, &png_read_from_memory);
    PngHeader header{};
    if (png_stage_header(png, info, &header) != 0) {
        // Built before the structs are destroyed, from the message held in `reader`.
        const CodecOutcome failed = png_failure(reader);
        png_destroy_read_struct(&png, &info, nullptr);
        return failed;
    }
    // The product of row bytes and height is checked before it sizes a buffer. Three RGBA pixels
    // of 8 bits, for instance, make 12 bytes per row.
    if (!fits_limit(header.rowbytes, header.height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {CodecStatus::TooLarge, {}};
    }
    RasterPixels& pixels = out.pixels;
    pixels.width = header.width;
    pixels.height = header.height;
    pixels.bits = static_cast<uint8_t>(header.bit_depth);
    pixels.alpha = (header.color_type & PNG_COLOR_MASK_ALPHA) != 0;
    pixels.color = (header.color_type & PNG_COLOR_MASK_COLOR) != 0 ? PixelColor::Rgb : PixelColor::Luma;
    // Copied now because destroying the info struct frees the profile.
    if (header.icc && header.icc_len > 0) out.icc.assign(header.icc, header.icc + header.icc_len);
    pixels.data.resize(header.rowbytes * header.height);
    std::vector<png_bytep> rows(header.height);
    // libpng writes through these pointers, so `pixels.data` must not be resized until the rows
    // are read.
    for (std::size_t y = 0; y < header.height; ++y) rows[y] = pixels.data.data() + y * header.rowbytes;
    const int failed = png_stage_rows(png, rows.data());
    const CodecOutcome outcome = failed ? png_failure(reader) : CodecOutcome{};
    png_destroy_read_struct(&png, &info, nullptr);
    return outcome;
}

} // namespace glyve::raster_detail
