// WebP through libwebp: a still image decodes straight into our buffer as
// RGBA or RGB; an animation's first frame comes from the demux API. The
// profile is the container's ICCP chunk.

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>

#include "glyve-library/src/visualize/image/raster_codecs.hpp"

namespace glyve::raster_detail {

namespace {

const char* webp_status_text(VP8StatusCode status) {
    switch (status) {
    case VP8_STATUS_OK: return "ok";
    case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
    case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "bitstream error";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
    case VP8_STATUS_SUSPENDED: return "suspended";
    case VP8_STATUS_USER_ABORT: return "user abort";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "not enough data";
    }
    // Reached only for a status value outside the cases above; the switch has no default.
    return "unknown error";
}

// A profile is optional: if the container cannot be parsed or has no ICCP chunk, out stays as it
// was and nothing is reported.
void webp_read_icc(const WebPData& whole, std::vector<uint8_t>& out) {
    WebPDemuxer* demux = WebPDemux(&whole);
    if (!demux) return;
    WebPChunkIterator chunk;
    // Chunk numbers start at 1 in the demux API. The iterator is released only when the lookup
    // succeeded, and the bytes are copied out before it and the demuxer go.
    if (WebPDemuxGetChunk(demux, "ICCP", 1, &chunk)) {
        out.assign(chunk.chunk.bytes, chunk.chunk.bytes + chunk.chunk.size);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    WebPDemuxDelete(demux);
}

// Expects pixels.data to be sized already for four bytes per pixel, because that size decides how
// much of the frame is copied.
CodecOutcome webp_first_frame(const WebPData& whole, RasterPixels& pixels) {
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return {CodecStatus::Failed, "invalid parameter"};
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&whole, &options);
    if (!decoder) return {CodecStatus::Failed, "failed to parse animation"};
    uint8_t* frame = nullptr;
    int timestamp = 0;
    CodecOutcome outcome;
    if (!WebPAnimDecoderGetNext(decoder, &frame, &timestamp) || !frame) {
        outcome = {CodecStatus::Failed, "failed to decode animation frame"};
    } else {
        // The frame buffer belongs to the decoder, so it has to be copied before the decoder is
        // deleted. Both branches run on to that one delete.
        pixels.data.assign(frame, frame + pixels.data.size());
    }
    WebPAnimDecoderDelete(decoder);
    return outcome;
}

} // namespace

CodecOutcome decode_webp(std::span<const uint8_t> data, Decoded& out) {
    WebPBitstreamFeatures features;
    const VP8StatusCode probed = WebPGetFeatures(data.data(), data.size(), &features);
    if (probed != VP8_STATUS_OK) return {CodecStatus::Failed, webp_status_text(probed)};
    if (features.width <= 0 || features.height <= 0) return {CodecStatus::Failed, "invalid image size"};
    // An animation gets four channels even without alpha, because its frame is delivered as RGBA.
    const bool rgba = features.has_alpha || features.has_animation;
    const uint64_t channels = rgba ? 4 : 3;
    // Checked before the resize below, so an oversized header is turned away before its pixel
    // buffer is allocated.
    if (!fits_limit(static_cast<uint64_t>(features.width), static_cast<uint64_t>(features.height), channels))
        return {CodecStatus::TooLarge, {}};

    RasterPixels& pixels = out.pixels;
    pixels.width = static_cast<uint32_t>(features.width);
    pixels.height = static_cast<uint32_t>(features.height);
    pixels.color = PixelColor::Rgb;
    pixels.alpha = rgba;
    pixels.bits = 8;
    // A 100 by 50 image without alpha takes 3 channels: 15000 bytes here and a stride of 300
    // below.
    pixels.data.resize(std::size_t{pixels.width} * pixels.height * channels);

    const WebPData whole{data.data(), data.size()};
    if (features.has_animation) {
        CodecOutcome frame = webp_first_frame(whole, pixels);
        if (frame.status != CodecStatus::Ok) return frame;
    } else {
        WebPDecoderConfig config;
        if (!WebPInitDecoderConfig(&config)) return {CodecStatus::Failed, "invalid parameter"};
        config.output.colorspace = rgba ? MODE_RGBA : MODE_RGB;
        // The decoder writes into pixels.data and does not own it, so the vector must not be
        // resized until decoding ends, and WebPFreeDecBuffer leaves it alone.
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = pixels.data.data();
        config.output.u.RGBA.stride = static_cast<int>(pixels.width * channels);
        config.output.u.RGBA.size = pixels.data.size();
        const VP8StatusCode status = WebPDecode(data.data(), data.size(), &config);
        // Runs before the status is looked at, so a failed decode is cleaned up too.
        WebPFreeDecBuffer(&config.output);
        if (status != VP8_STATUS_OK) return {CodecStatus::Failed, webp_status_text(status)};
    }
    webp_read_icc(whole, out.icc);
    return {};
}

} // namespace glyve::raster_detail
