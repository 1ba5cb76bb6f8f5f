#pragma once
// Image items of frames drawn on the writer's surface: JPEG data passed
// through, other rasters as 8-bit channels filled on first request, SVG
// trees as vector content, PDF pages imported as form XObjects.
//
// Raster and PDF conversions are memoised process-wide (the memo layer's
// bounded caches), and writer images are document-independent, so an image
// drawn many times, or by many exports, is converted and compressed once.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/visualize/image/pdf.hpp"
#include "glyve-library/src/visualize/image/raster.hpp"
#include "glyve-pdf/src/convert.hpp"
#include "glyve-pdf/src/frame.hpp"
#include "glyve-pdf/src/writer/image.hpp"

namespace glyve {

// A decoded non-JPEG raster as the writer reads it: 8-bit gray or RGB and
// an optional alpha channel, each computed once, on whichever thread asks
// first.
class CustomRasterImage final : public pdfw::RasterSource {
public:
    explicit CustomRasterImage(RasterImage image) : image_(std::move(image)) {}

    uint32_t width() const override { return image_->pixel_width(); }
    uint32_t height() const override { return image_->pixel_height(); }
    pdfw::RasterColor color() const override;
    std::span<const uint8_t> color_channel() override;
    std::optional<std::span<const uint8_t>> alpha_channel() override;
    // Only for pixels that are 8-bit already: deeper ones are converted.
    std::optional<pdfw::IccProfile> icc() const override;
    Hash128 hash() const override { return image_->hash128(); }

    // How many channels this image computed (each at most once), and all
    // images of the process together.
    int fills() const { return fills_.load(); }
    static int total_fills();

private:
    RasterImage image_;
    std::once_flag color_once_;
    std::once_flag alpha_once_;
    std::vector<uint8_t> color_;
    std::vector<uint8_t> alpha_;
    std::atomic<int> fills_{0};
};

// The transform that shows a JPEG's stored pixels upright in a box of
// `size` (points, y down), and the size to draw the stored image at: EXIF
// orientations 2 to 8 mirror and turn, 5 to 8 with width and height swapped;
// 1 and none are the identity.
struct Orientation {
    pdfw::Transform transform;
    float width = 0;
    float height = 0;
};
Orientation exif_orientation(std::optional<uint32_t> value, float width, float height);

// The writer image of a raster, or the writer's reason for refusing it.
Result<pdfw::ImageHandle, Str> convert_raster(const RasterImage& image, bool interpolate);

// A parsed PDF document as the export imports its pages; per page, the
// objects that the page's content and resources reach, ready to be
// renumbered into any writer document.
class PdfImport;
using PdfImportHandle = Rc<PdfImport>;
PdfImportHandle convert_pdf_document(const PdfDocument& document);

// The export's host for SVG drawing (fonts and rasters of the export's
// writer document), made on first use; colour glyphs are drawn through it
// too.
SvgDrawHost& export_svg_host(ExportContext& ctx);

// Draws one image item into the box (0, 0)–`size` of the current space.
// The only error is "failed to process image ({})" at `span`.
SourceResult<void> convert_image(ExportContext& ctx, const WalkState& walk, const Image& image, Size size,
                                 pdfw::Surface& surface, Span span);

// The bounding box of tagged PDF/UA output: extends the innermost open box
// by the drawing's corners (page coordinates) under the walk's transform.
void extend_image_bbox(ExportContext& ctx, const WalkState& walk, Size size);

} // namespace glyve
