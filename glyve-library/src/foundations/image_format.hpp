#pragma once
// The formats of image data: raster (an exchange format, or raw pixels with
// an encoding and a size) or vector; and how viewers should scale an image.
// The image element casts them from markup, the loaders decode by them and
// frames carry them with their images.

#include <cstdint>
#include <variant>

namespace glyve {

enum class ExchangeFormat : uint8_t { Png, Jpg, Gif, Webp };
enum class VectorFormat : uint8_t { Svg, Pdf };
enum class PixelEncoding : uint8_t { Rgb8, Rgba8, Luma8, Lumaa8 };

// Raw pixels: row-major, left to right, top to bottom.
struct PixelFormat {
    PixelEncoding encoding = PixelEncoding::Rgba8;
    uint32_t width = 0;
    uint32_t height = 0;
    friend bool operator==(const PixelFormat&, const PixelFormat&) = default;
};

using RasterFormat = std::variant<ExchangeFormat, PixelFormat>;
using ImageFormat = std::variant<RasterFormat, VectorFormat>;

// Auto leaves the choice to the viewer.
enum class ImageScaling : uint8_t { Auto, Smooth, Pixelated };

} // namespace glyve
