/*
 * Turns fills and strokes into the PDF writer's paints: solid colours become device or spot
 * colours, gradients become stops with a transform, and tilings become recorded cells.
 * convert_paint picks the route by the paint's kind, and stroke_to_writer goes through it before
 * adding the line style. Gradients take two steps: raw stops are sampled in double precision, then
 * unify brings them into one colour space the writer can interpolate. The export context is shared
 * state here: solid process colours are remembered in it, and a tiling may suspend tagging in it
 * while its frame is drawn.
 */
#include "glyve-pdf/src/paint.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <numbers>

#include "glyve-layout/src/pages/paged_document.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/visualize/color_convert.hpp"
#include "glyve-library/src/visualize/gradient_sample.hpp"
#include "glyve-pdf/src/color.hpp"
#include "glyve-pdf/src/convert.hpp"
#include "glyve-pdf/src/frame.hpp"
#include "glyve-pdf/src/shape.hpp"
#include "glyve-pdf/src/tags/replay.hpp"
#include "glyve-pdf/src/util.hpp"

namespace glyve {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

pdfw::DeviceColor device_to_writer(const DeviceColor& d) {
    switch (d.space) {
    case DeviceSpace::Gray: return pdfw::Gray{d.c[0]};
    case DeviceSpace::Rgb: return pdfw::Rgb{d.c[0], d.c[1], d.c[2]};
    case DeviceSpace::Cmyk: break;
    }
    return pdfw::Cmyk{d.c[0], d.c[1], d.c[2], d.c[3]};
}

// The same as a colour of a stop or a fill (never a spot colour).
pdfw::Color device_color_to_writer(const DeviceColor& d) {
    switch (d.space) {
    case DeviceSpace::Gray: return pdfw::Gray{d.c[0]};
    case DeviceSpace::Rgb: return pdfw::Rgb{d.c[0], d.c[1], d.c[2]};
    case DeviceSpace::Cmyk: break;
    }
    return pdfw::Cmyk{d.c[0], d.c[1], d.c[2], d.c[3]};
}

pdfw::Colorant colorant_to_writer(const SpotColorant& colorant) {
    pdfw::Colorant out;
    switch (colorant.name_kind()) {
    case SpotNameKind::All: out.kind = pdfw::Colorant::Kind::All; break;
    case SpotNameKind::Custom:
        out.kind = pdfw::Colorant::Kind::Named;
        out.name = std::string(colorant.name().view());
        break;
    case SpotNameKind::None: out.kind = pdfw::Colorant::Kind::Unnamed; break;
    }
    // Just the colour of the fallback is kept; its opacity is dropped, since this field takes a
    // device colour alone.
    out.fallback = device_to_writer(device_color_of(Color(colorant.fallback())).color);
    return out;
}

// Into [0, period): the remainder, raised by the period when negative.
double wrap(double v, double period) {
    // fmod keeps the sign of its first argument, so -90 in a period of 360 gives -90 and is raised
    // to 270. An infinite angle has no remainder and ends up as 0.
    double r = std::fmod(v, period);
    if (r < 0) r += period;
    return std::isnan(r) ? 0.0 : r;
}

// inverse(state) · container, or the identity when the state has no
// inverse (see the header).
Transform parent_base(const WalkState& state) {
    // Paint coordinates are read in the space of the current item, so its transform has to be
    // undone before the container's applies. With the item moved by 30 and its container by 10,
    // the result is a move by -20, and the paint stays fixed to the container.
    const std::optional<Transform> inverse = transform_invert(state.transform);
    if (!inverse) return Transform::identity();
    return pre_concat(*inverse, state.container_transform);
}

RelativeTo resolve_relative(RelativeTo relative, bool on_text) {
    if (relative == RelativeTo::Auto) return on_text ? RelativeTo::Parent : RelativeTo::Self;
    return relative;
}

struct RefBox {
    Point origin;
    Size size;
};

// Without a shape the box is empty at the origin; gradient_paint then widens it to 1 pt a side or
// replaces it by the container.
RefBox reference_box(const Shape* shape, bool stroke) {
    RefBox box;
    if (!shape) return box;
    const ShapeBox b = shape_bounding_box(*shape, stroke);
    box.origin = Point{Abs::from_raw(b.x0), Abs::from_raw(b.y0)};
    box.size = Size{Abs::from_raw(b.x1 - b.x0), Abs::from_raw(b.y1 - b.y0)};
    // A rectangle of width -20 covers x from -20 to 0. Its box becomes origin 0 with width -20, so
    // a gradient runs leftwards, the way the rectangle was drawn. signbit also catches a negative
    // zero, which a comparison with 0 would miss.
    if (const Size* rect = std::get_if<Size>(&shape->geometry)) {
        // The box starts at the rectangle's own corner when it was drawn
        // towards its negative sides.
        if (std::signbit(rect->width.to_raw())) {
            box.origin.x = Abs::from_raw(b.x1);
            box.size.width = Abs{-box.size.width.raw};
        }
        if (std::signbit(rect->height.to_raw())) {
            box.origin.y = Abs::from_raw(b.y1);
            box.size.height = Abs{-box.size.height.raw};
        }
    }
    return box;
}

bool is_plain(const MixingSpace& space, std::initializer_list<ColorSpace> spaces) {
    if (space.is_spot()) return false;
    return std::find(spaces.begin(), spaces.end(), space.space) != spaces.end();
}

// The colours must be mixable in the given space. Should mixing fail where the assertion does not
// stop the program, the first colour stands in.
Color mix_or_first(const Color& a, float wa, const Color& b, float wb, const MixingSpace& space) {
    HintedResult<Color> m = mix_colors(WeightedColor{a, wa}, WeightedColor{b, wb}, space);
    GLV_ASSERT(m, "colours of one gradient mix in its space");
    return m ? std::move(m).value() : a;
}

struct RawStop {
    double offset = 0;
    Color color;
};

void emit(std::vector<RawStop>& out, double offset, const Color& color) { out.push_back(RawStop{offset, color}); }

// Weighting the channels by alpha makes nearly transparent colours count as close whatever their
// hue, so no stops are spent on differences that barely show.
double premultiplied_distance(const Color& a, const Color& b) {
    const std::array<float, 4> x = color_to_rgba_tinted(a);
    const std::array<float, 4> y = color_to_rgba_tinted(b);
    const double dr = double(x[0]) * x[3] - double(y[0]) * y[3];
    const double dg = double(x[1]) * x[3] - double(y[1]) * y[3];
    const double db = double(x[2]) * x[3] - double(y[2]) * y[3];
    return std::sqrt(dr * dr + dg * dg + db * db);
}

// Splits [t0, t1] until the writer's straight RGB interpolation between
// neighbouring stops stays within 0.001 of the gradient at every midpoint:
// n is the current subdivision, i the right end of the interval examined.
void bisect_pair(std::vector<RawStop>& out, const Gradient& gradient, double t0, const Color& c0, double t1,
                 const Color& c1) {
    static const MixingSpace kRgb{ColorSpace::Srgb, {}};
    const double dt = t1 - t0;
    auto sample = [&](double t) { return gradient_sample_position(gradient, Ratio::of(t)); };
    uint32_t n = 1;
    uint32_t i = 1;
    Color left = c0;
    Color right = c1;
    // Works from left to right without recursion. Over [0, 1] the first test is at 0.5; if it
    // fails, the half up to 0.5 is tested at 0.25, and once that passes, a stop at 0.5 is emitted
    // and the right half is tested at 0.75.
    for (;;) {
        const Color s = sample(t0 + dt * (i - 0.5) / n);
        const Color m = mix_or_first(left, 0.5f, right, 0.5f, kRgb);
        // The limit of 64 bounds the work: no piece gets smaller than 1/64 of the interval, even
        // where the colours still differ.
        if (premultiplied_distance(s, m) > 0.001 && n < 64) {
            // Piece i of n becomes piece 2i - 1 of 2n, its own left half. The left end stays where
            // it is, so only the right colour is sampled again.
            n *= 2;
            i = 2 * i - 1;
            right = sample(t0 + dt * i / n);
            continue;
        }
        // The end at t1 is not emitted; linear_stops adds it as the next stop, and emitting it
        // here would double it.
        if (i >= n) return;
        emit(out, t0 + dt * i / n, right);
        left = right;
        // Reduces i / n to lowest terms and steps to the next piece, so that the following stretch
        // is tried as coarsely as possible. After piece 2 of 4 the position is 1/2, and the next
        // piece is 2 of 2, the whole right half.
        const int z = std::countr_zero(i);
        i = (i >> z) + 1;
        n >>= z;
        right = sample(t0 + dt * i / n);
    }
}

std::vector<RawStop> linear_stops(const Gradient& gradient) {
    const GradientBody& body = gradient.body();
    std::vector<RawStop> out;
    if (body.stops.size() == 0) return out;
    // The writer blends neighbouring stops straight in RGB, which strays from the curve these
    // spaces take, so extra stops are put in between. Gradients in other spaces keep their stops
    // as they are.
    const bool bisect = is_plain(body.space, {ColorSpace::Oklab, ColorSpace::Oklch, ColorSpace::Hsl, ColorSpace::Hsv});
    emit(out, body.stops[0].offset.get(), body.stops[0].color);
    for (std::size_t k = 0; k + 1 < body.stops.size(); ++k) {
        const GradientStop& a = body.stops[k];
        const GradientStop& b = body.stops[k + 1];
        // Each inner stop is emitted when its own interval begins. The first is emitted ahead of
        // the loop and the last after it, so none is lost or doubled when there are at least two.
        if (k > 0) emit(out, a.offset.get(), a.color);
        // Stops at the same offset form a hard edge: both are emitted, and there is no width
        // between them to sample.
        if (b.offset.get() <= a.offset.get()) continue;
        if (bisect) bisect_pair(out, gradient, a.offset.get(), a.color, b.offset.get(), b.color);
    }
    const GradientStop& last = body.stops[body.stops.size() - 1];
    emit(out, last.offset.get(), last.color);
    return out;
}

bool same_color(const Color& a, const Color& b) { return color_value_eq(a, b); }

bool same_colorant(const SpotColorant& a, const SpotColorant& b) {
    // The address test is a shortcut for stops sharing one colorant. Equal names are not enough,
    // as two colorants of one name may differ in their fallback.
    return &a == &b || (a.name_kind() == b.name_kind() && a.name() == b.name() && color_eq(a.fallback(), b.fallback()));
}

std::vector<RawStop> conic_stops(const Gradient& gradient) {
    const GradientBody& body = gradient.body();
    std::vector<RawStop> out;
    if (body.stops.size() == 0) return out;
    const bool fine = is_plain(body.space, {ColorSpace::Oklch, ColorSpace::Hsl, ColorSpace::Hsv});
    emit(out, body.stops[0].offset.get(), body.stops[0].color);
    for (std::size_t k = 0; k + 1 < body.stops.size(); ++k) {
        const double t0 = body.stops[k].offset.get();
        const double t1 = body.stops[k + 1].offset.get();
        const Color& c0 = body.stops[k].color;
        const Color& c1 = body.stops[k + 1].color;
        // Steps are in gradient offsets, so a stretch from 0 to 1 takes about 20 pieces at 0.05
        // and 200 at 0.005. The hue-based spaces get the fine step because their path bends most
        // in RGB; equal colours need hardly any.
        const double step = same_color(c0, c1) ? 0.25 : fine ? 0.005 : 0.05;
        if (t0 >= t1) {
            // The colour before the edge was already emitted at this offset, so adding the second
            // one makes a sharp change.
            emit(out, t1, c1);
            continue;
        }
        const double dt = std::min(t1 - t0, step);
        for (double t = t0; t < t1;) {
            // Clamping to t1 makes the last step land exactly on the end, which is what ends the
            // loop.
            const double tn = std::min(t + dt, t1);
            const double w = (tn - t0) / (t1 - t0);
            // Mixing happens in the gradient's own space, with weights measured over the whole
            // stretch and not over one step, so errors do not build up from stop to stop.
            emit(out, tn, mix_or_first(c0, static_cast<float>(1 - w), c1, static_cast<float>(w), body.space));
            t = tn;
        }
        emit(out, t1, c1);
    }
    return out;
}

enum class StopSpace : uint8_t { Gray, Rgb, Cmyk };

StopSpace stop_space(const ProcessColor& p) {
    if (p.space == ProcessSpace::Luma) return StopSpace::Gray;
    if (p.space == ProcessSpace::Cmyk) return StopSpace::Cmyk;
    return StopSpace::Rgb;
}

// A stop outside the range is pulled to its edge: 1.2 becomes 1.
float stop_offset(double t) { return std::clamp(f32_or_zero(t), 0.0f, 1.0f); }

// One space for every stop (see the header).
std::vector<pdfw::Stop> unify(const std::vector<RawStop>& raw) {
    std::vector<pdfw::Stop> out;
    out.reserve(raw.size());
    const SpotColorant* colorant = nullptr;
    // An empty list must not count as sharing a colorant.
    bool one_colorant = !raw.empty();
    for (const RawStop& s : raw) {
        if (!s.color.is_spot()) {
            one_colorant = false;
            break;
        }
        if (!colorant)
            colorant = s.color.colorant_ptr();
        else if (!same_colorant(*colorant, s.color.colorant())) {
            one_colorant = false;
            break;
        }
    }
    // When every stop is a tint of the same colorant, the gradient stays on that colorant. One
    // process colour or a second colorant among them sends all stops, spot ones included, through
    // process colours below.
    if (one_colorant) {
        for (const RawStop& s : raw) {
            WriterColor c = color_to_writer(s.color);
            pdfw::Stop& stop = out.emplace_back();
            stop.offset = stop_offset(s.offset);
            stop.color = std::move(c.color);
            stop.opacity = pdfw::byte_unit(c.opacity);
        }
        return out;
    }
    std::vector<ProcessColor> process;
    process.reserve(raw.size());
    bool gray = false, rgb = false, cmyk = false;
    for (const RawStop& s : raw) {
        const ProcessColor p =
            s.color.is_spot() ? spot_color_process(s.color.colorant(), s.color.tint()) : s.color.process();
        process.push_back(p);
        switch (stop_space(p)) {
        case StopSpace::Gray: gray = true; break;
        case StopSpace::Rgb: rgb = true; break;
        case StopSpace::Cmyk: cmyk = true; break;
        }
    }
    // CMYK cannot share a gradient with gray or RGB, so any such mix moves wholly to sRGB. Stops
    // that are all CMYK keep their values.
    const bool to_srgb = cmyk && (gray || rgb);
    for (std::size_t k = 0; k < raw.size(); ++k) {
        ProcessColor p = process[k];
        if (to_srgb) p = color_to_process_space(p, ColorSpace::Srgb);
        DeviceColorOpacity d = device_color_of(Color(p));
        // Gray among RGB stops is widened by repeating its value in all three channels, since the
        // stops need the same number of components.
        if (rgb && !to_srgb && d.color.space == DeviceSpace::Gray) {
            d.color = DeviceColor{DeviceSpace::Rgb, {d.color.c[0], d.color.c[0], d.color.c[0], 0}};
        }
        pdfw::Stop& stop = out.emplace_back();
        stop.offset = stop_offset(raw[k].offset);
        stop.color = device_color_to_writer(d.color);
        stop.opacity = pdfw::byte_unit(d.opacity);
    }
    return out;
}

WriterPaint gradient_paint(const Gradient& gradient, bool on_text, const WalkState& state, const Shape* shape,
                           bool stroke) {
    const GradientBody& body = gradient.body();
    RefBox box = reference_box(shape, stroke);
    // A horizontal line has a height of 0. Scaling the unit square by that would flatten the
    // gradient to nothing and the aspect ratio would divide by zero, so a zero side counts as 1
    // pt.
    if (box.size.width.is_zero()) box.size.width = Abs::pt(1);
    if (box.size.height.is_zero()) box.size.height = Abs::pt(1);
    Transform base = Transform::identity();
    if (resolve_relative(body.relative, on_text) == RelativeTo::Parent) {
        // Relative to the parent, the shape's own box no longer matters: the gradient spans the
        // container from its origin, and base leads from the item's space to there.
        box.size = state.container_size;
        box.origin = Point::zero();
        base = parent_base(state);
    }
    const double w = box.size.width.to_raw();
    const double h = box.size.height.to_raw();
    const float wp = writer_pt(w);
    const float hp = writer_pt(h);
    const Transform placed = pre_concat(base, Transform::translate(box.origin.x, box.origin.y));
    // Linear and radial gradients are described in a unit square, which this transform stretches
    // over the box: for a box of 200 by 100 pt, (1, 1) lands 200 right of and 100 below its
    // origin.
    const Transform unit = pre_concat(placed, Transform::scale(Ratio::of(wp), Ratio::of(hp)));

    switch (gradient.kind()) {
    case GradientKind::Linear: {
        const double a = body.angle.to_rad();
        // Adjusts the angle to the box's proportions. At 45 degrees in a box of 200 by 100, the
        // sine is halved by the ratio of 2 and the angle becomes about 26.6 degrees. The absolute
        // value keeps a rectangle with one negative side from reversing it.
        double q = std::sin(a) / std::fabs(w / h);
        if (std::isnan(q)) q = 0;
        double corrected = std::atan2(q, std::cos(a));
        if (std::isnan(corrected)) corrected = 0;
        corrected = wrap(corrected, kTwoPi);
        // The length at which the line's end is level with the far corner of the unit square. At
        // 45 degrees it is about 1.414 and the end is (1, 1); at 26.6 degrees it is about 1.342
        // and the end is (1.2, 0.6).
        const double factor = std::fabs(std::sin(corrected)) + std::fabs(std::cos(corrected));
        const double deg = wrap(corrected * 180 / std::numbers::pi, 360);
        // Starts in the corner the direction points away from, so the whole square lies ahead. At
        // 180 degrees that is (1, 0), and the line ends at (0, 0).
        pdfw::Point start = deg <= 90    ? pdfw::Point{0, 0}
                            : deg <= 180 ? pdfw::Point{1, 0}
                            : deg <= 270 ? pdfw::Point{1, 1}
                                         : pdfw::Point{0, 1};
        pdfw::LinearGradient g;
        g.start = start;
        g.end = {start.x + f32_or_zero(std::cos(corrected) * factor),
                 start.y + f32_or_zero(std::sin(corrected) * factor)};
        g.transform = writer_transform(unit);
        g.stops = unify(linear_stops(gradient));
        g.anti_alias = body.anti_alias;
        // Full opacity for the paint as a whole: transparency is carried by the individual stops.
        return WriterPaint{std::move(g), 255};
    }
    case GradientKind::Radial: {
        pdfw::RadialGradient g;
        // Centres and radii are fractions of the box. On a box that is not square, the uneven
        // scale of the transform turns the circles into ellipses.
        g.focal_center = {f32_or_zero(body.focal_center.x.get()), f32_or_zero(body.focal_center.y.get())};
        g.focal_radius = f32_or_zero(body.focal_radius.get());
        g.center = {f32_or_zero(body.center.x.get()), f32_or_zero(body.center.y.get())};
        g.radius = f32_or_zero(body.radius.get());
        g.transform = writer_transform(unit);
        g.stops = unify(linear_stops(gradient));
        g.anti_alias = body.anti_alias;
        return WriterPaint{std::move(g), 255};
    }
    case GradientKind::Conic: break;
    }
    // Conic gradients are placed in points instead of the unit square, because an uneven scale
    // would distort their angles. A centre at 50% of a 100 pt width is at 50.
    const pdfw::Point center{f32_or_zero(double(wp) * body.center.x.get()),
                             f32_or_zero(double(hp) * body.center.y.get())};
    // The sweep below always runs from 0 to 360 degrees, so the gradient's angle has to come from
    // this rotation, with a further half turn added to it.
    const Transform turn = transform_rotate_about(Angle::from_rad(body.angle.to_rad() + std::numbers::pi),
                                                  Abs::from_raw(double(center.x) * Abs::kRawPerPt),
                                                  Abs::from_raw(double(center.y) * Abs::kRawPerPt));
    const Transform t = pre_concat(pre_concat(base, turn), Transform::translate(box.origin.x, box.origin.y));
    pdfw::SweepGradient g;
    g.center = center;
    g.start_angle = 0;
    g.end_angle = 360;
    g.transform = writer_transform(t);
    g.stops = unify(conic_stops(gradient));
    g.anti_alias = body.anti_alias;
    return WriterPaint{std::move(g), 255};
}

SourceResult<WriterPaint> tiling_paint(ExportContext& ctx, const Tiling& tiling, bool on_text, pdfw::Surface& surface,
                                       const WalkState& state) {
    const TilingBody& body = tiling.body();
    const Transform base =
        resolve_relative(body.relative, on_text) == RelativeTo::Parent ? parent_base(state) : Transform::identity();
    // The offset is applied inside base, so it is measured in the container's space for a
    // parent-relative tiling and in the item's otherwise.
    const Transform t = pre_concat(base, Transform::translate(body.offset.x, body.offset.y));
    pdfw::Surface cell = surface.start_cell();
    FrameWalk walk = FrameWalk::for_tile(body.frame.size);
    // Tiles are drawn once for every use; tagging never reaches into them.
    const bool suspend = ctx.options.tagged && !ctx.tagging_suspended;
    // The cell's content is a background artifact, wrapped once however
    // deep tilings nest.
    const bool wrap = suspend && !tags::in_artifact(ctx);
    // Set only by the outermost tiling: a tiling nested in this frame finds the flag raised and
    // leaves it alone, so it cannot switch tagging back on too early.
    if (suspend) ctx.tagging_suspended = true;
    if (wrap) {
        const double w = body.size.width.to_pt(), h = body.size.height.to_pt();
        std::optional<pdfw::Rect> box;
        // Infinite, NaN or negative sizes give no box. Before PDF 2.0 the artifact is then marked
        // as of another kind, as a background is written there only with its box.
        if (std::isfinite(w) && std::isfinite(h) && w >= 0 && h >= 0) {
            box = pdfw::Rect{0, 0, static_cast<float>(w), static_cast<float>(h)};
        }
        const bool v20 = ctx.options.version == PdfVersion::Pdf20;
        cell.start_artifact(box || v20 ? pdfw::ArtifactType::Background : pdfw::ArtifactType::Other, box);
    }
    static const PageBleedSides kNoBleed{};
    SourceResult<void> drawn = convert_frame(walk, body.frame, kNoBleed, std::nullopt, cell, ctx);
    // The artifact is closed and tagging restored before the result is checked, so a failed frame
    // does not leave tagging suspended for the rest of the export.
    if (wrap) cell.end_marked();
    if (suspend) ctx.tagging_suspended = false;
    if (!drawn) return err(std::move(drawn).error());
    // The spacing belongs to the cell, so the gap is simply its empty margin: a 20 pt tile with 5
    // pt of spacing repeats every 25 pt.
    const float cw = writer_pt(body.size.width.to_raw() + body.spacing.x.to_raw());
    const float ch = writer_pt(body.size.height.to_raw() + body.spacing.y.to_raw());
    pdfw::TilingPattern pattern{pdfw::Surface::finish_cell(std::move(cell)), writer_transform(t), cw, ch, cw, ch};
    return WriterPaint{std::move(pattern), 255};
}

} // namespace

