/*
 * Lays out an image in two steps: the region gives the target area, then the fit gives the size
 * the image is drawn at. `layout_image` loads the image, resolves its fit and hands both to
 * `image_layout_loaded`, which builds a frame of the drawn size and resizes it to the target. All
 * sizes are worked out as raw doubles and become `Abs` only when a frame needs them.
 */
#include "glyve-layout/src/image/image.hpp"

#include <algorithm>

#include "glyve-layout/src/shapes/field_read.hpp"
#include "glyve-library/src/visualize/curve.hpp"
#include "glyve-library/src/visualize/image/load.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

// Raw units per inch: 72 pt of 127 units.
constexpr double kImageRawPerInch = 9144.0;
// How far a cover fit may overflow its area before it is clipped.
constexpr double kImageClipTolerance = 1e-4;

// NaN-free arithmetic, as lengths are.
double image_num(double v) noexcept { return v != v ? 0.0 : v; }
double image_min(double a, double b) noexcept { return std::min(a, b); }

Abs image_abs(double raw) noexcept { return Abs::from_raw(raw); }

} // namespace

// 600 pixels at 144 dpi are 600 / 144 × 9144 = 38100 raw units, which is 300 pt.
Size image_natural_size(const Image& image) noexcept {
    const double dpi = image.dpi().value_or(72.0);
    return Size{image_abs(image_num(image.width() / dpi * kImageRawPerInch)),
                image_abs(image_num(image.height() / dpi * kImageRawPerInch))};
}

Frame image_layout_loaded(const Rc<Image>& image, ImageFit fit, const LayoutRegion& region) {
    const double w = region.size.width.to_raw(), h = region.size.height.to_raw();
    const double ratio = image->width() / image->height();
    const Size natural = image_natural_size(*image);

    double tx, ty;
    if (region.expand.x && region.expand.y) {
        tx = w;
        ty = h;
    } else if (region.expand.x) {
        tx = w;
        ty = image_min(h, image_num(w / ratio));
    } else if (region.expand.y) {
        tx = image_min(w, image_num(h * ratio));
        ty = h;
    } else {
        // Each axis is held by its own limit and by the other one through the ratio. A 600 × 300
        // pt image in a region of 100 × 10000 pt gets min(600, 100, 20000) = 100 by min(300,
        // 10000, 50) = 50.
        tx = image_min(natural.width.to_raw(), image_min(w, image_num(h * ratio)));
        ty = image_min(natural.height.to_raw(), image_min(h, image_num(w / ratio)));
    }

    double fx = tx, fy = ty;
    if (fit != ImageFit::Stretch) {
        // Contain and cover keep one target side and derive the other. For a 200 × 100 image in a
        // 100 × 100 area the ratio 2 exceeds 1: contain keeps the width and gets 100 × 50, cover
        // keeps the height and gets 200 × 100.
        const bool wide = ratio > w / h;
        if ((wide && fit == ImageFit::Contain) || (!wide && fit == ImageFit::Cover)) fy = image_num(tx / ratio);
        else fx = image_num(ty * ratio);
    }
    const Size fitted{image_abs(fx), image_abs(fy)};
    GLV_ASSERT(fitted.is_finite(), "the loaders refuse images of zero intrinsic size");

    Frame frame = frame_new(fitted);
    frame_push(frame, Point::zero(), ImageItem{image, fitted});
    const Size target{image_abs(tx), image_abs(ty)};
    (void)frame_resize(frame, target, Axes<ResolvedAlignment>{ResolvedAlignment::Center, ResolvedAlignment::Center});
    // Clipping comes after the resize because the clip rectangle is taken from `frame.size`, which
    // must by then be the target and not the fitted size.
    if (fit == ImageFit::Cover && (fx > tx + kImageClipTolerance || fy > ty + kImageClipTolerance)) {
        frame_clip(frame, rect_curve(frame.size));
    }
    return frame;
}

SourceResult<Frame> layout_image(const Content& elem, Engine& engine, Locator&, const StyleChain& styles,
                                 const LayoutRegion& region) {
    const Rc<Image> image = TRY(load_image(elem, elem.span(), engine, styles));
    const ImageFit fit = field_read<ImageFit>(content_fields<ImageElem>(elem).fit, styles, ImageElem::kElement, 6,
                                              ImageFit::Cover);
    return image_layout_loaded(image, fit, region);
}

} // namespace glyve
