#pragma once
// Images as document-independent shared handles.
//
// An `ImageHandle` is made once per image and may be drawn by any number of
// documents: a JPEG passed through undecoded, or a `RasterSource` whose 8-bit
// channels are requested on the first finish that needs them, on a pool
// thread, exactly once per handle (however often and in however many
// documents it is drawn). The handle keeps the compressed channels, so a
// re-export pays nothing; a `pretty` export, which writes channels as hex,
// asks the source once more and keeps those bytes as well.
//
// A JPEG's size and components come from its SOF marker; a header the writer
// cannot read is the image error "failed to process image ({})" of the first
// document that draws it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve::pdfw {

enum class RasterColor : uint8_t { Gray, Rgb };

struct IccProfile {
    std::string data;
    uint8_t components = 3;  // 1 or 3
};

// 8-bit channels of a decoded image, rows from the top, pixels from the left.
// The writer calls `color_channel` and `alpha_channel` from a pool thread.
class RasterSource : public Counted {
public:
    virtual ~RasterSource() = default;
    virtual uint32_t width() const = 0;
    virtual uint32_t height() const = 0;
    virtual RasterColor color() const = 0;
    // width × height × (1 or 3) bytes.
    virtual std::span<const uint8_t> color_channel() = 0;
    // width × height bytes, or none when the image is opaque.
    virtual std::optional<std::span<const uint8_t>> alpha_channel() = 0;
    virtual std::optional<IccProfile> icc() const = 0;
    // Identifies the pixels, so that two handles of one image share an object.
    virtual Hash128 hash() const = 0;
};

// What the writer embeds for one image, prepared once per handle and form.
struct PreparedImage {
    std::optional<std::string> error;
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t components = 3;
    bool jpeg = false;
    bool adobe_inverted = false;  // CMYK JPEG with the Adobe marker
    std::string color;            // deflated, or raw when prepared for pretty output
    std::optional<std::string> alpha;
    std::optional<std::string> icc;
    uint8_t icc_components = 3;
};

class ImageData final : public Counted {
public:
    static Rc<ImageData> jpeg(std::string bytes, std::optional<IccProfile> icc, bool interpolate);
    static Rc<ImageData> raster(Rc<RasterSource> source, bool interpolate);

    bool interpolate() const { return interpolate_; }
    Hash128 hash() const { return hash_; }
    // Thread-safe; the first call for each form does the work.
    const PreparedImage& prepared(bool pretty);

private:
    ImageData() = default;
    PreparedImage prepare(bool pretty);

    std::string jpeg_;
    std::optional<IccProfile> jpeg_icc_;
    Rc<RasterSource> source_;
    bool interpolate_ = false;
    Hash128 hash_;
    std::once_flag once_[2];
    PreparedImage prepared_[2];
};

using ImageHandle = Rc<ImageData>;

// The header fields of a JPEG, or why they cannot be read.
struct JpegInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t components = 0;
    bool adobe = false;
};
std::optional<JpegInfo> read_jpeg_info(std::string_view data, std::string& why);

} // namespace glyve::pdfw