WriterColor color_to_writer(const Color& color) {
    if (color.is_spot()) {
        // A spot colour's strength lives in its tint, stored as a byte, and its opacity is
        // therefore full.
        const uint8_t tint = color_channel_byte(f32_or_zero(color.tint().get()));
        return WriterColor{pdfw::SpotColor{colorant_to_writer(color.colorant()), tint}, 255};
    }
    const DeviceColorOpacity d = device_color_of(color);
    return WriterColor{device_color_to_writer(d.color), d.opacity};
}

std::vector<pdfw::Stop> gradient_writer_stops(const Gradient& gradient) {
    // Uses the same sampling as gradient_paint, so both yield the same stops for a gradient.
    return unify(gradient.kind() == GradientKind::Conic ? conic_stops(gradient) : linear_stops(gradient));
}

// The shape may be null, and it matters just for gradients, as does the stroke flag that chooses
// the box they span. Anything that is neither a gradient nor a tiling is taken as a solid colour.
// Of the three routes, the tiling one can fail, since it converts a whole frame.
SourceResult<WriterPaint> convert_paint(ExportContext& ctx, const Paint& paint, bool on_text, pdfw::Surface& surface,
                                        const WalkState& state, const Shape* shape, bool stroke) {
    const Value& v = paint.value();
    switch (v.kind()) {
    case ValueKind::Gradient: return gradient_paint(v.gradient(), on_text, state, shape, stroke);
    case ValueKind::Tiling: return tiling_paint(ctx, v.tiling(), on_text, surface, state);
    default: break;
    }
    const WriterColor c = solid_to_writer(ctx, v.color());
    return WriterPaint{c.color, c.opacity};
}

