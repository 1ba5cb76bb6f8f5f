#pragma once
// Layout of the free drawings: `curve` (built from its move, line,
// quadratic, cubic and close components), `polygon` and `line`. Each gives
// one soft frame that covers the drawing from the origin to its largest
// coordinates (negative ones draw outside it) with at most one shape item.
//
// Points resolve against the region's size (`shape_resolve_point`), so a
// relative coordinate in an unbounded region keeps only its absolute part.
// A drawing whose size is not finite is an error at the element's span, and
// so is a curve that draws nothing but whose moves reach a non-finite
// coordinate: no frame of that size can exist.
//
// `CurveBuilder` turns components into a frame `Curve`: quadratic segments
// become cubics, automatic controls mirror the previous segment's last
// control, and a smooth close adds the cubic back to the start. The size
// grows by every point and by each cubic's tight bounds (`cubic_bounds`,
// shared with the PDF export's shape bounds).

#include <optional>

#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve-library/src/visualize/curve_elem.hpp"

namespace glyve {

struct Engine;
struct Locator;
struct StyleChain;

// x against the region's width, y against its height: absolute part, em
// part times the text size in effect, ratio times the size, a product that
// is not finite counting 0.
Point shape_resolve_point(const RelPoint& point, const StyleChain& styles, Size region);

class CurveBuilder {
public:
    CurveBuilder(Size region, const StyleChain& styles) : region_(region), styles_(&styles) {}

    void move(const RelPoint& start, bool relative);
    void line(const RelPoint& end, bool relative);
    void quad(const CurveControl& control, const RelPoint& end, bool relative);
    void cubic(const CurveControl& control_start, const CurveControl& control_end, const RelPoint& end,
               bool relative);
    void close(CloseMode mode);

    const Curve& curve() const noexcept { return curve_; }
    // The largest x and y met, from (0, 0).
    Size size() const noexcept { return size_; }
    Curve take_curve() && { return std::move(curve_); }

private:
    Point resolve(const RelPoint& point, bool relative) const;
    void expand(Point p) noexcept;
    // Starts the component's drawing with a move to its start point.
    void begin(Point start_control_into);
    void cubic_step(Point c1, Point c2, Point end);

    Size region_;
    const StyleChain* styles_;
    Curve curve_;
    Size size_;
    Point start_;
    Point start_control_into_;
    Point last_;
    Point last_control_from_;
    bool started_ = false;
    bool empty_ = true;
};

// The block layouters (`BlockSingleFn`); engine and locator go unused.
SourceResult<Frame> layout_curve(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                 const LayoutRegion& region);
SourceResult<Frame> layout_polygon(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                   const LayoutRegion& region);
SourceResult<Frame> layout_line_elem(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                     const LayoutRegion& region);

} // namespace glyve
