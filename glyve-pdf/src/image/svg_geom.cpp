/*
 * Turns the text of SVG attributes into numbers, transforms and outlines, and measures the
 * outlines. The parsers eat a `string_view` from the front, built on one number reader, and share
 * no state between calls. Number lists and path data keep what came before an error, while
 * transforms and view boxes are rejected whole. A `Shape` holds absolute move, line, cubic and
 * close segments in doubles, with curves of other kinds converted to cubics. Bounds and vertices
 * replay these segments from a running current point, which is why a close carries the point it
 * returns to; `to_path` narrows them to the writer's floats.
 */
#include "glyve-pdf/src/image/svg_geom.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace glyve::svgdraw {

namespace {

bool geom_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

void geom_skip_spaces(std::string_view& s) {
    while (!s.empty() && geom_space(s.front())) s.remove_prefix(1);
}

// Takes at most one comma with the spaces around it. A second comma stays in the text, so the next
// number read fails there: "1,,2" yields just 1.
void geom_skip_separator(std::string_view& s) {
    geom_skip_spaces(s);
    if (!s.empty() && s.front() == ',') s.remove_prefix(1);
    geom_skip_spaces(s);
}

// A number's characters: one sign, digits with one point, an exponent.
std::size_t geom_number_end(std::string_view s) {
    // Stops where a number can no longer go on, so numbers may touch: "1.5.5" is 1.5 and .5, and
    // "10-20" is 10 and -20. Zero means there is no number.
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    bool digits = false, point = false;
    while (i < s.size()) {
        if (s[i] >= '0' && s[i] <= '9') digits = true;
        else if (s[i] == '.' && !point) point = true;
        else break;
        ++i;
    }
    if (!digits) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        // The exponent is taken only if a digit follows, looked up with a second index. In "2em"
        // the `e` is left for the unit, while "1e3" is read as 1000.
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
            i = j;
        }
    }
    return i;
}

// Leaves the text after the number untouched, including spaces and commas, so that `parse_length`
// can see a unit. Without a number nothing but leading spaces is consumed.
std::optional<double> geom_number_raw(std::string_view& s) {
    geom_skip_spaces(s);
    const std::size_t n = geom_number_end(s);
    if (n == 0) return std::nullopt;
    std::string_view text = s.substr(0, n);
    const bool negative = text.front() == '-';
    // `from_chars` does not accept a leading plus, so the sign is taken off here and put back at
    // the end.
    if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
    double v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // A number beyond the range of double is still a number: one with a negative exponent, such as
    // 1e-999, becomes 0, and 1e999 becomes infinity, which `shape_bounds` later refuses.
    if (ec == std::errc::result_out_of_range) v = ptr != text.data() && text.find_first_of("eE") != std::string_view::npos &&
                                                          text[text.find_first_of("eE") + 1] == '-'
                                                      ? 0.0
                                                      : HUGE_VAL;
    else if (ec != std::errc()) return std::nullopt;
    s.remove_prefix(n);
    return negative ? -v : v;
}

// An arc flag: a single 0 or 1, which may run into the next number.
std::optional<bool> geom_flag(std::string_view& s) {
    geom_skip_spaces(s);
    if (s.empty() || (s.front() != '0' && s.front() != '1')) return std::nullopt;
    const bool v = s.front() == '1';
    // Removes exactly one character, since flags may be written without separators: in "01100 0"
    // the flags are 0 and 1 and the x coordinate is 100. The number reader would have taken 01100
    // as one number.
    s.remove_prefix(1);
    geom_skip_separator(s);
    return v;
}

// The angle is in radians, and a positive one turns the x axis towards the y axis, which is
// clockwise on SVG's downward y.
Vec geom_rotate(Vec v, double a) { return {v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a)}; }

