/*
 * Builds the outlines of an ellipse and a rectangle as item lists, working in raw doubles and
 * turning them into points through `at`. Each function fills a fresh `Curve` and returns it by
 * value.
 */
#include "glyve-library/src/visualize/curve.hpp"

namespace glyve {

namespace {

// A point from raw coordinates; a NaN coordinate becomes 0 like any length.
Point at(double x, double y) noexcept { return Point{Abs::from_raw(x), Abs::from_raw(y)}; }

} // namespace

Curve ellipse_curve(Size size) {
    // The control-point factor of a quarter ellipse, exactly this value.
    constexpr double k = 0.551784;
    const double rx = size.width.to_raw() / 2;
    const double ry = size.height.to_raw() / 2;
    // Distance of a control point from the middle of its side: for a width of 100, rx is 50 and mx
    // is 27.5892, so the first top control sits at x = 22.4108.
    const double mx = k * rx;
    const double my = k * ry;

    Curve curve;
    curve.items.reserve(5);
    curve.items.push_back(CurveItem::move(at(0, ry)));
    curve.items.push_back(CurveItem::cubic(at(0, ry - my), at(rx - mx, 0), at(rx, 0)));
    curve.items.push_back(CurveItem::cubic(at(rx + mx, 0), at(2 * rx, ry - my), at(2 * rx, ry)));
    curve.items.push_back(CurveItem::cubic(at(2 * rx, ry + my), at(rx + mx, 2 * ry), at(rx, 2 * ry)));
    // Ends on the very coordinates of the opening move, so the outline meets itself without a
    // Close.
    curve.items.push_back(CurveItem::cubic(at(rx - mx, 2 * ry), at(0, ry + my), at(0, ry)));
    return curve;
}

Curve rect_curve(Size size) {
    const double w = size.width.to_raw();
    const double h = size.height.to_raw();
    Curve curve;
    curve.items.reserve(5);
    curve.items.push_back(CurveItem::move(at(0, 0)));
    curve.items.push_back(CurveItem::line(at(w, 0)));
    curve.items.push_back(CurveItem::line(at(w, h)));
    curve.items.push_back(CurveItem::line(at(0, h)));
    curve.items.push_back(CurveItem::close());
    return curve;
}

} // namespace glyve
