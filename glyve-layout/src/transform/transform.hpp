#pragma once
// Layout of the transforming elements. `move` shifts the laid-out body and
// leaves the frame as it was, so the layout around it sees the body where it
// stood. `rotate`, `scale` and `skew` apply an affine transform about an
// origin of the body (`layout_transformed`): without reflow to the frame as
// laid out, size and baseline kept; with reflow the body is measured in an
// approximate space (the region under the inverse transform), laid out again
// at exactly its measured size, and the frame takes the transformed bounds.
//
// Every product goes through NaN-free scalars, so a zero coefficient times
// an unbounded size is 0 (`transformed_bounds`), and a scale factor that is
// not a finite number (a length over a body of zero extent) counts as 0.

#include <optional>

#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/layout/regions.hpp"

namespace glyve {

struct Engine;
struct Locator;
struct StyleChain;

struct TransformedBounds {
    // What moves the box's top-left corner to the origin.
    Point offset;
    Size size;
};

// The box around the four transformed corners of (0, 0)–`size`.
TransformedBounds transformed_bounds(Size size, const Transform& transform) noexcept;

enum class KeepBaseline : bool { No, Yes };

struct TransformedBody {
    const Content& body;
    Transform transform;
    Axes<ResolvedAlignment> origin;
    bool reflow = false;
    KeepBaseline keep_baseline = KeepBaseline::No;
    // Only read with reflow: where the body is measured.
    Size approximate;
};

SourceResult<Frame> layout_transformed(Engine& engine, Locator& locator, const StyleChain& styles,
                                       const LayoutRegion& region, const TransformedBody& in, Span span);

// The block layouters (`BlockSingleFn`).
SourceResult<Frame> layout_move(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                const LayoutRegion& region);
SourceResult<Frame> layout_rotate(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                  const LayoutRegion& region);
SourceResult<Frame> layout_scale(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                 const LayoutRegion& region);
SourceResult<Frame> layout_skew(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                const LayoutRegion& region);

} // namespace glyve