// The endpoint-to-centre conversion of SVG's implementation notes, then
// one cubic per quarter turn at most.
void geom_arc(Shape& out, Vec p0, double rx, double ry, double phi_deg, bool large, bool sweep, Vec p) {
    // An arc that ends where it starts adds no segment: the two points would not determine a
    // centre.
    if (p0.x == p.x && p0.y == p.y) return;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    // With a zero radius the arc becomes a straight line, which also keeps the divisions below
    // from dividing by zero.
    if (rx == 0 || ry == 0) {
        out.line(p);
        return;
    }
    const double phi = phi_deg * std::numbers::pi / 180;
    // Half the chord, turned into the ellipse's own axes. For (0,0) to (100,0) without rotation it
    // is (-50, 0).
    const Vec d = geom_rotate({(p0.x - p.x) / 2, (p0.y - p.y) / 2}, -phi);
    // Radii too small for the endpoints grow until the arc just fits.
    const double lambda = d.x * d.x / (rx * rx) + d.y * d.y / (ry * ry);
    // With that chord and radii of 1, lambda is 2500, so both radii grow by 50, the square root.
    // Scaling them alike keeps the ellipse's proportions.
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    const double num = rx * rx * ry * ry - rx * rx * d.y * d.y - ry * ry * d.x * d.x;
    const double den = rx * rx * d.y * d.y + ry * ry * d.x * d.x;
    // After the radii have grown the numerator should be 0 but may round to slightly below it. The
    // clamp keeps the square root from giving NaN.
    double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
    // Two ellipses of this size pass through both points, with centres on opposite sides of the
    // chord. The two flags together choose one, and the sign selects it.
    if (large == sweep) coef = -coef;
    const Vec cp{coef * rx * d.y / ry, -coef * ry * d.x / rx};
    const Vec mid{(p0.x + p.x) / 2, (p0.y + p.y) / 2};
    const Vec c = geom_rotate(cp, phi);
    const Vec center{c.x + mid.x, c.y + mid.y};
    const auto angle = [](Vec u, Vec v) {
        const double a = std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
        return a;
    };
    // The start and end points relative to the centre, divided by the radii, so that they lie on
    // the unit circle and plain angles can be used.
    const Vec u{(d.x - cp.x) / rx, (d.y - cp.y) / ry};
    const Vec v{(-d.x - cp.x) / rx, (-d.y - cp.y) / ry};
    const double theta = angle({1, 0}, u);
    double delta = angle(u, v);
    // `atan2` gives an angle between -pi and pi, which may run the wrong way round. A full turn is
    // added or taken off so that the sign follows the sweep flag; for a half turn this also
    // settles whether -pi or pi came out.
    if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
    if (sweep && delta < 0) delta += 2 * std::numbers::pi;
    // A half turn needs two pieces. The small subtraction keeps rounding noise just above 2 from
    // making it three, and `max` leaves one piece for a tiny arc.
    const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-9)));
    const double step = delta / n;
    // The handle length that makes a cubic follow a circular arc of this angle: 0.5523 for a
    // quarter turn. It turns negative with the step, so the handles also point the right way for
    // arcs running backwards.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    const auto at = [&](double t) { return Vec{std::cos(t), std::sin(t)}; };
    const auto map = [&](Vec e) {
        const Vec r = geom_rotate({e.x * rx, e.y * ry}, phi);
        return Vec{r.x + center.x, r.y + center.y};
    };
    double t = theta;
    for (int i = 0; i < n; ++i) {
        const Vec a = at(t), b = at(t + step);
        // The handles lie along the tangents, the radius turned by a quarter: forward from the
        // start and back from the end. They are computed on the unit circle, and `map` then
        // applies radii, rotation and centre.
        const Vec c1{a.x - k * a.y, a.y + k * a.x};
        const Vec c2{b.x + k * b.y, b.y - k * b.x};
        // The last piece ends on the given point itself, not on the computed one, so rounding
        // leaves no gap before the next segment.
        out.cubic(map(c1), map(c2), i + 1 == n ? p : map(b));
        t += step;
    }
}

void geom_extend(pdfw::Rect& r, bool& any, Vec p) {
    const auto x = static_cast<float>(p.x), y = static_cast<float>(p.y);
    // The first point replaces whatever the rectangle held. Without the flag its initial value
    // would count as a point of the outline.
    if (!any) {
        r = {x, y, x, y};
        any = true;
        return;
    }
    r.x0 = std::min(r.x0, x);
    r.y0 = std::min(r.y0, y);
    r.x1 = std::max(r.x1, x);
    r.y1 = std::max(r.y1, y);
}

