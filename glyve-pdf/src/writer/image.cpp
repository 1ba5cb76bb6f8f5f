/*
 * Turns a JPEG or a raster source into the channel bytes and header facts the writer embeds. The
 * two factories hash their input and store it; no parsing or compression happens until prepared()
 * runs prepare() for the form asked for. A JPEG goes through read_jpeg_info and keeps its own
 * bytes, while a raster is size-checked and packed channel by channel. Failures travel as text in
 * PreparedImage::error, so a caller has to look there before using the other fields.
 */
#include "glyve-pdf/src/writer/image.hpp"

#include "glyve-pdf/src/writer/deflate.hpp"

namespace glyve::pdfw {

Rc<ImageData> ImageData::jpeg(std::string bytes, std::optional<IccProfile> icc, bool interpolate) {
    auto data = Rc<ImageData>::adopt(new ImageData());
    Sip13Hasher128 h;
    // The leading 0 here and 1 in raster() keep the two kinds of image apart in the hash, even if
    // the rest of their input agreed.
    h.write_u64(0);
    h.write_str(bytes);
    h.write_bool(icc.has_value());
    if (icc) h.write_str(icc->data);
    h.write_bool(interpolate);
    // The hash must be finished before the moves below empty the inputs it reads.
    data->hash_ = h.finish128();
    data->jpeg_ = std::move(bytes);
    data->jpeg_icc_ = std::move(icc);
    data->interpolate_ = interpolate;
    return data;
}

Rc<ImageData> ImageData::raster(Rc<RasterSource> source, bool interpolate) {
    auto data = Rc<ImageData>::adopt(new ImageData());
    Sip13Hasher128 h;
    h.write_u64(1);
    // The source stands in the hash by its own identity, so no pixels are requested here. It must
    // not be null, since it is dereferenced at once.
    h.write_hash128(source->hash());
    h.write_bool(interpolate);
    data->hash_ = h.finish128();
    data->source_ = std::move(source);
    data->interpolate_ = interpolate;
    return data;
}

const PreparedImage& ImageData::prepared(bool pretty) {
    const int k = pretty ? 1 : 0;
    // Each form has its own once_flag and slot, so preparing one never waits for the other. If
    // prepare() throws, the flag stays unset and the next call tries again. The returned reference
    // lives as long as this object.
    std::call_once(once_[k], [&] { prepared_[k] = prepare(pretty); });
    return prepared_[k];
}

PreparedImage ImageData::prepare(bool pretty) {
    PreparedImage out;
    auto pack = [&](std::span<const uint8_t> bytes) {
        std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return pretty ? std::string(view) : zlib_compress(view);
    };
    // A missing source marks an image made by jpeg().
    if (!source_) {
        std::string why;
        auto info = read_jpeg_info(jpeg_, why);
        if (!info) {
            out.error = why;
            return out;
        }
        out.jpeg = true;
        out.width = info->width;
        out.height = info->height;
        out.components = info->components;
        out.adobe_inverted = info->adobe && info->components == 4;
        // The JPEG data is already compressed, so it is copied in both forms without pack().
        out.color = jpeg_;
        // A profile whose component count differs from the frame's is left out without an error; a
        // 3-component profile on a 4-component JPEG is dropped.
        if (jpeg_icc_ && (jpeg_icc_->components == info->components)) {
            out.icc = pack({reinterpret_cast<const uint8_t*>(jpeg_icc_->data.data()), jpeg_icc_->data.size()});
            out.icc_components = jpeg_icc_->components;
        }
        return out;
    }
    RasterSource& src = *source_;
    out.width = src.width();
    out.height = src.height();
    out.components = src.color() == RasterColor::Gray ? 1 : 3;
    // Widening before the multiplication matters: 70000 × 70000 is 4.9 billion, which does not fit
    // in 32 bits.
    const std::size_t pixels = std::size_t{out.width} * out.height;
    if (out.width == 0 || out.height == 0) {
        out.error = "image has no pixels";
        return out;
    }
    auto color = src.color_channel();
    if (color.size() != pixels * out.components) {
        out.error = "colour channel of the wrong size";
        return out;
    }
    out.color = pack(color);
    if (auto alpha = src.alpha_channel()) {
        if (alpha->size() != pixels) {
            out.error = "alpha channel of the wrong size";
            return out;
        }
        out.alpha = pack(*alpha);
    }
    if (auto icc = src.icc(); icc && icc->components == out.components) {
        out.icc = pack({reinterpret_cast<const uint8_t*>(icc->data.data()), icc->data.size()});
        out.icc_components = icc->components;
    }
    return out;
}

std::optional<JpegInfo> read_jpeg_info(std::string_view d, std::string& why) {
    auto byte = [&](std::size_t i) { return static_cast<uint8_t>(d[i]); };
    if (d.size() < 4 || byte(0) != 0xff || byte(1) != 0xd8) {
        why = "not a JPEG file";
        return std::nullopt;
    }
    JpegInfo info;
    bool have_size = false;
    std::size_t i = 2;
    // Four bytes are needed at i: the 0xff, the marker and the two length bytes.
    while (i + 4 <= d.size()) {
        if (byte(i) != 0xff) {
            why = "malformed JPEG marker";
            return std::nullopt;
        }
        const uint8_t marker = byte(i + 1);
        // Extra 0xff bytes may pad a marker, so step one byte and look again.
        if (marker == 0xff) {
            ++i;
            continue;
        }
        if (marker == 0xd9 || marker == 0xda) break;  // end of image, start of scan
        // The length is big-endian and counts its own two bytes but not the marker, hence the step
        // of 2 + len at the end of the loop.
        const std::size_t len = (std::size_t{byte(i + 2)} << 8) | byte(i + 3);
        if (len < 2 || i + 2 + len > d.size()) {
            why = "truncated JPEG segment";
            return std::nullopt;
        }
        const std::size_t body = i + 4;
        // C4, C8 and CC lie in the frame range but are not frame headers.
        const bool sof = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (sof) {
            // Two length bytes plus six of header make 8, which keeps body + 5 inside the segment.
            if (len < 8) {
                why = "truncated JPEG frame header";
                return std::nullopt;
            }
            info.height = (uint32_t{byte(body + 1)} << 8) | byte(body + 2);
            info.width = (uint32_t{byte(body + 3)} << 8) | byte(body + 4);
            info.components = byte(body + 5);
            // The walk goes on after the frame, because the Adobe segment may follow it.
            have_size = true;
        } else if (marker == 0xee && len >= 7 && d.substr(body, 5) == "Adobe") {
            info.adobe = true;
        }
        i += 2 + len;
    }
    if (!have_size) {
        why = "JPEG without a frame header";
        return std::nullopt;
    }
    if (info.width == 0 || info.height == 0 ||
        (info.components != 1 && info.components != 3 && info.components != 4)) {
        why = "unsupported JPEG frame";
        return std::nullopt;
    }
    return info;
}

} // namespace glyve::pdfw
