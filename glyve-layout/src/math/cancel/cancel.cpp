/*
 * Settles the angle first (default, given or computed by a function), then the length, and turns a
 * vertical line only at the end, so the drawing step is the same for the three sources. A function
 * that fails or returns something other than an angle ends the call before a frame exists.
 */
#include "glyve-layout/src/math/cancel/cancel.hpp"

#include <cmath>

#include "glyve-layout/src/math/fragment/raw_length.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

SourceResult<Frame> draw_cancel_line(Engine& engine, const FixedStroke& stroke, bool invert, const CancelAngle& angle,
                                     const StyleChain& styles, Span span, RelAbs length, Size body) {
    const double w = body.width.to_raw();
    const double h = body.height.to_raw();
    // A 30 by 40 body gives atan(0.75), about 36.9°. Zero height gives +inf and so 90°; 0/0 is NaN
    // and counts as 0.
    const double q = w / h;
    const double default_angle = std::isnan(q) ? 0.0 : std::atan(q);
    double a = default_angle;
    if (const Angle* given = std::get_if<Angle>(&angle)) {
        a = given->to_rad();
    } else if (const Value* f = std::get_if<Value>(&angle); f && f->is(ValueKind::Func)) {
        const Func& func = f->func();
        const Context context(std::nullopt, styles);
        Args args;
        args.span = func.span();
        args.items.push_back(arg_positional(Value(Angle::from_rad(default_angle)), func.span()));
        SourceResult<Value> out = func_call(func, engine, Tracked<Context>(context), std::move(args));
        if (!out) return err(std::move(out).error());
        const Value& v = out.value();
        if (!v.is(ValueKind::Angle)) {
            return err(hinted_error_at(span, cast_info_error(CastInfo::of_kind(ValueKind::Angle), v)));
        }
        a = v.angle().to_rad();
    }
    // Done after the angle is settled, so a given or computed angle is negated too.
    if (invert) a = -a;

    const double diagonal_sq = w * w + h * h;
    const double diagonal = diagonal_sq > 0 ? std::sqrt(diagonal_sq) : 0.0;
    const double l = math_finite(length.abs.to_raw() + length.rel.get() * diagonal);
    GLV_ASSERT(std::isfinite(w) && std::isfinite(h), "the cancel layouter lays out a finite body");

    Frame frame = frame_new(body);
    // With l = 50 the line runs from y = 25 up to y = -25; the origin is its midpoint, so the
    // rotation leaves the centre in place.
    Shape line{LineGeometry{Point{Abs::zero(), math_abs(-l)}}, std::nullopt, FillRule::NonZero, stroke, span};
    frame_push(frame, Point{Abs::zero(), math_abs(l / 2)}, std::move(line));
    frame_transform(frame, Transform::rotate(Angle::from_rad(a)));
    return frame;
}

} // namespace glyve
