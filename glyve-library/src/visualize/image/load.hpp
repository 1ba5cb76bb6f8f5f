#pragma once
// Image loading: an image element into a shared `Image`. The format is the
// element's when it names one; otherwise the bytes decide (their
// signatures), and only when they tell nothing does the extension of the
// file read: images are often misnamed, and a PNG saved as `.jpg` still
// loads. The kind's loader then decodes through its memoised step, and the
// `Image` over the kind record, the alternative text and the scaling is
// memoised too, so every frame placing the same image holds one handle.
// A failure is exactly one error; warnings go into the engine's sink.

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/styles.hpp"

namespace glyve {

struct Engine;
class RasterImageData;
class SvgImageData;
class PdfImageData;

SourceResult<Rc<Image>> load_image(const Content& elem, Span span, Engine& engine, const StyleChain& styles);

// The same kind record (by its hash), text and scaling give the same handle.
Rc<Image> image_new(Rc<const ImageKindData> kind, std::optional<Str> alt, ImageScaling scaling);

// The concrete record behind an image, or null for another kind.
const RasterImageData* image_raster(const Image& image) noexcept;
const SvgImageData* image_svg(const Image& image) noexcept;
const PdfImageData* image_pdf(const Image& image) noexcept;

} // namespace glyve