// The parameters in (0, 1) where one coordinate of a cubic turns.
void geom_cubic_extrema(double a, double b, double c, double d, double out[2], int& n) {
    // The coefficients of the derivative divided by 3, as qa t² + qb t + qc. For 0, 1, 1, 0 they
    // are 0, -2 and 1, so the curve turns at t = 0.5, where its value is 0.75.
    const double qa = -a + 3 * b - 3 * c + d, qb = 2 * (a - 2 * b + c), qc = b - a;
    n = 0;
    const auto keep = [&](double t) {
        // The ends are left out because the caller adds the segment's end points itself. At most
        // two values are kept, which is what `out` has room for.
        if (t > 0 && t < 1) out[n++] = t;
    };
    // Without a square term the quadratic formula would divide by zero, so the linear equation is
    // solved. If that has no slope either, the coordinate has no turning point to report.
    if (std::fabs(qa) < 1e-12) {
        if (std::fabs(qb) > 1e-12) keep(-qc / qb);
        return;
    }
    const double disc = qb * qb - 4 * qa * qc;
    if (disc < 0) return;
    const double r = std::sqrt(disc);
    keep((-qb + r) / (2 * qa));
    keep((-qb - r) / (2 * qa));
}

double geom_cubic_at(double a, double b, double c, double d, double t) {
    const double u = 1 - t;
    return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
}

} // namespace

// Also takes the separator after the number, so repeated calls walk through a list. On failure the
// text stays at the offending character, which lets callers stop there.
std::optional<double> take_number(std::string_view& s) {
    std::optional<double> v = geom_number_raw(s);
    if (v) geom_skip_separator(s);
    return v;
}

// Ends at the first thing that is not a number and returns what was read so far, so callers that
// need a certain count have to check the size.
std::vector<double> number_list(std::string_view s) {
    std::vector<double> out;
    geom_skip_spaces(s);
    while (std::optional<double> v = take_number(s)) out.push_back(*v);
    return out;
}

std::optional<double> parse_length(std::string_view s, double percent_of, double font_size) {
    std::optional<double> v = geom_number_raw(s);
    if (!v) return std::nullopt;
    while (!s.empty() && geom_space(s.back())) s.remove_suffix(1);
    // The unit must follow the number directly, and just trailing spaces are removed: "12px " is
    // 12, while "12 px" has the unit " px" and gives none.
    const std::string_view unit = s;
    if (unit.empty() || unit == "px") return v;
    if (unit == "%") return *v / 100 * percent_of;
    if (unit == "em") return *v * font_size;
    if (unit == "ex") return *v * font_size / 2;
    // Absolute units are converted at 96 user units per inch: 12pt is 16, 1pc is 16 and 2.54cm is
    // 96. An `ex` is taken as half the font size, without looking at a font.
    if (unit == "pt") return *v * 4 / 3;
    if (unit == "pc") return *v * 16;
    if (unit == "in") return *v * 96;
    if (unit == "cm") return *v * 96 / 2.54;
    if (unit == "mm") return *v * 96 / 25.4;
    return std::nullopt;
}

std::vector<double> length_list(std::string_view s, double percent_of, double font_size) {
    std::vector<double> out;
    std::size_t at = 0;
    while (at < s.size()) {
        while (at < s.size() && (geom_space(s[at]) || s[at] == ',')) ++at;
        std::size_t end = at;
        while (end < s.size() && !geom_space(s[end]) && s[end] != ',') ++end;
        // Reached when only separators were left, so a trailing comma adds no entry.
        if (end == at) break;
        std::optional<double> v = parse_length(s.substr(at, end - at), percent_of, font_size);
        // The first entry that is not a length ends the list, and the ones before it are kept.
        if (!v) break;
        out.push_back(*v);
        at = end;
    }
    return out;
}

