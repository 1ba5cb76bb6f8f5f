#pragma once
// `Curve`: a drawn path, a list of items: Move to a point, a Line to a
// point, a Cubic Bézier (two control points, then the end point) and Close.
// Points are absolute lengths from the top-left corner of the box, x to the
// right and y downward.
//
// `ellipse_curve` and `rect_curve` give the outlines that shape and image
// layout draw and clip with.

#include <cstdint>
#include <vector>

#include "glyve-library/src/foundations/length.hpp"

namespace glyve {

enum class CurveItemKind : uint8_t { Move, Line, Cubic, Close };

struct CurveItem {
    CurveItemKind kind = CurveItemKind::Close;
    // Move and Line use `end`; Cubic all three; Close none.
    Point control1;
    Point control2;
    Point end;

    static CurveItem move(Point p) noexcept { return {CurveItemKind::Move, {}, {}, p}; }
    static CurveItem line(Point p) noexcept { return {CurveItemKind::Line, {}, {}, p}; }
    static CurveItem cubic(Point c1, Point c2, Point p) noexcept { return {CurveItemKind::Cubic, c1, c2, p}; }
    static CurveItem close() noexcept { return {}; }
    friend bool operator==(const CurveItem&, const CurveItem&) = default;
};

struct Curve {
    std::vector<CurveItem> items;
    friend bool operator==(const Curve&, const Curve&) = default;
};

// The closed outline of the ellipse that fills `size`: from the middle of
// the left side over the top, the right side and the bottom back to the
// start, four quarter cubics with the control factor 0.551784, no Close.
Curve ellipse_curve(Size size);
// The four corners clockwise from the top-left, then Close.
Curve rect_curve(Size size);

} // namespace glyve
