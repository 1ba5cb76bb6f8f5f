#pragma once
// Shape items drawn on the writer's surface, and the bounding box of a
// shape that paints take as their reference box.

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-pdf/src/writer/content.hpp"
#include "glyve-pdf/src/writer/surface.hpp"

namespace glyve {

struct ExportContext;
struct FrameWalk;

// A rectangle by its corners in a shape's raw coordinates.
struct ShapeBox {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    friend bool operator==(const ShapeBox&, const ShapeBox&) = default;
};

// The shape under the walk's transform: its path filled, then stroked (a
// stroke of no thickness is dropped). A path of fewer than two commands or
// without finite bounds draws nothing. The span is the writer's current
// location while the shape is drawn. Only a tiling's body can fail.
// `artifact` is the kind of artifact the drawing is in tagged output.
SourceResult<void> draw_shape(FrameWalk& walk, const Shape& shape, pdfw::Surface& surface, ExportContext& ctx,
                              Span span, pdfw::ArtifactType artifact);

// The extent of the shape, with its stroke when `with_stroke` is set and
// the shape has one: a line with its caps, a rectangle grown by half the
// thickness, a curve exactly or by its stroke's outline. NaN parts are 0.
ShapeBox shape_bounding_box(const Shape& shape, bool with_stroke);

// Path commands as PDF writes them: a rectangle is five.
std::size_t path_command_count(const pdfw::Path& path) noexcept;

} // namespace glyve
