#pragma once
// Layout of the four closed shapes `rect`, `square`, `ellipse` and
// `circle`: one routine, `layout_shape`, sizes the shape, lays its optional
// body out inside the inset and puts fill and stroke behind it.
//
// With a body the region shrinks by the inset (elliptic kinds add
// 0.5 − √2/4 of each axis per side so that a body filling the padded area
// stays inside the curve), a quadratic kind picks one side length (measuring
// the body first when neither axis is forced), the body is laid out through
// the engine's routine and its frame grown back by the inset. Without a body
// the shape is the region's forced axes, else 45 × 30 pt (30 pt for the
// quadratic kinds), never larger than the region.
//
// Inset ratios that add up to 100 % or more on one axis would leave no room
// and divide by zero or less when growing back: that is an error at the
// element's span, before the body is laid out.
//
// Rects and squares get the per-side background of `fill_and_stroke_frame`;
// ellipses and circles one curve with the left side's stroke (their one
// stroke, copied to every side by the reader). An outset enlarges what is
// drawn, never the frame. The layouters keep no state between calls.

#include <cstdint>
#include <optional>

#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve-library/src/layout/sides.hpp"

namespace glyve {

struct Engine;
struct Locator;
struct StyleChain;

// Elliptic: circle and ellipse. Quadratic (both sides equal): square and
// circle.
enum class ShapeKind : uint8_t { Square, Rect, Circle, Ellipse };

constexpr bool shape_kind_is_elliptic(ShapeKind k) noexcept { return k == ShapeKind::Circle || k == ShapeKind::Ellipse; }
constexpr bool shape_kind_is_quadratic(ShapeKind k) noexcept { return k == ShapeKind::Square || k == ShapeKind::Circle; }

// What `layout_shape` is given, already read and resolved: the stroke auto
// or per side (unset, none or a stroke with absolute lengths), the inset,
// outset and radius absolute with unset sides as zero.
struct ShapeInputs {
    std::optional<Content> body;
    std::optional<Paint> fill;
    Smart<Sides<SideStroke>> stroke = Smart<Sides<SideStroke>>::auto_();
    Sides<RelAbs> inset;
    Sides<RelAbs> outset;
    Corners<RelAbs> radius;
    Span span = Span::detached();
};

SourceResult<Frame> layout_shape(Engine& engine, Locator& locator, const StyleChain& styles,
                                 const LayoutRegion& region, ShapeKind kind, const ShapeInputs& in);

// The block layouters of the four elements (`BlockSingleFn`).
SourceResult<Frame> layout_rect(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                const LayoutRegion& region);
SourceResult<Frame> layout_square(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                  const LayoutRegion& region);
SourceResult<Frame> layout_ellipse(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                   const LayoutRegion& region);
SourceResult<Frame> layout_circle(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                  const LayoutRegion& region);

} // namespace glyve
