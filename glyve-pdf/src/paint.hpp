#pragma once
// Paints and strokes as the writer takes them: solid and spot colours,
// linear, radial and sweep gradients with their stops, and tilings whose
// body is drawn once into a pattern cell.
//
// A gradient or tiling is placed in the space the shape or text run is
// drawn in (the caller pushes the state's transform). Relative to itself it
// spans the painted shape's bounding box; relative to its parent it spans
// the innermost hard frame, through the base transform inverse(state) ·
// container. A state that collapses the plane (`scale(0%)` under a turn,
// say) has no inverse: the identity stands in, since what is drawn there
// covers no area anyway.
//
// The writer interpolates stops in its device space, so stops are inserted
// where the gradient's own space would bend away from that straight line:
// by adaptive bisection for Oklab, Oklch, HSL and HSV (at most 63 per pair),
// and at fixed steps around a conic gradient. All stops of one gradient are
// written in one space: one spot colorant's tints stay a separation; else
// gray becomes RGB beside RGB, and CMYK beside anything else takes every
// stop to sRGB.

#include <cstdint>
#include <vector>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/gradient.hpp"
#include "glyve-library/src/foundations/stroke.hpp"
#include "glyve-pdf/src/writer/paint.hpp"
#include "glyve-pdf/src/writer/surface.hpp"

namespace glyve {

struct ExportContext;
struct WalkState;

struct WriterColor {
    pdfw::Color color;
    uint8_t opacity = 255;
};

// A process colour as its device colour and alpha byte; a spot colour as
// the writer's spot colour (its colorant's fallback, the tint as a byte),
// always opaque.
WriterColor color_to_writer(const Color& color);

// `color_to_writer` remembering the export's process colours.
WriterColor solid_to_writer(ExportContext& ctx, const Color& color);

// A process colour as the writer's device colour and alpha byte, through
// the same memo.
struct WriterDevice {
    pdfw::DeviceColor color;
    uint8_t opacity = 255;
};
WriterDevice process_to_writer(ExportContext& ctx, const Color& color);

struct WriterPaint {
    pdfw::Paint paint;
    uint8_t opacity = 255;
};

// `shape` is the painted shape (none for text runs); `stroke` makes the
// shape's stroke count in its box. Only a tiling's body can fail.
SourceResult<WriterPaint> convert_paint(ExportContext& ctx, const Paint& paint, bool on_text, pdfw::Surface& surface,
                                        const WalkState& state, const Shape* shape, bool stroke);

// The stroke's paint (its box counting the stroke), width, cap, join, miter
// limit and dashes in points.
SourceResult<pdfw::Stroke> stroke_to_writer(ExportContext& ctx, const FixedStroke& stroke, bool on_text,
                                            pdfw::Surface& surface, const WalkState& state, const Shape* shape);

// The stroke's width, cap, join and miter limit in points, as
// `stroke_to_writer` gives them; the colour is left to the caller.
pdfw::SolidStroke stroke_style_to_writer(const FixedStroke& stroke);

// A gradient's stops as the writer draws them (offsets in 0..1, one space).
std::vector<pdfw::Stop> gradient_writer_stops(const Gradient& gradient);

} // namespace glyve