// Runs one command per pass. A letter sets the command, and a pass that starts with anything else
// repeats the last one, so "L1 1 2 2" is two lines. Each command updates the current point and the
// last control point, which the relative and smooth forms depend on.
Shape parse_path_data(std::string_view d) {
    Shape out;
    Vec cur, start, last_ctrl;
    char prev = 0;  // the previous command, for the smooth forms
    char cmd = 0;
    geom_skip_spaces(d);
    while (!d.empty()) {
        const char c = d.front();
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            cmd = c;
            d.remove_prefix(1);
            geom_skip_spaces(d);
        } else if (cmd == 0 || cmd == 'z' || cmd == 'Z') {
            break;  // numbers without a command
        }
        // Clearing this bit gives the upper-case letter, so both forms of a command share a case,
        // and `rel` remembers which one it was.
        const char up = static_cast<char>(cmd & ~0x20);
        const bool rel = cmd >= 'a';
        // For a relative command all points of a segment count from the current point at its
        // start, since `cur` changes only once the segment is complete. A relative move at the
        // very beginning starts from the origin.
        const Vec base = rel ? cur : Vec{};
        const auto pt = [&](std::optional<double> x, std::optional<double> y) -> std::optional<Vec> {
            if (!x || !y) return std::nullopt;
            return Vec{base.x + *x, base.y + *y};
        };
        if (out.segs.empty() && up != 'M') break;  // data must start with a move
        bool ok = true;
        switch (up) {
        case 'M': {
            // The second number is read only if the first was there, so an incomplete pair leaves
            // the rest of the text alone and `pt` returns none.
            auto x = take_number(d);
            auto y = x ? take_number(d) : std::nullopt;
            auto p = pt(x, y);
            if (!p) { ok = false; break; }
            out.move(*p);
            cur = start = *p;
            cmd = rel ? 'l' : 'L';  // later pairs are lines
            prev = 'M';
            last_ctrl = cur;
            continue;
        }
        case 'Z':
            // The close stores the subpath's start, and the current point returns there, so a
            // relative command after it counts from that point. Numbers directly after a close end
            // the parse.
            out.close(start);
            cur = start;
            prev = 'Z';
            last_ctrl = cur;
            geom_skip_spaces(d);
            continue;
        case 'L': {
            auto x = take_number(d);
            auto y = x ? take_number(d) : std::nullopt;
            auto p = pt(x, y);
            if (!p) { ok = false; break; }
            out.line(*p);
            cur = *p;
            break;
        }
        case 'H': case 'V': {
            auto v = take_number(d);
            if (!v) { ok = false; break; }
            // The other coordinate is carried over from the current point, so just one is read.
            Vec p = cur;
            if (up == 'H') p.x = (rel ? cur.x : 0) + *v;
            else p.y = (rel ? cur.y : 0) + *v;
            out.line(p);
            cur = p;
            break;
        }
        case 'C': case 'S': case 'Q': case 'T': {
            std::optional<Vec> c1, c2, p;
            if (up == 'C') {
                auto a = take_number(d); auto b = a ? take_number(d) : std::nullopt; c1 = pt(a, b);
            }
            if (up == 'C' || up == 'S' || up == 'Q') {
                // `c2` holds the second control point of C and S and also the single one of Q. T
                // has none and goes straight to its end point.
                auto a = take_number(d); auto b = a ? take_number(d) : std::nullopt; c2 = pt(a, b);
                if (!c2) { ok = false; break; }
                if (up == 'C' && !c1) { ok = false; break; }
            }
            {
                auto a = take_number(d); auto b = a ? take_number(d) : std::nullopt; p = pt(a, b);
            }
            if (!p) { ok = false; break; }
            const char pu = static_cast<char>(prev & ~0x20);
            // A smooth command mirrors the last control point through the current one, but only
            // after a curve of its own family. With control (30, 60) and current point (60, 0) it
            // gets (90, -60); after a line it uses the current point.
            const Vec reflected = (up == 'S' && (pu == 'C' || pu == 'S')) || (up == 'T' && (pu == 'Q' || pu == 'T'))
                                      ? Vec{2 * cur.x - last_ctrl.x, 2 * cur.y - last_ctrl.y}
                                      : cur;
            if (up == 'C') {
                out.cubic(*c1, *c2, *p);
                last_ctrl = *c2;
            } else if (up == 'S') {
                out.cubic(reflected, *c2, *p);
                last_ctrl = *c2;
            } else {
                const Vec q = up == 'Q' ? *c2 : reflected;
                // Raises the quadratic to an equal cubic by putting each handle two thirds of the
                // way to its control point. From (0,0) over (30,60) to (60,0) the handles are
                // (20,40) and (40,40).
                out.cubic({cur.x + 2.0 / 3 * (q.x - cur.x), cur.y + 2.0 / 3 * (q.y - cur.y)},
                          {p->x + 2.0 / 3 * (q.x - p->x), p->y + 2.0 / 3 * (q.y - p->y)}, *p);
                // Keeps the quadratic's own control point, not a handle of the cubic, so a chain
                // of T commands mirrors the right point.
                last_ctrl = q;
            }
            cur = *p;
            // The curve cases skip the end of the loop, where `last_ctrl` would be set to the
            // current point and the control point needed by S and T would be lost.
            prev = cmd;
            continue;
        }
        case 'A': {
            auto rx = take_number(d);
            auto ry = rx ? take_number(d) : std::nullopt;
            auto rot = ry ? take_number(d) : std::nullopt;
            auto large = rot ? geom_flag(d) : std::nullopt;
            auto sweep = large ? geom_flag(d) : std::nullopt;
            auto x = sweep ? take_number(d) : std::nullopt;
            auto y = x ? take_number(d) : std::nullopt;
            auto p = pt(x, y);
            if (!p) { ok = false; break; }
            // The arc starts from the old current point, so `cur` may be moved only afterwards.
            geom_arc(out, cur, *rx, *ry, *rot, *large, *sweep, *p);
            cur = *p;
            break;
        }
        default: ok = false; break;
        }
        // The breaks inside the switch leave just the switch. This one ends the parse: the
        // incomplete segment is dropped and the earlier ones are returned.
        if (!ok) break;
        prev = cmd;
        last_ctrl = cur;
    }
    return out;
}

