// JPEG through libjpeg-turbo. Like libpng it reports errors by `longjmp`:
// each call into it sits in a stage function whose frame holds only C
// data. Only the APP1 (EXIF) and APP2 (ICC) markers are kept in memory.

#include <cstdio>
#include <csetjmp>
#include <cstdlib>

#include <jpeglib.h>
#include <jerror.h>

#include "glyve-library/src/visualize/image/raster_codecs.hpp"

namespace glyve::raster_detail {

namespace {

// `mgr` has to stay the first member: libjpeg hands back a pointer to it, and `jpeg_on_error`
// casts that to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool too_large;
};

// Carries the header's facts out of the stage function as plain data. `icc` is allocated by the
// library with `malloc` and belongs to the caller.
struct JpegHeader {
    JDIMENSION width;
    JDIMENSION height;
    int components;
    J_COLOR_SPACE space;
    bool adobe;
    JOCTET* icc;
    unsigned int icc_len;
};

// libjpeg requires that this handler does not return. The message is formatted first, while the
// error's parameters are still in place, and then control jumps to the `setjmp` of the running
// stage.
[[noreturn]] void jpeg_on_error(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    // These codes mean that an allocation failed or that the memory limit would call for a
    // temporary file; `jpeg_failure` turns both into `TooLarge`.
    e->too_large = cinfo->err->msg_code == JERR_OUT_OF_MEMORY || cinfo->err->msg_code == JERR_NO_BACKING_STORE;
    std::longjmp(e->jump, 1);
}

// Warnings are dropped, except a file that ends early: that one is cut
// data, not a blemish, and fails the decoding.
void jpeg_on_message(j_common_ptr cinfo, int level) {
    // Negative levels are warnings. At the end of its input the memory source warns and then
    // supplies an end marker of its own, so without this jump a cut file would decode as if
    // complete.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) jpeg_on_error(cinfo);
}

int jpeg_stage_header(jpeg_decompress_struct* cinfo, JpegError* error, const uint8_t* data, std::size_t size,
                      JpegHeader* out) {
    // Has to come before the first library call that can fail; a later error in this function
    // resumes here and returns 1.
    if (setjmp(error->jump)) return 1;
    jpeg_create_decompress(cinfo);
    cinfo->mem->max_memory_to_use = static_cast<long>(kRasterDecodeLimit);
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    // Markers are kept only if this is requested before the header is read.
    jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(cinfo, TRUE);
    // libjpeg converts YCCK to CMYK but not to RGB, so four-channel files stay CMYK. The results
    // have 1, 3 or 4 components.
    switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE: cinfo->out_color_space = JCS_GRAYSCALE; break;
    case JCS_CMYK:
    case JCS_YCCK: cinfo->out_color_space = JCS_CMYK; break;
    default: cinfo->out_color_space = JCS_RGB; break;
    }
    // Fills in the output size without starting the decompression, so `decode_jpeg` can check it
    // before allocating pixels.
    jpeg_calc_output_dimensions(cinfo);
    out->width = cinfo->output_width;
    out->height = cinfo->output_height;
    out->components = cinfo->output_components;
    out->space = cinfo->out_color_space;
    out->adobe = cinfo->saw_Adobe_marker != 0;
    out->icc = nullptr;
    out->icc_len = 0;
    // Returns false when there is no profile or its APP2 pieces do not add up; the image then
    // decodes without one.
    if (!jpeg_read_icc_profile(cinfo, &out->icc, &out->icc_len)) {
        out->icc = nullptr;
        out->icc_len = 0;
    }
    return 0;
}

int jpeg_stage_rows(jpeg_decompress_struct* cinfo, JpegError* error, uint8_t* pixels, std::size_t stride) {
    if (setjmp(error->jump)) return 1;
    jpeg_start_decompress(cinfo);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = pixels + std::size_t{cinfo->output_scanline} * stride;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    return 0;
}

CodecOutcome jpeg_failure(const JpegError& error) {
    if (error.too_large) return {CodecStatus::TooLarge, {}};
    return {CodecStatus::Failed, error.message};
}

} // namespace

CodecOutcome decode_jpeg(std::span<const uint8_t> data, Decoded& out) {
    jpeg_decompress_struct cinfo{};
    JpegError error{};
    cinfo.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = &jpeg_on_error;
    error.mgr.emit_message = &jpeg_on_message;
    JpegHeader header{};
    if (jpeg_stage_header(&cinfo, &error, data.data(), data.size(), &header) != 0) {
        // Works after an early failure too, because `cinfo` started out zeroed.
        jpeg_destroy_decompress(&cinfo);
        return jpeg_failure(error);
    }
    if (header.icc) {
        out.icc.assign(header.icc, header.icc + header.icc_len);
        std::free(header.icc);
    }
    if (!fits_limit(header.width, header.height, static_cast<uint64_t>(header.components))) {
        jpeg_destroy_decompress(&cinfo);
        return {CodecStatus::TooLarge, {}};
    }
    RasterPixels& pixels = out.pixels;
    pixels.width = header.width;
    pixels.height = header.height;
    pixels.bits = 8;
    pixels.alpha = false;
    pixels.color = header.space == JCS_GRAYSCALE ? PixelColor::Luma
                   : header.space == JCS_CMYK   ? PixelColor::Cmyk
                                                : PixelColor::Rgb;
    // Adobe's CMYK files store the inks inverted, so the marker is passed on as a flag and the
    // samples stay as decoded.
    pixels.cmyk_inverted = pixels.color == PixelColor::Cmyk && header.adobe;
    const std::size_t stride = std::size_t{header.width} * static_cast<std::size_t>(header.components);
    pixels.data.resize(stride * header.height);
    const int failed = jpeg_stage_rows(&cinfo, &error, pixels.data.data(), stride);
    jpeg_destroy_decompress(&cinfo);
    return failed ? jpeg_failure(error) : CodecOutcome{};
}

} // namespace glyve::raster_detail
