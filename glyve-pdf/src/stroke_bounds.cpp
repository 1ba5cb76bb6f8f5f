#include "glyve-pdf/src/stroke_bounds.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace glyve {

namespace {

struct P {
    double x = 0;
    double y = 0;
};
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(P a, double s) { return {a.x * s, a.y * s}; }
double length(P a) { return std::hypot(a.x, a.y); }
// The left-hand normal of a unit direction (y down: to the right on screen).
P normal(P d) { return {-d.y, d.x}; }

// A flattened subpath: its points without repeats; `drawn` tells a
// subpath that was stroked but never left its start (a dot) from a lone
// move, which draws nothing.
struct Polyline {
    std::vector<P> points;
    bool closed = false;
    bool drawn = false;
};

// Flattening bound for the chords of one cubic: with M the larger second
// difference of its control points, n uniform pieces stay within
// 0.75·M/n² of the curve.
constexpr int kMaxCubicPieces = 1 << 14;
constexpr double kMaxDashPieces = 1e5;

class Box {
public:
    void add(P p) {
        min_.x = std::min(min_.x, p.x), min_.y = std::min(min_.y, p.y);
        max_.x = std::max(max_.x, p.x), max_.y = std::max(max_.y, p.y);
        any_ = true;
    }
    void circle(P c, double r) {
        add({c.x - r, c.y - r});
        add({c.x + r, c.y + r});
    }
    // Both corners of a butt end at `p` across direction `d`.
    void across(P p, P d, double h) {
        const P n = normal(d) * h;
        add(p + n);
        add(p - n);
    }
    std::optional<CurveBounds> result() const {
        if (!any_) return std::nullopt;
        return CurveBounds{Point{Abs::from_raw(min_.x), Abs::from_raw(min_.y)},
                           Point{Abs::from_raw(max_.x), Abs::from_raw(max_.y)}};
    }

private:
    P min_{INFINITY, INFINITY};
    P max_{-INFINITY, -INFINITY};
    bool any_ = false;
};

P to_p(Point p) { return {p.x.to_raw(), p.y.to_raw()}; }

void push_point(Polyline& line, P p) {
    line.drawn = true;
    if (!line.points.empty() && line.points.back().x == p.x && line.points.back().y == p.y) return;
    line.points.push_back(p);
}

std::vector<Polyline> flatten(const Curve& curve, double tolerance) {
    std::vector<Polyline> out;
    Polyline current;
    P start;
    P last;
    auto finish = [&] {
        if (!current.points.empty()) out.push_back(std::move(current));
        current = Polyline{};
    };
    // A drawing command after a close continues from the closed subpath's
    // start, as PDF does.
    auto ensure_started = [&] {
        if (current.points.empty()) {
            current.points.push_back(last);
            start = last;
        }
    };
    for (const CurveItem& item : curve.items) {
        switch (item.kind) {
        case CurveItemKind::Move:
            finish();
            last = start = to_p(item.end);
            current.points.push_back(last);
            break;
        case CurveItemKind::Line:
            ensure_started();
            last = to_p(item.end);
            push_point(current, last);
            break;
        case CurveItemKind::Cubic: {
            ensure_started();
            const P p0 = last, p1 = to_p(item.control1), p2 = to_p(item.control2), p3 = to_p(item.end);
            const double m = std::max(length(p0 - p1 * 2 + p2), length(p1 - p2 * 2 + p3));
            double pieces = std::ceil(std::sqrt(0.75 * m / tolerance));
            if (!(pieces >= 1)) pieces = 1;
            const int n = static_cast<int>(std::min<double>(pieces, kMaxCubicPieces));
            for (int i = 1; i <= n; ++i) {
                const double t = static_cast<double>(i) / n;
                const double u = 1 - t;
                push_point(current, p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
            }
            last = p3;
            break;
        }
        case CurveItemKind::Close:
            if (current.points.empty()) break;
            current.closed = true;
            current.drawn = true;
            finish();
            last = start;
            break;
        }
    }
    finish();
    return out;
}

// The extents of one stroked polyline; `closed` joins its ends instead of
// capping them. A piece of one point is a dot: round and square caps draw
// it (square along `dot_dir`), butt caps draw nothing.
void stroke_polyline(Box& box, const std::vector<P>& raw, bool closed, const StrokeStyle& style, P dot_dir) {
    const double h = style.width / 2;
    std::vector<P> pts;
    pts.reserve(raw.size());
    for (P p : raw) {
        if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y) pts.push_back(p);
    }
    if (pts.empty()) return;
    if (pts.size() == 1) {
        if (style.cap == LineCap::Round) {
            box.circle(pts[0], h);
        } else if (style.cap == LineCap::Square) {
            box.across(pts[0] - dot_dir * h, dot_dir, h);
            box.across(pts[0] + dot_dir * h, dot_dir, h);
        }
        return;
    }
    std::vector<P> path = pts;
    if (closed && (path.front().x != path.back().x || path.front().y != path.back().y)) path.push_back(path.front());
    const std::size_t segments = path.size() - 1;
    auto dir = [&](std::size_t i) {
        const P d = path[i + 1] - path[i];
        const double len = length(d);
        return len > 0 ? d * (1 / len) : P{1, 0};
    };
    for (std::size_t i = 0; i < segments; ++i) {
        const P d = dir(i);
        box.across(path[i], d, h);
        box.across(path[i + 1], d, h);
    }
    auto join = [&](P at, P in, P out) {
        switch (style.join) {
        case LineJoin::Round: box.circle(at, h); break;
        case LineJoin::Bevel: break;
        case LineJoin::Miter: {
            const double cross = in.x * out.y - in.y * out.x;
            const double dot = in.x * out.x + in.y * out.y;
            // Half the turn; the miter reaches h / cos of it from the vertex.
            const double half = std::atan2(std::fabs(cross), dot) / 2;
            const double c = std::cos(half);
            if (!(c > 0) || 1 / c > style.miter_limit) break;
            P o = normal(in) + normal(out);
            const double len = length(o);
            if (!(len > 0)) break;
            o = o * (1 / len);
            // The outer side of a turn to the left (positive cross, y down)
            // is the right-hand side.
            if (cross > 0) o = o * -1;
            box.add(at + o * (h / c));
            break;
        }
        }
    };
    for (std::size_t i = 1; i < segments; ++i) join(path[i], dir(i - 1), dir(i));
    if (closed) {
        join(path[0], dir(segments - 1), dir(0));
        return;
    }
    const P first = dir(0);
    const P last = dir(segments - 1);
    switch (style.cap) {
    case LineCap::Butt: break;
    case LineCap::Round:
        box.circle(path.front(), h);
        box.circle(path.back(), h);
        break;
    case LineCap::Square:
        box.across(path.front() - first * h, first, h);
        box.across(path.back() + last * h, last, h);
        break;
    }
}

// The dash lengths when they make a pattern that can be followed: finite,
// none negative, their sum positive.
std::optional<std::vector<double>> dash_lengths(const FixedDashPattern* dash) {
    if (!dash || dash->array.empty()) return std::nullopt;
    std::vector<double> out;
    double sum = 0;
    for (const auto& item : dash->array) {
        const double v = item.length.to_raw();
        if (!std::isfinite(v) || v < 0) return std::nullopt;
        out.push_back(v);
        sum += v;
    }
    if (!(sum > 0) || !std::isfinite(sum)) return std::nullopt;
    return out;
}

// Walks the polyline through the dash pattern and strokes every "on" piece
// as an open polyline of its own.
void stroke_dashed(Box& box, const Polyline& line, const StrokeStyle& style, const std::vector<double>& lengths) {
    std::vector<P> pts = line.points;
    if (line.closed && pts.size() > 1) pts.push_back(pts.front());
    if (pts.size() == 1) {
        stroke_polyline(box, pts, false, style, P{1, 0});
        return;
    }
    double period = 0;
    for (double v : lengths) period += v;
    double total = 0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) total += length(pts[i + 1] - pts[i]);
    // Dashes far finer than the path change the box by their caps alone,
    // which the solid stroke's joins and caps cover: past this many pieces
    // the solid stroke stands in, so the walk stays bounded.
    if (!(total / period <= kMaxDashPieces)) {
        stroke_polyline(box, line.points, line.closed && line.points.size() > 1, style, P{1, 0});
        return;
    }
    // An odd count repeats with the roles swapped, so the state is the
    // number of entries consumed, not the index.
    std::size_t k = 0;
    double left = lengths[0];
    double phase = style.dash ? style.dash->phase.to_raw() : 0;
    if (!std::isfinite(phase)) phase = 0;
    phase = std::fmod(phase, lengths.size() % 2 ? 2 * period : period);
    if (phase < 0) phase += lengths.size() % 2 ? 2 * period : period;
    while (phase > 0) {
        if (phase >= left) {
            phase -= left;
            ++k;
            left = lengths[k % lengths.size()];
        } else {
            left -= phase;
            phase = 0;
        }
    }
    std::vector<P> piece;
    P piece_dir{1, 0};
    bool on = k % 2 == 0;
    if (on) piece.push_back(pts[0]);
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const P a = pts[i];
        const P seg = pts[i + 1] - a;
        const double len = length(seg);
        if (!(len > 0)) continue;
        const P d = seg * (1 / len);
        double pos = 0;
        while (len - pos > left) {
            pos += left;
            const P at = a + d * pos;
            if (on) {
                piece.push_back(at);
                stroke_polyline(box, piece, false, style, d);
                piece.clear();
            } else {
                piece.push_back(at);
                piece_dir = d;
            }
            on = !on;
            ++k;
            left = lengths[k % lengths.size()];
        }
        left -= len - pos;
        if (on) {
            piece.push_back(pts[i + 1]);
            piece_dir = d;
        }
    }
    if (on && !piece.empty()) stroke_polyline(box, piece, false, style, piece_dir);
}

} // namespace

std::optional<CurveBounds> stroke_bounds(const Curve& curve, const StrokeStyle& style, double tolerance) {
    if (!(tolerance > 0)) tolerance = 0.01;
    const std::optional<std::vector<double>> dashes = dash_lengths(style.dash);
    Box box;
    for (const Polyline& line : flatten(curve, tolerance)) {
        if (line.points.size() == 1 && !line.drawn) continue;
        if (dashes)
            stroke_dashed(box, line, style, *dashes);
        else
            stroke_polyline(box, line.points, line.closed && line.points.size() > 1, style, P{1, 0});
    }
    return box.result();
}

} // namespace glyve
