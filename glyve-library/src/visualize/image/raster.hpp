#pragma once
// Raster images: files in the four exchange formats and raw pixel buffers,
// decoded once per distinct (data, format, profile) and shared.
//
// The format decides the codec; the bytes are never sniffed again here.
// Every codec reports its header first, and the decoded size is checked
// against 512 MiB before any pixel buffer exists ("file is too large"); the
// codecs allocate through this module's callbacks, which also refuse to go
// past that budget. Other failures are "failed to decode image ({})" with
// the codec's own words. After decoding, the EXIF orientation is applied to
// the pixels and the density is found (EXIF, then JFIF, then PNG pHYs).
//
// Pixels keep the layout the codec gives, recorded beside them, so that the
// PDF writer can embed them without guessing: PNG palette and low-bit grey
// expanded to 8 bits, `tRNS` as alpha, 16-bit channels kept (big-endian);
// JPEG grey, RGB or CMYK (Adobe files inverted, as flagged); GIF the RGBA of
// the first frame on its logical screen; WebP RGBA or RGB (an animation's
// first frame).

#include <cstdint>
#include <optional>
#include <vector>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/bytes.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/visualize/image/image_elem.hpp"
#include "glyve-library/src/foundations/image_kind.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

enum class PixelColor : uint8_t { Luma, Rgb, Cmyk };

// The decoded image: rows from the top, pixels from the left, the channels
// of a pixel in colour order with alpha last.
struct RasterPixels {
    uint32_t width = 0;
    uint32_t height = 0;
    PixelColor color = PixelColor::Rgb;
    bool alpha = false;
    uint8_t bits = 8;              // per channel: 8, or 16 (big-endian)
    bool cmyk_inverted = false;    // Adobe CMYK JPEG: 255 is no ink
    std::vector<uint8_t> data;

    uint32_t channels() const noexcept {
        return (color == PixelColor::Luma ? 1u : color == PixelColor::Rgb ? 3u : 4u) + (alpha ? 1u : 0u);
    }
    std::size_t bytes_per_pixel() const noexcept { return channels() * (bits / 8u); }
};

// An immutable record shared by every use of one decoded image.
class RasterImageData final : public ImageKindData {
public:
    RasterImageData(Bytes data, RasterFormat format, RasterPixels pixels, std::optional<Bytes> icc,
                    std::optional<double> dpi, std::optional<uint32_t> orientation)
        : data_(std::move(data)), format_(format), pixels_(std::move(pixels)), icc_(std::move(icc)), dpi_(dpi),
          orientation_(orientation) {}

    const Bytes& data() const noexcept { return data_; }
    const RasterFormat& format() const noexcept { return format_; }
    const RasterPixels& pixels() const noexcept { return pixels_; }
    uint32_t pixel_width() const noexcept { return pixels_.width; }
    uint32_t pixel_height() const noexcept { return pixels_.height; }
    ImageKind kind() const noexcept override { return ImageKind::Raster; }
    double width() const noexcept override { return pixels_.width; }
    double height() const noexcept override { return pixels_.height; }
    const std::optional<Bytes>& icc() const noexcept { return icc_; }
    // Dots per inch, always > 0 when present.
    std::optional<double> dpi() const noexcept override { return dpi_; }
    // The EXIF orientation as read; the pixels are already turned by it.
    std::optional<uint32_t> orientation() const noexcept { return orientation_; }
    // By the inputs, not the pixels: the data's hash, the format, the
    // profile (whether present, then its hash). Computed once.
    Hash128 hash128() const override;

private:
    Bytes data_;
    RasterFormat format_;
    RasterPixels pixels_;
    std::optional<Bytes> icc_;
    std::optional<double> dpi_;
    std::optional<uint32_t> orientation_;
    HashSlot128 hash_;
};

using RasterImage = Rc<const RasterImageData>;

inline constexpr std::size_t kRasterDecodeLimit = 512u * 1024u * 1024u;

// Memoised on the data (by its content hash), the format and the profile;
// reads nothing from the host. A failure is the message alone.
Result<RasterImage, Str> decode_raster_image(const Bytes& data, const RasterFormat& format,
                                              const std::optional<Bytes>& icc);

// The raster path of image loading: the profile from `icc` (auto: none, so
// the file's own is used), then the decoding; a failure is an error at
// `span` without hints.
SourceResult<RasterImage> raster_load_image(const Content& elem, Span span, const StyleChain& styles,
                                            const RasterFormat& format);

// The largest single block the codecs asked of this module's allocation
// callbacks since the last reset, in bytes.
std::size_t raster_codec_peak_allocation_for_testing(bool reset);

} // namespace glyve
