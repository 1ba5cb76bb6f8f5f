#include "glyve-library/src/visualize/curve_bounds.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace glyve {

namespace {

// The parameters in (0, 1) where one coordinate of the cubic turns: the
// roots of its derivative's quadratic a·t² + b·t + c (over 3). At most two.
int cubic_turns(double p0, double p1, double p2, double p3, std::array<double, 2>& out) noexcept {
    const double a = -p0 + 3 * p1 - 3 * p2 + p3;
    const double b = 2 * (p0 - 2 * p1 + p2);
    const double c = p1 - p0;
    int n = 0;
    const auto keep = [&](double t) {
        if (t > 0 && t < 1) out[n++] = t;
    };
    // A vanishing leading term leaves the linear root (a quadratic Bézier's).
    if (std::abs(a) < 1e-12 * std::max({std::abs(b), std::abs(c), 1.0})) {
        if (b != 0) keep(-c / b);
        return n;
    }
    const double disc = b * b - 4 * a * c;
    if (disc < 0) return n;
    const double root = std::sqrt(disc);
    keep((-b + root) / (2 * a));
    keep((-b - root) / (2 * a));
    return n;
}

double cubic_at(double p0, double p1, double p2, double p3, double t) noexcept {
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

void bounds_extend(CurveBounds& b, double x, double y) noexcept {
    b.min.x = Abs::from_raw(std::min(b.min.x.to_raw(), x));
    b.min.y = Abs::from_raw(std::min(b.min.y.to_raw(), y));
    b.max.x = Abs::from_raw(std::max(b.max.x.to_raw(), x));
    b.max.y = Abs::from_raw(std::max(b.max.y.to_raw(), y));
}

} // namespace

CurveBounds cubic_bounds(Point start, Point control1, Point control2, Point end) noexcept {
    CurveBounds b{start, start};
    bounds_extend(b, end.x.to_raw(), end.y.to_raw());
    const std::array<double, 4> xs{start.x.to_raw(), control1.x.to_raw(), control2.x.to_raw(), end.x.to_raw()};
    const std::array<double, 4> ys{start.y.to_raw(), control1.y.to_raw(), control2.y.to_raw(), end.y.to_raw()};
    std::array<double, 2> ts{};
    // A turn of either coordinate is a point of the segment: both
    // coordinates at that parameter extend the box.
    for (const auto* axis : {&xs, &ys}) {
        const int n = cubic_turns((*axis)[0], (*axis)[1], (*axis)[2], (*axis)[3], ts);
        for (int i = 0; i < n; ++i) {
            bounds_extend(b, cubic_at(xs[0], xs[1], xs[2], xs[3], ts[i]), cubic_at(ys[0], ys[1], ys[2], ys[3], ts[i]));
        }
    }
    return b;
}

std::optional<CurveBounds> curve_bounds(const Curve& curve) noexcept {
    std::optional<CurveBounds> out;
    Point last, start;
    const auto add = [&](const CurveBounds& b) {
        if (!out) out = b;
        else {
            bounds_extend(*out, b.min.x.to_raw(), b.min.y.to_raw());
            bounds_extend(*out, b.max.x.to_raw(), b.max.y.to_raw());
        }
    };
    for (const CurveItem& item : curve.items) {
        switch (item.kind) {
        case CurveItemKind::Move: start = item.end; [[fallthrough]];
        case CurveItemKind::Line: add(CurveBounds{item.end, item.end}); break;
        case CurveItemKind::Cubic: add(cubic_bounds(last, item.control1, item.control2, item.end)); break;
        // A segment after a close starts where the closed one began.
        case CurveItemKind::Close: last = start; continue;
        }
        last = item.end;
    }
    return out;
}

} // namespace glyve
