#pragma once
// The face every loaded image record shows to frames and the writer.

#include <cstdint>
#include <optional>

#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

// The loaded record of one image kind (a raster image, an SVG image, a PDF
// page): the image loaders define the three, frames and the writer read
// them through this face and reach the concrete record by its kind.
enum class ImageKind : uint8_t { Raster, Svg, Pdf };

class ImageKindData : public Counted {
public:
    virtual ~ImageKindData() = default;
    virtual ImageKind kind() const noexcept = 0;
    virtual double width() const noexcept = 0;
    virtual double height() const noexcept = 0;
    // Dots per inch; none where the image carries no density.
    virtual std::optional<double> dpi() const noexcept = 0;
    // The record's own hash, by its inputs.
    virtual Hash128 hash128() const = 0;
};

} // namespace glyve
