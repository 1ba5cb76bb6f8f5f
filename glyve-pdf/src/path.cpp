#include "glyve-pdf/src/path.hpp"

namespace glyve {

namespace {

// Beyond the float range a coordinate is infinite, and the path invalid.
pdfw::Point to_pt(const Point& p) { return {f32_saturating(p.x.to_pt()), f32_saturating(p.y.to_pt())}; }

} // namespace

void curve_to_path(const Curve& curve, pdfw::Path& path) {
    for (const CurveItem& item : curve.items) {
        switch (item.kind) {
        case CurveItemKind::Move: path.move_to(to_pt(item.end)); break;
        case CurveItemKind::Line: path.line_to(to_pt(item.end)); break;
        case CurveItemKind::Cubic: path.cubic_to(to_pt(item.control1), to_pt(item.control2), to_pt(item.end)); break;
        case CurveItemKind::Close: path.close(); break;
        }
    }
}

} // namespace glyve
