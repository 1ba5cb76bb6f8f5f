#pragma once
// The geometry of SVG drawing: numbers and lengths as SVG writes them, path
// data, the basic shapes as paths, transform lists, viewports and the marker
// vertices of a path. Coordinates are user units in doubles until they reach
// the writer's float paths.

#include <optional>
#include <string_view>
#include <vector>

#include "glyve-pdf/src/writer/content.hpp"

namespace glyve::svgdraw {

struct Vec {
    double x = 0;
    double y = 0;
};

// A path in user units: moves, lines, cubics and closes (quadratics and
// arcs are turned into cubics while parsing).
struct Seg {
    enum class Kind : uint8_t { Move, Line, Cubic, Close };
    Kind kind = Kind::Move;
    Vec c1, c2, p;  // a close's `p` is its subpath's start
};

struct Shape {
    std::vector<Seg> segs;
    void move(Vec p) { segs.push_back({Seg::Kind::Move, {}, {}, p}); }
    void line(Vec p) { segs.push_back({Seg::Kind::Line, {}, {}, p}); }
    void cubic(Vec a, Vec b, Vec p) { segs.push_back({Seg::Kind::Cubic, a, b, p}); }
    void close(Vec start) { segs.push_back({Seg::Kind::Close, {}, {}, start}); }
};

// The number at the front of `s` (no unit), advancing past it and one comma
// with the spaces around it; none without a number there.
std::optional<double> take_number(std::string_view& s);
// Every number of a list ("1, 2 3"); stops at the first that is not one.
std::vector<double> number_list(std::string_view s);

// A length in user units: `percent_of` is what 100% is, `font_size` an em.
std::optional<double> parse_length(std::string_view s, double percent_of, double font_size);
// Each length of a list, in the list's order.
std::vector<double> length_list(std::string_view s, double percent_of, double font_size);

// Path data; on an error the valid prefix is kept (SVG's error rule).
Shape parse_path_data(std::string_view d);
Shape rect_shape(double x, double y, double w, double h, double rx, double ry);
Shape ellipse_shape(double cx, double cy, double rx, double ry);
Shape poly_shape(std::string_view points, bool closed);

// Tight bounds (curve extrema, not control points); none when empty.
std::optional<pdfw::Rect> shape_bounds(const Shape& shape);
pdfw::Path to_path(const Shape& shape);
pdfw::Path rect_path(const pdfw::Rect& r);

// A transform list; none when it does not parse (the element then draws
// without it, as browsers do).
std::optional<pdfw::Transform> parse_transform(std::string_view s);

struct ViewBox {
    double x = 0, y = 0, w = 0, h = 0;
};
std::optional<ViewBox> parse_view_box(std::string_view s);
// The map from a view box into the viewport (x, y, w, h) under a
// `preserveAspectRatio` value (empty: "xMidYMid meet").
pdfw::Transform view_box_transform(const ViewBox& vb, std::string_view par, double x, double y, double w, double h);

// Marker positions: every vertex with the direction into and out of it
// (radians; the same at an end without a neighbour).
struct Vertex {
    Vec p;
    double in = 0;
    double out = 0;
};
std::vector<Vertex> shape_vertices(const Shape& shape);

} // namespace glyve::svgdraw