Shape rect_shape(double x, double y, double w, double h, double rx, double ry) {
    Shape s;
    // Each radius is limited to half its side on its own: a 100 by 40 rectangle with radii of 30
    // gets 30 and 20. If either is zero or less, the corners are square.
    rx = std::min(rx, w / 2);
    ry = std::min(ry, h / 2);
    if (rx <= 0 || ry <= 0) {
        s.move({x, y});
        s.line({x + w, y});
        s.line({x + w, y + h});
        s.line({x, y + h});
        s.close({x, y});
        return s;
    }
    const double k = 0.5522847498307936;
    const double kx = rx * k, ky = ry * k;
    // Starts after the top left corner and runs along the top to the right, then down, so the
    // order of points and the direction match those of the square form.
    s.move({x + rx, y});
    s.line({x + w - rx, y});
    s.cubic({x + w - rx + kx, y}, {x + w, y + ry - ky}, {x + w, y + ry});
    s.line({x + w, y + h - ry});
    s.cubic({x + w, y + h - ry + ky}, {x + w - rx + kx, y + h}, {x + w - rx, y + h});
    s.line({x + rx, y + h});
    s.cubic({x + rx - kx, y + h}, {x, y + h - ry + ky}, {x, y + h - ry});
    s.line({x, y + ry});
    s.cubic({x, y + ry - ky}, {x + rx - kx, y}, {x + rx, y});
    s.close({x + rx, y});
    return s;
}

