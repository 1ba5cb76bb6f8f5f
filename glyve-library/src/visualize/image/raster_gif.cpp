// GIF through giflib: only the first image record is read (an animation of
// thousands of frames must not be decoded whole), drawn at its place on the
// logical screen as RGBA, with the transparent index of its graphic control
// extension.

#include <gif_lib.h>

#include <cstring>

#include "glyve-library/src/visualize/image/raster_codecs.hpp"

namespace glyve::raster_detail {

namespace {

// A cursor over the caller's bytes, which it does not own. `at` stays within `size`, so `size -
// at` cannot wrap around.
struct GifReader {
    const uint8_t* data;
    std::size_t size;
    std::size_t at;
};

// Copies what is left when giflib asks for more than that and returns the shorter count, which
// giflib takes as a read error.
int gif_read_from_memory(GifFileType* gif, GifByteType* out, int n) {
    auto* r = static_cast<GifReader*>(gif->UserData);
    const std::size_t want = n < 0 ? 0 : static_cast<std::size_t>(n);
    const std::size_t take = std::min(want, r->size - r->at);
    std::memcpy(out, r->data + r->at, take);
    r->at += take;
    return static_cast<int>(take);
}

const char* gif_error_text(int code) {
    const char* text = GifErrorString(code);
    return text ? text : "unknown error";
}

// Closes the file on every return path of `decode_gif`. The pointer is null when opening failed.
struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        int ignored = 0;
        if (gif) DGifCloseFile(gif, &ignored);
    }
};

} // namespace

CodecOutcome decode_gif(std::span<const uint8_t> data, Decoded& out) {
    GifReader reader{data.data(), data.size(), 0};
    int error = 0;
    GifCloser file{DGifOpen(&reader, &gif_read_from_memory, &error)};
    GifFileType* gif = file.gif;
    if (!gif) return {CodecStatus::Failed, gif_error_text(error)};

    // Pixel indices are unsigned, so -1 matches none of them and stands for "no transparent
    // index".
    int transparent = -1;
    // Walks the records up to the first image descriptor. Reaching the terminator before that
    // means there is nothing to draw.
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) return {CodecStatus::Failed, gif_error_text(gif->Error)};
        if (type == IMAGE_DESC_RECORD_TYPE) break;
        if (type == TERMINATE_RECORD_TYPE) return {CodecStatus::Failed, "file does not contain any image data"};
        if (type != EXTENSION_RECORD_TYPE) continue;
        int code = 0;
        GifByteType* ext = nullptr;
        if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return {CodecStatus::Failed, gif_error_text(gif->Error)};
        // `ext[0]` is the block's length, the low bit of `ext[1]` says whether an index is
        // transparent, and `ext[4]` is that index: {4, 1, 0, 0, 7} makes 7 transparent. A later
        // control block replaces an earlier one.
        if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) transparent = (ext[1] & 1) ? ext[4] : -1;
        // The remaining sub-blocks have to be consumed before the next record type can be read;
        // giflib sets `ext` to null at the end.
        while (ext) {
            if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return {CodecStatus::Failed, gif_error_text(gif->Error)};
        }
    }
    if (DGifGetImageDesc(gif) == GIF_ERROR) return {CodecStatus::Failed, gif_error_text(gif->Error)};

    const GifImageDesc& frame = gif->Image;
    // The frame's own palette takes precedence over the screen's.
    const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colors || !colors->Colors) return {CodecStatus::Failed, "no color map"};
    if (frame.Width <= 0 || frame.Height <= 0) return {CodecStatus::Failed, "file does not contain any image data"};
    const uint32_t frame_w = static_cast<uint32_t>(frame.Width);
    const uint32_t frame_h = static_cast<uint32_t>(frame.Height);
    const uint32_t width = gif->SWidth > 0 ? static_cast<uint32_t>(gif->SWidth) : frame_w;
    const uint32_t height = gif->SHeight > 0 ? static_cast<uint32_t>(gif->SHeight) : frame_h;
    // Both sizes are checked because a frame may be larger than the screen it is drawn on.
    if (!fits_limit(width, height, 4) || !fits_limit(frame_w, frame_h)) return {CodecStatus::TooLarge, {}};

    RasterPixels& pixels = out.pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.color = PixelColor::Rgb;
    pixels.alpha = true;
    pixels.bits = 8;
    // Zero bytes are transparent black, which is what remains wherever the frame does not draw.
    pixels.data.assign(std::size_t{width} * height * 4, 0);
    std::vector<GifPixelType> line(frame_w);

    // Interlaced rows come in four passes.
    static constexpr int kStart[] = {0, 4, 2, 1};
    // For 10 rows the passes visit 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
    static constexpr int kStep[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int first = frame.Interlace ? kStart[pass] : 0;
        const int step = frame.Interlace ? kStep[pass] : 1;
        for (int y = first; y < frame.Height; y += step) {
            // A row outside the screen is still read, because the compressed stream has to be
            // consumed in order.
            if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
                return {CodecStatus::Failed, gif_error_text(gif->Error)};
            const int64_t cy = int64_t{frame.Top} + y;
            if (cy < 0 || cy >= height) continue;
            for (uint32_t x = 0; x < frame_w; ++x) {
                const int64_t cx = int64_t{frame.Left} + x;
                // Pixels beyond the screen's edge, transparent ones and indices past the palette
                // leave the background as it is.
                if (cx < 0 || cx >= width || line[x] == transparent || line[x] >= colors->ColorCount) continue;
                const GifColorType& c = colors->Colors[line[x]];
                uint8_t* p = pixels.data.data() + (static_cast<std::size_t>(cy) * width + static_cast<std::size_t>(cx)) * 4;
                p[0] = c.Red;
                p[1] = c.Green;
                p[2] = c.Blue;
                p[3] = 255;
            }
        }
    }
    return {};
}

} // namespace glyve::raster_detail