// Must not be given a spot colour, as it reads the process form right away; solid_to_writer sorts
// those out first. Results are kept in a fixed table with one colour per slot, and a new colour
// overwrites whatever its slot held.
WriterDevice process_to_writer(ExportContext& ctx, const Color& color) {
    const ProcessColor p = color.process();
    uint32_t bits[4];
    std::memcpy(bits, p.c.data(), sizeof bits);
    const uint64_t h = (uint64_t{bits[0]} * 0x9E3779B97F4A7C15u) ^ (uint64_t{bits[1]} * 0xC2B2AE3D27D4EB4Fu) ^
                       (uint64_t{bits[2]} * 0x165667B19E3779F9u) ^ (uint64_t{bits[3]} * 0x27D4EB2F165667C5u) ^
                       static_cast<uint64_t>(p.space);
    ExportContext::ColorMemo& memo = ctx.color_memo[(h >> 32 ^ h) % ctx.color_memo.size()];
    // The hash merely picks the slot, so the colour itself is compared too. Comparing bits keeps 0
    // and -0 apart, which costs at most a repeated conversion, and lets a NaN match itself.
    if (memo.set && memo.color.space == p.space && std::memcmp(&memo.color.c, &p.c, sizeof p.c) == 0) {
        return WriterDevice{memo.writer, memo.opacity};
    }
    const DeviceColorOpacity d = device_color_of(color);
    memo.color = p;
    memo.writer = device_to_writer(d.color);
    memo.opacity = d.opacity;
    memo.set = true;
    return WriterDevice{memo.writer, memo.opacity};
}