Shape ellipse_shape(double cx, double cy, double rx, double ry) {
    Shape s;
    const double kx = rx * 0.5522847498307936, ky = ry * 0.5522847498307936;
    // Starts at the rightmost point and goes through increasing y first, in four quarter arcs with
    // the same handle factor as the rounded rectangle.
    s.move({cx + rx, cy});
    s.cubic({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    s.cubic({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    s.cubic({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    s.cubic({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    s.close({cx + rx, cy});
    return s;
}

Shape poly_shape(std::string_view points, bool closed) {
    const std::vector<double> v = number_list(points);
    Shape s;
    // Fewer than two points give an empty shape.
    if (v.size() < 4) return s;
    // An odd number at the end has no partner and is left out: "0,0 10,0 5" is a single line.
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
        if (i == 0) s.move({v[0], v[1]});
        else s.line({v[i], v[i + 1]});
    }
    if (closed) s.close({v[0], v[1]});
    return s;
}

// Measures the curve itself, not its control points, so a cubic that does not reach its handles
// gets a tight box. Stroke width plays no part.
std::optional<pdfw::Rect> shape_bounds(const Shape& shape) {
    pdfw::Rect r;
    bool any = false;
    Vec cur;
    for (const Seg& s : shape.segs) {
        if (s.kind == Seg::Kind::Cubic) {
            double ts[2];
            int n = 0;
            // Each turning point is added as a full point of the curve, so neither coordinate can
            // widen the box beyond what is drawn. The second call reuses `ts` and sets `n` anew.
            geom_cubic_extrema(cur.x, s.c1.x, s.c2.x, s.p.x, ts, n);
            for (int i = 0; i < n; ++i)
                geom_extend(r, any, {geom_cubic_at(cur.x, s.c1.x, s.c2.x, s.p.x, ts[i]),
                                     geom_cubic_at(cur.y, s.c1.y, s.c2.y, s.p.y, ts[i])});
            geom_cubic_extrema(cur.y, s.c1.y, s.c2.y, s.p.y, ts, n);
            for (int i = 0; i < n; ++i)
                geom_extend(r, any, {geom_cubic_at(cur.x, s.c1.x, s.c2.x, s.p.x, ts[i]),
                                     geom_cubic_at(cur.y, s.c1.y, s.c2.y, s.p.y, ts[i])});
        }
        geom_extend(r, any, s.p);
        cur = s.p;
    }
    // An empty shape has no box, and an infinite coordinate, as read from 1e999, gives none
    // either.
    if (!any || !std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) || !std::isfinite(r.y1))
        return std::nullopt;
    return r;
}

// A close passes no point on, since the path itself knows where its subpath began.
pdfw::Path to_path(const Shape& shape) {
    pdfw::Path p;
    const auto f = [](Vec v) { return pdfw::Point{static_cast<float>(v.x), static_cast<float>(v.y)}; };
    for (const Seg& s : shape.segs) {
        switch (s.kind) {
        case Seg::Kind::Move: p.move_to(f(s.p)); break;
        case Seg::Kind::Line: p.line_to(f(s.p)); break;
        case Seg::Kind::Cubic: p.cubic_to(f(s.c1), f(s.c2), f(s.p)); break;
        case Seg::Kind::Close: p.close(); break;
        }
    }
    return p;
}

pdfw::Path rect_path(const pdfw::Rect& r) {
    pdfw::Path p;
    p.rect(r);
    return p;
}

// Functions are combined from left to right so that the rightmost acts on a point first:
// "translate(10 0) scale(2)" takes x = 1 to 12. One unknown name, wrong argument count or missing
// parenthesis rejects the whole list.
std::optional<pdfw::Transform> parse_transform(std::string_view s) {
    pdfw::Transform t;
    geom_skip_spaces(s);
    while (!s.empty()) {
        const std::size_t open = s.find('(');
        if (open == std::string_view::npos) return std::nullopt;
        std::string_view name = s.substr(0, open);
        while (!name.empty() && geom_space(name.back())) name.remove_suffix(1);
        const std::size_t close = s.find(')', open);
        if (close == std::string_view::npos) return std::nullopt;
        const std::vector<double> a = number_list(s.substr(open + 1, close - open - 1));
        s.remove_prefix(close + 1);
        geom_skip_separator(s);
        pdfw::Transform m;
        const auto fl = [](double v) { return static_cast<float>(v); };
        const double deg = std::numbers::pi / 180;
        if (name == "matrix" && a.size() == 6) {
            m = {fl(a[0]), fl(a[1]), fl(a[2]), fl(a[3]), fl(a[4]), fl(a[5])};
        } else if (name == "translate" && (a.size() == 1 || a.size() == 2)) {
            m = pdfw::Transform::translate(fl(a[0]), a.size() == 2 ? fl(a[1]) : 0);
        } else if (name == "scale" && (a.size() == 1 || a.size() == 2)) {
            m = pdfw::Transform::scale(fl(a[0]), fl(a.size() == 2 ? a[1] : a[0]));
        } else if (name == "rotate" && (a.size() == 1 || a.size() == 3)) {
            const double c = std::cos(a[0] * deg), sn = std::sin(a[0] * deg);
            // `rotate` with three numbers turns about a point: it is moved to the origin, rotated
            // there and moved back. `concat` applies its second argument first, which is why the
            // negative shift is innermost.
            m = {fl(c), fl(sn), fl(-sn), fl(c), 0, 0};
            if (a.size() == 3)
                m = pdfw::concat(pdfw::Transform::translate(fl(a[1]), fl(a[2])),
                                 pdfw::concat(m, pdfw::Transform::translate(fl(-a[1]), fl(-a[2]))));
        } else if (name == "skewX" && a.size() == 1) {
            m = {1, 0, fl(std::tan(a[0] * deg)), 1, 0, 0};
        } else if (name == "skewY" && a.size() == 1) {
            m = {1, fl(std::tan(a[0] * deg)), 0, 1, 0, 0};
        } else {
            return std::nullopt;
        }
        t = pdfw::concat(t, m);
    }
    return t;
}

std::optional<ViewBox> parse_view_box(std::string_view s) {
    const std::vector<double> v = number_list(s);
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes;
    // `view_box_transform` divides by both.
    if (v.size() != 4 || !(v[2] > 0) || !(v[3] > 0)) return std::nullopt;
    return ViewBox{v[0], v[1], v[2], v[3]};
}

pdfw::Transform view_box_transform(const ViewBox& vb, std::string_view par, double x, double y, double w, double h) {
    geom_skip_spaces(par);
    // A leading `defer` is skipped, so the alignment is read from the word after it.
    if (par.substr(0, 5) == "defer") par.remove_prefix(5), geom_skip_spaces(par);
    const std::size_t sp = par.find_first_of(" \t\n");
    const std::string_view align = par.substr(0, sp);
    const bool slice = sp != std::string_view::npos && par.find("slice", sp) != std::string_view::npos;
    double sx = w / vb.w, sy = h / vb.h;
    double tx = x, ty = y;
    if (align == "none") {
        tx -= vb.x * sx;
        ty -= vb.y * sy;
    } else {
        // One scale serves both axes, the smaller to fit the box whole and the larger to cover the
        // area. A box of 100 by 50 in 200 by 200 has scales 2 and 4, so it gets 2, or 4 with
        // `slice`.
        const double s = slice ? std::max(sx, sy) : std::min(sx, sy);
        sx = sy = s;
        const std::string_view a = align.empty() ? "xMidYMid" : align;
        // The share of the spare room that goes before the content: none, all or half. Words that
        // are not recognised centre it.
        const double fx = a.substr(0, 4) == "xMin" ? 0 : a.substr(0, 4) == "xMax" ? 1 : 0.5;
        const double fy = a.size() >= 8 && a.substr(4, 4) == "YMin" ? 0 : a.size() >= 8 && a.substr(4, 4) == "YMax" ? 1 : 0.5;
        // In the example above 200 - 50 * 2 leaves 100 units of height, and centring moves the
        // content down by 50. With `slice` the spare width is 200 - 400, so it starts at -100 and
        // overflows on both sides. The last term brings the box's own origin to the corner.
        tx += (w - vb.w * s) * fx - vb.x * s;
        ty += (h - vb.h * s) * fy - vb.y * s;
    }
    return {static_cast<float>(sx), 0, 0, static_cast<float>(sy), static_cast<float>(tx), static_cast<float>(ty)};
}

// Gives one vertex per segment, at its end point, with the directions in radians in which the
// outline arrives and leaves. Directions are gathered first, because a vertex needs the start of
// the segment after it.
std::vector<Vertex> shape_vertices(const Shape& shape) {
    // Directions of each segment at its start and end.
    struct Dir {
        Vec from, to;
        double start = 0, end = 0;
        bool move = false;
    };
    const auto dir = [](Vec a, Vec b) { return std::atan2(b.y - a.y, b.x - a.x); };
    std::vector<Vertex> out;
    Vec cur;
    std::vector<Dir> dirs;
    for (const Seg& s : shape.segs) {
        Dir d;
        d.from = cur;
        d.to = s.p;
        switch (s.kind) {
        case Seg::Kind::Move: d.move = true; break;
        case Seg::Kind::Line:
        case Seg::Kind::Close: d.start = d.end = dir(cur, s.p); break;
        case Seg::Kind::Cubic: {
            // A control point that coincides with its end gives no direction, so the next distinct
            // point is used. With (0,0), (0,0), (10,10), (10,0) the curve starts towards (10,10),
            // at 45 degrees.
            const Vec a = (s.c1.x != cur.x || s.c1.y != cur.y) ? s.c1 : (s.c2.x != cur.x || s.c2.y != cur.y) ? s.c2 : s.p;
            const Vec b = (s.c2.x != s.p.x || s.c2.y != s.p.y) ? s.c2 : (s.c1.x != s.p.x || s.c1.y != s.p.y) ? s.c1 : cur;
            d.start = dir(cur, a);
            d.end = dir(b, s.p);
            break;
        }
        }
        dirs.push_back(d);
        cur = s.p;
    }
    for (std::size_t i = 0; i < dirs.size(); ++i) {
        const Dir& d = dirs[i];
        // A following move starts another subpath, so its direction does not count and this vertex
        // is treated as the last one of its own.
        const Dir* next = i + 1 < dirs.size() && !dirs[i + 1].move ? &dirs[i + 1] : nullptr;
        if (d.move) {
            // The first vertex has nothing arriving, so the leaving direction serves for both; a
            // move with no segment after it gets 0.
            const double o = next ? next->start : 0;
            out.push_back({d.to, o, o});
            continue;
        }
        const double in = d.end;
        // At the end of a subpath nothing leaves, so the arriving direction is repeated.
        const double o = next ? next->start : in;
        out.push_back({d.to, in, o});
    }
    return out;
}

} // namespace glyve::svgdraw
