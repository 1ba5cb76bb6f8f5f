#include "glyve-pdf/src/shape.hpp"

#include <algorithm>
#include <cmath>

#include "glyve-library/src/visualize/curve_bounds.hpp"
#include "glyve-pdf/src/convert.hpp"
#include "glyve-pdf/src/frame.hpp"
#include "glyve-pdf/src/paint.hpp"
#include "glyve-pdf/src/path.hpp"
#include "glyve-pdf/src/stroke_bounds.hpp"
#include "glyve-pdf/src/tags/replay.hpp"
#include "glyve-pdf/src/util.hpp"

namespace glyve {

namespace {

// Stroke outlines are bounded to a hundredth of a raw unit.
constexpr double kStrokeTolerance = 0.01;

double zero_nan(double v) { return std::isnan(v) ? 0.0 : v; }

ShapeBox box_of(const CurveBounds& b) {
    return {b.min.x.to_raw(), b.min.y.to_raw(), b.max.x.to_raw(), b.max.y.to_raw()};
}

bool is_solid(const Paint& paint) {
    const ValueKind k = paint.value().kind();
    return k != ValueKind::Gradient && k != ValueKind::Tiling;
}

// Whether the shape may be drawn by moving its path rather than the space:
// under a plain translation, with paints that are colours (gradients and
// tilings are placed by the space). Turned paths would spell every corner
// out, which costs more than the matrix.
bool placed_by_path(const Transform& t, const Shape& shape) {
    if (t.sx.get() != 1 || t.sy.get() != 1 || !t.kx.is_zero() || !t.ky.is_zero()) return false;
    return (!shape.fill || is_solid(*shape.fill)) && (!shape.stroke || is_solid(shape.stroke->paint));
}

// The path moved by (dx, dy), rectangles kept as rectangles.
pdfw::Path offset_path(const pdfw::Path& path, float dx, float dy) {
    pdfw::Path out;
    std::span<const pdfw::Point> pts = path.points();
    auto at = [&](std::size_t k) { return pdfw::Point{pts[k].x + dx, pts[k].y + dy}; };
    std::size_t k = 0;
    for (pdfw::Path::Verb v : path.verbs()) {
        switch (v) {
        case pdfw::Path::Verb::Move: out.move_to(at(k++)); break;
        case pdfw::Path::Verb::Line: out.line_to(at(k++)); break;
        case pdfw::Path::Verb::Cubic:
            out.cubic_to(at(k), at(k + 1), at(k + 2));
            k += 3;
            break;
        case pdfw::Path::Verb::Close: out.close(); break;
        case pdfw::Path::Verb::Rect: {
            const pdfw::Point a = at(k), b = at(k + 1);
            out.rect({a.x, a.y, b.x, b.y});
            k += 2;
            break;
        }
        }
    }
    return out;
}

// The shape's path in points, moved by `offset` (points); an empty path
// when it cannot be drawn.
void shape_path(const Geometry& geometry, pdfw::Point offset, pdfw::Path& path) {
    path.clear();
    const float dx = offset.x, dy = offset.y;
    switch (geometry.index()) {
    case 0: {
        const Point to = std::get<LineGeometry>(geometry).to;
        path.move_to({dx, dy});
        path.line_to({dx + writer_pt(to.x.to_raw()), dy + writer_pt(to.y.to_raw())});
        break;
    }
    case 1: {
        const Size size = std::get<Size>(geometry);
        const float w = writer_pt(size.width.to_raw());
        const float h = writer_pt(size.height.to_raw());
        if (!std::isfinite(w) || !std::isfinite(h)) break;
        if (w < 0 || h < 0) {
            // Drawn from the origin towards its negative sides, so a paint's
            // box can start at the rectangle's own corner.
            pdfw::Path positive;
            positive.rect({0, 0, std::fabs(w), std::fabs(h)});
            const pdfw::Transform flip{w < 0 ? -1.0f : 1.0f, 0, 0, h < 0 ? -1.0f : 1.0f, dx, dy};
            pdfw::Path flipped = positive.transformed(flip);
            if (flipped.bounds()) path = std::move(flipped);
        } else {
            path.rect({dx, dy, dx + w, dy + h});
        }
        break;
    }
    default:
        curve_to_path(std::get<Curve>(geometry), path);
        if (dx != 0 || dy != 0) path = offset_path(path, dx, dy);
        break;
    }
}

// A solid paint as the writer's.
pdfw::Paint solid_paint(ExportContext& ctx, const Paint& paint, uint8_t& opacity) {
    const WriterColor c = solid_to_writer(ctx, paint.value().color());
    opacity = c.opacity;
    return c.color;
}

// A process colour (neither spot, gradient nor tiling): the writer draws it
// as a device colour without a paint.
const Color* process_color(const Paint& paint) {
    const Value& v = paint.value();
    if (v.kind() != ValueKind::Color) return nullptr;
    const Color& c = v.color();
    return c.is_spot() ? nullptr : &c;
}

// Filled with a process colour or none, stroked with an undashed one or
// none: drawn by the writer's `draw_solid`.
bool drawn_solid(const Shape& shape) {
    if (shape.fill && !process_color(*shape.fill)) return false;
    return !shape.stroke || (!shape.stroke->dash && process_color(shape.stroke->paint));
}

} // namespace

std::size_t path_command_count(const pdfw::Path& path) noexcept {
    std::size_t n = 0;
    for (pdfw::Path::Verb v : path.verbs()) n += v == pdfw::Path::Verb::Rect ? 5 : 1;
    return n;
}

namespace {

// Fills and strokes `path` with the writer's paints: what `draw_solid` does
// not draw.
SourceResult<void> paint_path(FrameWalk& walk, const Shape& shape, const pdfw::Path& path, pdfw::FillRule rule,
                              bool moved, pdfw::Surface& surface, ExportContext& ctx) {
    std::optional<pdfw::Fill> fill;
    if (shape.fill && moved) {
        uint8_t opacity = 255;
        fill.emplace(pdfw::Fill{solid_paint(ctx, *shape.fill, opacity), 1, rule});
        fill->opacity = pdfw::byte_unit(opacity);
    } else if (shape.fill) {
        WriterPaint paint = TRY(convert_paint(ctx, *shape.fill, false, surface, walk.top(), &shape, false));
        fill = pdfw::Fill{std::move(paint.paint), pdfw::byte_unit(paint.opacity), rule};
    }
    std::optional<pdfw::Stroke> stroke;
    if (shape.stroke && writer_pt(shape.stroke->thickness.to_raw()) > 0)
        stroke = TRY(stroke_to_writer(ctx, *shape.stroke, false, surface, walk.top(), &shape));
    if (fill || stroke) {
        surface.set_fill(std::move(fill));
        surface.set_stroke(std::move(stroke));
        surface.draw_path(path);
    }
    return {};
}

// The shape's outline built in `path` and drawn.
SourceResult<void> draw_outline(FrameWalk& walk, const Shape& shape, pdfw::Path& path, pdfw::Point offset,
                                bool moved, bool solid, pdfw::Surface& surface, ExportContext& ctx) {
    shape_path(shape.geometry, offset, path);
    if (path_command_count(path) < 2 || !path.bounds()) return {};
    const pdfw::FillRule rule =
        shape.fill_rule == FillRule::NonZero ? pdfw::FillRule::NonZero : pdfw::FillRule::EvenOdd;
    if (!solid) return paint_path(walk, shape, path, rule, moved, surface, ctx);
    pdfw::SolidFill fill;
    if (shape.fill) {
        const WriterDevice c = process_to_writer(ctx, *process_color(*shape.fill));
        fill = pdfw::SolidFill{c.color, pdfw::byte_unit(c.opacity), rule};
    }
    pdfw::SolidStroke stroke;
    const bool stroked = shape.stroke && writer_pt(shape.stroke->thickness.to_raw()) > 0;
    if (stroked) {
        stroke = stroke_style_to_writer(*shape.stroke);
        const WriterDevice c = process_to_writer(ctx, *process_color(shape.stroke->paint));
        stroke.color = c.color;
        stroke.opacity = pdfw::byte_unit(c.opacity);
    }
    surface.draw_solid(path, shape.fill ? &fill : nullptr, stroked ? &stroke : nullptr);
    return {};
}

} // namespace

SourceResult<void> draw_shape(FrameWalk& walk, const Shape& shape, pdfw::Surface& surface, ExportContext& ctx,
                              Span span, pdfw::ArtifactType artifact) {
    // Shapes are never real content of tagged output: outside an artifact
    // they become one of `artifact`, and they widen the open box.
    if (tags::wants_bbox(ctx, walk.top())) {
        const ShapeBox b = shape_bounding_box(shape, true);
        tags::extend_open_bbox(ctx, walk.top(), b.x0, b.y0, b.x1, b.y1);
    }
    const bool artifact_started = tags::start_shape_artifact(ctx, surface, artifact);
    surface.set_location(span.raw());
    // Most shapes sit under a plain translation and are painted with
    // colours, which do not depend on the space they are drawn in: their
    // path is moved instead, which spares the content stream a save, a
    // matrix and a restore per shape.
    const Transform& t = walk.top().transform;
    const bool moved = placed_by_path(t, shape);
    if (!moved) surface.push_transform(writer_transform(t));
    const pdfw::Point offset = moved ? pdfw::Point{writer_pt(t.tx.to_raw()), writer_pt(t.ty.to_raw())} : pdfw::Point{};
    // Colours draw nothing else meanwhile, so their shapes share one path;
    // process colours and undashed strokes need no writer paints at all. A
    // paint may draw (a tiling's body): those shapes build their own, made
    // only then, since a path zeroes its inline room when it is made.
    const bool solid = drawn_solid(shape);
    SourceResult<void> drawn;
    if (moved || solid) {
        drawn = draw_outline(walk, shape, ctx.scratch_path, offset, moved, solid, surface, ctx);
    } else {
        pdfw::Path own;
        drawn = draw_outline(walk, shape, own, offset, moved, solid, surface, ctx);
    }
    if (!moved) surface.pop();
    surface.set_location(0);
    if (artifact_started) surface.end_marked();
    return drawn;
}

ShapeBox shape_bounding_box(const Shape& shape, bool with_stroke) {
    const FixedStroke* stroke = with_stroke && shape.stroke ? &*shape.stroke : nullptr;
    const double t = stroke ? stroke->thickness.to_raw() : 0.0;
    ShapeBox box;
    switch (shape.geometry.index()) {
    case 0: {
        const Point to = std::get<LineGeometry>(shape.geometry).to;
        const double x = to.x.to_raw();
        const double y = to.y.to_raw();
        box = {std::min(0.0, x), std::min(0.0, y), std::max(0.0, x), std::max(0.0, y)};
        if (stroke) {
            const Curve segment{{CurveItem::move(Point::zero()), CurveItem::line(to)}};
            const StrokeStyle style{t, stroke->cap, LineJoin::Round, 4.0, nullptr};
            if (std::optional<CurveBounds> b = stroke_bounds(segment, style, kStrokeTolerance)) box = box_of(*b);
        }
        break;
    }
    case 1: {
        const Size size = std::get<Size>(shape.geometry);
        const double w = size.width.to_raw();
        const double h = size.height.to_raw();
        box.x0 = std::min(w, 0.0) - t / 2;
        box.y0 = std::min(h, 0.0) - t / 2;
        box.x1 = box.x0 + std::fabs(w) + t;
        box.y1 = box.y0 + std::fabs(h) + t;
        break;
    }
    default: {
        const Curve& curve = std::get<Curve>(shape.geometry);
        std::optional<CurveBounds> b;
        if (stroke) {
            const FixedDashPattern* dash = stroke->dash ? &*stroke->dash : nullptr;
            const StrokeStyle style{t, stroke->cap, stroke->join, stroke->miter_limit.get(), dash};
            b = stroke_bounds(curve, style, kStrokeTolerance);
        }
        if (!b) b = curve_bounds(curve);
        if (b) box = box_of(*b);
        break;
    }
    }
    return {zero_nan(box.x0), zero_nan(box.y0), zero_nan(box.x1), zero_nan(box.y1)};
}

} // namespace glyve
