#pragma once
// Inside the raster decoder: one function per codec, each in its own .cpp
// with the codec's header, plus the metadata readers. A codec function never
// lets a C++ object with a destructor live in a frame that libpng or libjpeg
// may `longjmp` over; it returns a status and the codec's message.

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "glyve-library/src/visualize/image/raster.hpp"

namespace glyve::raster_detail {

enum class CodecStatus : uint8_t { Ok, TooLarge, Failed };

struct Decoded {
    RasterPixels pixels;
    std::vector<uint8_t> icc; // the embedded profile, empty when none
};

struct CodecOutcome {
    CodecStatus status = CodecStatus::Ok;
    std::string message; // the codec's words, for `Failed`
};

CodecOutcome decode_png(std::span<const uint8_t> data, Decoded& out);
CodecOutcome decode_jpeg(std::span<const uint8_t> data, Decoded& out);
CodecOutcome decode_gif(std::span<const uint8_t> data, Decoded& out);
CodecOutcome decode_webp(std::span<const uint8_t> data, Decoded& out);

// Whether `count` items of `size` bytes stay within the decode limit.
bool fits_limit(uint64_t a, uint64_t b, uint64_t c = 1, uint64_t d = 1) noexcept;

// The allocation callbacks' budget for one decoding; the blocks carry their
// size in a header, so frees return it.
struct AllocBudget {
    std::size_t used = 0;
    bool exceeded = false;
};
void* budget_alloc(AllocBudget& budget, std::size_t size) noexcept;
void budget_free(AllocBudget& budget, void* block) noexcept;

// The EXIF block of the file's container, starting with "Exif\0\0" (a raw
// TIFF block gets the header), or empty.
std::vector<uint8_t> exif_block(std::span<const uint8_t> data, ExchangeFormat format);
struct ExifFacts {
    std::optional<uint32_t> orientation;
    std::optional<double> density;
};
ExifFacts exif_read(std::span<const uint8_t> block);

std::optional<double> jfif_density(std::span<const uint8_t> data);
std::optional<double> png_phys_density(std::span<const uint8_t> data);

// Turns the pixels by an EXIF orientation (2 to 8; others change nothing).
void apply_orientation(RasterPixels& pixels, uint32_t orientation);

} // namespace glyve::raster_detail
