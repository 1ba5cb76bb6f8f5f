/*
 * Picks a format for an image element, hands the element to the raster, SVG or PDF loader, and
 * wraps the record that comes back in a memoised `Image`. A failed loader ends `load_image` before
 * the alternative text and the scaling are read. The accessors at the end go the other way, from
 * an `Image` back to its concrete record.
 */
#include "glyve-library/src/visualize/image/load.hpp"

#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/visualize/image/format.hpp"
#include "glyve-library/src/visualize/image/image_elem.hpp"
#include "glyve-library/src/visualize/image/pdf.hpp"
#include "glyve-library/src/visualize/image/raster.hpp"
#include "glyve-library/src/visualize/image/svg.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

namespace {

std::optional<ImageFormat> image_determine_format(const Content& elem, const StyleChain& styles) {
    const ImageFormatSetting setting = image_get_format(elem, styles);
    if (setting.is_custom()) return setting.get();
    const LoadedSource& loaded = content_fields<ImageElem>(elem).source.derived;
    if (std::optional<ImageFormat> detected = image_format_detect(loaded.data.data())) return detected;
    if (loaded.file) return image_format_from_extension(file_id_vpath(*loaded.file));
    return std::nullopt;
}

// Widens a loader's result to the common base type: a success becomes a handle to that same
// record, and an error moves through unchanged.
template <class T>
SourceResult<Rc<const ImageKindData>> image_kind_of(SourceResult<Rc<const T>> r) {
    if (!r) return err(std::move(r).error());
    return Rc<const ImageKindData>(std::move(r).value());
}

} // namespace

Rc<Image> image_new(Rc<const ImageKindData> kind, std::optional<Str> alt, ImageScaling scaling) {
    static auto* cache = new memo::Cache<Rc<Image>>("image_new");
    Sip13Hasher128 key;
    key.write_u8(static_cast<uint8_t>(kind->kind()));
    // The kind byte keeps records of different kinds apart even if their content hashes agree.
    key.write_hash128(kind->hash128());
    // The presence byte makes a missing text and an empty one different keys.
    key.write_u8(alt ? 1 : 0);
    if (alt) key.write_str(alt->view());
    key.write_u8(static_cast<uint8_t>(scaling));
    return memo::memoized(*cache, key.finish128(), memo::Handles{}, [&](const memo::Handles&) {
        return make_counted<Image>(kind, alt, scaling);
    });
}

SourceResult<Rc<Image>> load_image(const Content& elem, Span span, Engine& engine, const StyleChain& styles) {
    const std::optional<ImageFormat> format = image_determine_format(elem, styles);
    if (!format) return err(diagnostics_from_one(SourceDiagnostic::error(span, Str("unknown image format"))));
    SourceResult<Rc<const ImageKindData>> kind = [&]() -> SourceResult<Rc<const ImageKindData>> {
        if (const auto* raster = std::get_if<RasterFormat>(&*format))
            return image_kind_of(raster_load_image(elem, span, styles, *raster));
        // The raster case has returned above, so the format holds a `VectorFormat` here and
        // `std::get` finds it.
        if (std::get<VectorFormat>(*format) == VectorFormat::Svg)
            return image_kind_of(svg_load_image(elem, span, engine, styles));
        return image_kind_of(pdf_load_image(elem, span, engine, styles));
    }();
    if (!kind) return err(std::move(kind).error());
    ImageAlt alt = image_get_alt(elem, styles);
    const ImageScaling scaling = image_get_scaling(elem, styles);
    return image_new(std::move(kind).value(), std::move(alt), scaling);
}

// The kind is compared before the cast because `static_cast` checks nothing at run time. The
// pointer is borrowed from `image.data`, so it must not outlive that record.
const RasterImageData* image_raster(const Image& image) noexcept {
    return image.kind() == ImageKind::Raster ? static_cast<const RasterImageData*>(image.data.get()) : nullptr;
}
const SvgImageData* image_svg(const Image& image) noexcept {
    return image.kind() == ImageKind::Svg ? static_cast<const SvgImageData*>(image.data.get()) : nullptr;
}
const PdfImageData* image_pdf(const Image& image) noexcept {
    return image.kind() == ImageKind::Pdf ? static_cast<const PdfImageData*>(image.data.get()) : nullptr;
}

} // namespace glyve
