#pragma once
// Layout of `image`: the memoised `load_image` gives the shared `Image`, and
// the layouter decides the area it takes and how it fills it. Nothing is
// decoded here; the frame's one image item carries the handle and the size
// it is drawn at.
//
// The natural size is the intrinsic size at the image's resolution (a
// raster's own or 72 dpi, SVG 96, PDF pages 72). The area is the region on
// its forced axes, the other axis following the aspect ratio, and never
// beyond the natural size when nothing is forced. "stretch" fills the area;
// "contain" fits the whole image inside it and "cover" covers it, centred,
// clipped when it overflows by more than 0.0001 units.
//
// A fitted size that is not finite needs an image of zero intrinsic size,
// which the loaders refuse: layout asserts it.

#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve-library/src/visualize/image/image_elem.hpp"

namespace glyve {

struct Engine;
struct Locator;
struct StyleChain;

// (width ÷ dpi, height ÷ dpi) inches, NaN parts 0.
Size image_natural_size(const Image& image) noexcept;

// The frame of a loaded image fitted into the region.
Frame image_layout_loaded(const Rc<Image>& image, ImageFit fit, const LayoutRegion& region);

// The block layouter (`BlockSingleFn`).
SourceResult<Frame> layout_image(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                 const LayoutRegion& region);

} // namespace glyve