WriterColor solid_to_writer(ExportContext& ctx, const Color& color) {
    if (color.is_spot()) return color_to_writer(color);
    const WriterDevice d = process_to_writer(ctx, color);
    // Rewraps the device colour in the wider type that can also hold a spot colour.
    return WriterColor{std::visit([](const auto& c) { return pdfw::Color(c); }, d.color), d.opacity};
}

pdfw::SolidStroke stroke_style_to_writer(const FixedStroke& stroke) {
    pdfw::SolidStroke out;
    out.width = writer_pt(stroke.thickness.to_raw());
    out.miter_limit = f32_or_zero(stroke.miter_limit.get());
    out.cap = stroke.cap == LineCap::Butt    ? pdfw::LineCap::Butt
              : stroke.cap == LineCap::Round ? pdfw::LineCap::Round
                                             : pdfw::LineCap::Square;
    out.join = stroke.join == LineJoin::Miter   ? pdfw::LineJoin::Miter
               : stroke.join == LineJoin::Round ? pdfw::LineJoin::Round
                                                : pdfw::LineJoin::Bevel;
    return out;
}

SourceResult<pdfw::Stroke> stroke_to_writer(ExportContext& ctx, const FixedStroke& stroke, bool on_text,
                                            pdfw::Surface& surface, const WalkState& state, const Shape* shape) {
    // The flag true makes a gradient span the box of the stroked outline, not of the bare shape. A
    // failed paint returns from here.
    WriterPaint paint = TRY(convert_paint(ctx, stroke.paint, on_text, surface, state, shape, true));
    pdfw::Stroke out;
    out.paint = std::move(paint.paint);
    out.opacity = pdfw::byte_unit(paint.opacity);
    const pdfw::SolidStroke style = stroke_style_to_writer(stroke);
    out.width = style.width;
    out.miter_limit = style.miter_limit;
    out.cap = style.cap;
    out.join = style.join;
    // Without a dash the writer's field stays unset, which is a solid line. The pattern's lengths
    // and its phase are converted to points alike, so they stay in proportion.
    if (stroke.dash) {
        pdfw::Dash dash;
        dash.array.reserve(stroke.dash->array.size());
        for (const auto& item : stroke.dash->array) dash.array.push_back(writer_pt(item.length.to_raw()));
        dash.phase = writer_pt(stroke.dash->phase.to_raw());
        out.dash = std::move(dash);
    }
    return out;
}

} // namespace glyve
