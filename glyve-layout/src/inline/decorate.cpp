/*
 * Adds the shapes of one decoration to a frame that holds or will hold the text. A highlight
 * becomes boxes put in front of the item list, so they paint first; the other kinds become one
 * stroke or, when evading, several. For an evading line, the crossings of all glyphs are gathered
 * in the caller's scratch, sorted, and the stretches between neighbours drawn. Scratch contents
 * last for one line only, while glyph boxes are kept for the whole process behind a lock.
 */
#include "glyve-layout/src/inline/decorate.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <shared_mutex>
#include <unordered_map>
#include <type_traits>

#include "glyve-layout/src/shapes/styled_rect.hpp"
#include "glyve-library/src/foundations/gradient.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-library/src/text/edges.hpp"
#include "glyve-library/src/text/font_outline.hpp"
#include "glyve-library/src/visualize/color_convert.hpp"
#include "glyve-library/src/visualize/stroke_cast.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

// Both are in em: at 10 pt the clearance is 0.8 pt and the shortest piece drawn is 1.62 pt.
constexpr double kGapEm = 0.08;
constexpr double kMinWidthEm = 0.162;
// Roots a hair outside [0, 1] are rounding, not a miss.
constexpr double kRootSlack = 1e-9;

// Turns NaN and infinities into 0, so that an overflowing product cannot reach the geometry or
// trip the NaN assertions.
double deco_finite(double v) noexcept { return std::isfinite(v) ? v : 0.0; }

// The fill as a decoration paints it: gradients and tilings span the
// parent, so a line continues the text's gradient instead of restarting.
Paint deco_paint(const Paint& fill) {
    // The cases are positions in the paint's variant and must follow its order if that changes.
    switch (fill.index()) {
    case 1: return *Paint::from_value(Value(gradient_relative_to_parent(fill.value().gradient())));
    case 2: return *Paint::from_value(Value(tiling_relative_to_parent(fill.value().tiling())));
    default: return fill;
    }
}

// Inserts the block in one go, which keeps its order; prepending item by item would reverse it.
// The items are moved from.
void deco_insert_front(Frame& frame, std::span<PositionedItem> items) {
    std::vector<PositionedItem>& list = frame_items_make_mut(frame);
    list.insert(list.begin(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
}

void deco_highlight(Frame& frame, const HighlightDeco& hl, Abs extent, const TextItem& item, Abs width, Abs shift,
                    Point pos) {
    // Both are distances from the baseline, top upwards and bottom downwards, and start at 0, so
    // the box always touches the baseline. Glyph tops of 7 and 5 with bottoms of 0 and 2 give a
    // height of 9, starting 7 above the baseline.
    double top = 0;
    double bottom = 0;
    for (const Glyph& g : item.glyphs) {
        EdgeBounds bounds = EdgeGlyph{g.id, std::nullopt};
        const auto [t, b] = text_edge_resolve(item.font, hl.top_edge, hl.bottom_edge, bounds, item.size);
        GLV_ASSERT(!std::isnan(t.to_raw()) && !std::isnan(b.to_raw()), "float is NaN");
        top = std::max(top, t.to_raw());
        bottom = std::max(bottom, b.to_raw());
    }
    // The extent is added on both sides: a width of 30 with an extent of 2 gives a box 34 wide
    // that starts 2 further left.
    const Size size{Abs::from_raw(deco_finite(width.to_raw() + 2 * extent.to_raw())), Abs::from_raw(top + bottom)};
    const Point origin{Abs::from_raw(pos.x.to_raw() - extent.to_raw()),
                       Abs::from_raw(deco_finite(pos.y.to_raw() - top - shift.to_raw()))};
    SmallVec<Shape, 4> shapes = styled_rect_shapes(size, hl.radius, hl.fill, hl.stroke);
    SmallVec<PositionedItem, 4> placed;
    for (Shape& shape : shapes) {
        shape.span = Span::detached();
        placed.push_back(PositionedItem{origin, FrameItem(std::move(shape))});
    }
    deco_insert_front(frame, std::span<PositionedItem>(placed.begin(), placed.size()));
}

struct LineMetrics {
    double position = 0; // em, up
    double thickness = 0;
};

template <class L>
LineMetrics line_metrics(const FontMetrics& m) {
    // Every type but the first two gets the overline metrics, so a new kind of line needs a branch
    // of its own.
    if constexpr (std::is_same_v<L, UnderlineDeco>) return {m.underline_position, m.underline_thickness};
    else if constexpr (std::is_same_v<L, StrikethroughDeco>) return {m.strikethrough_position, m.strikethrough_thickness};
    else return {m.overline_position, m.overline_thickness};
}

// Glyph boxes by font identity and glyph, shared by every layout thread:
// a compact-font glyph's box costs a charstring run (about a microsecond),
// and the same glyphs come back in every evading line. Bounded: past the
// limit, boxes are read from the font again.
struct BoxKey {
    Hash128 font;
    uint16_t glyph = 0;
    friend bool operator==(const BoxKey&, const BoxKey&) = default;
};
struct BoxKeyHasher {
    std::size_t operator()(const BoxKey& k) const noexcept {
        // The multiplication spreads the 16-bit glyph id over the word, so that glyphs of one font
        // differ in more than their low bits.
        return Hash128Hasher{}(k.font) ^ (static_cast<std::size_t>(k.glyph) * 0xff51afd7ed558ccdULL);
    }
};
struct GlyphBoxCache {
    std::shared_mutex mutex;
    // An empty optional is stored as well, so a glyph without a box is not looked up in the font
    // again.
    std::unordered_map<BoxKey, std::optional<GlyphBox>, BoxKeyHasher> boxes;
};
constexpr std::size_t kMaxCachedBoxes = 1 << 20;

std::optional<GlyphBox> cached_glyph_box(const Font& font, uint16_t glyph) {
    // Allocated once and never freed, so no destructor runs at exit while another thread may still
    // be using the map.
    static GlyphBoxCache* const cache = new GlyphBoxCache();
    const BoxKey key{font.hash128(), glyph};
    {
        std::shared_lock lock(cache->mutex);
        const auto it = cache->boxes.find(key);
        if (it != cache->boxes.end()) return it->second;
    }
    // Read without holding the lock, so a slow glyph does not stall other threads. Two threads may
    // compute the same box; emplace keeps the first and ignores the second.
    const std::optional<GlyphBox> box = font.glyph_box(glyph);
    std::unique_lock lock(cache->mutex);
    if (cache->boxes.size() < kMaxCachedBoxes) cache->boxes.emplace(key, box);
    return box;
}

template <class T, std::size_t N>
void small_vec_empty(SmallVec<T, N>& v) {
    // Emptied one by one: the heap block, once grown, is kept.
    while (!v.empty()) v.pop_back();
}

// Crossings of the line at `y` with the outlines of the glyphs whose box
// reaches it. Each distinct glyph is measured and drawn once; its crossings
// are kept relative to its origin and moved to each place it occurs.
void evade_crossings(const TextItem& item, Point pos, double y, DecorateScratch& scratch) {
    const double size = item.size.to_raw();
    const double upem = item.font.units_per_em();
    small_vec_empty(scratch.glyphs);
    small_vec_empty(scratch.relative);
    double x = pos.x.to_raw();
    for (const Glyph& g : item.glyphs) {
        // The glyph's offset moves only the glyph, while its advance moves the pen for all that
        // follow.
        const double gx = x + deco_finite(g.x_offset.get() * size);
        x += deco_finite(g.x_advance.get() * size);
        const EvadeGlyph* seen = nullptr;
        for (const EvadeGlyph& e : scratch.glyphs) {
            if (e.id == g.id) {
                seen = &e;
                break;
            }
        }
        if (!seen) {
            // Records where this glyph's crossings will begin. The count stays 0 when the box
            // misses the line or there is no outline, and the glyph then adds nothing wherever it
            // recurs.
            EvadeGlyph e{g.id, false, static_cast<uint32_t>(scratch.relative.size()), 0};
            if (const std::optional<GlyphBox> box = cached_glyph_box(item.font, g.id)) {
                // Font units grow upwards and the frame downwards, so the sign flips and y_max
                // becomes the top. At size 10 with 1000 units per em, a box from -200 to 700
                // covers y from -7 to 2.
                const double top = -deco_finite(box->y_max / upem * size);
                const double bottom = -deco_finite(box->y_min / upem * size);
                e.reaches = top <= y && y <= bottom;
            }
            if (e.reaches) {
                scratch.outline.restart(static_cast<float>(upem), item.size, Abs::zero());
                if (outline_glyph(item.font, g.id, scratch.outline)) {
                    small_vec_empty(scratch.crossings);
                    path_line_crossings(scratch.outline.path(), y, scratch.crossings);
                    for (const double c : scratch.crossings) scratch.relative.push_back(c);
                    e.count = static_cast<uint32_t>(scratch.crossings.size());
                }
            }
            scratch.glyphs.push_back(e);
            // Taken after the push, which may move the elements to a larger block; the pointer is
            // not kept beyond this glyph.
            seen = &scratch.glyphs[scratch.glyphs.size() - 1];
        }
        // A stored crossing of 1.5 for a glyph placed at 20 and again at 45 gives 21.5 and 46.5.
        for (uint32_t k = 0; k < seen->count; ++k) scratch.line.push_back(gx + scratch.relative[seen->first + k]);
    }
}

template <class L>
void deco_line(Frame& frame, const L& line, Abs extent, const TextItem& item, Abs width, Abs shift, Point pos,
               DecorateScratch& scratch) {
    bool evade = false;
    // A strikethrough never evades, so it runs through the glyphs in one piece.
    if constexpr (!std::is_same_v<L, StrikethroughDeco>) evade = line.evade;
    const double size = item.size.to_raw();
    const LineMetrics metrics = line_metrics<L>(item.font.metrics());

    // A font position of -0.1 em at size 10 becomes +1, just below the baseline. An offset set on
    // the decoration already counts downwards and is used as it is; the shift is taken off either
    // one.
    double offset = line.offset ? line.offset->to_raw() : deco_finite(-metrics.position * size);
    offset = deco_finite(offset - shift.to_raw());

    FixedStroke fallback;
    fallback.paint = deco_paint(item.fill);
    fallback.thickness = Abs::from_raw(deco_finite(metrics.thickness * size));
    const FixedStroke stroke = stroke_complete_with(line.stroke, std::move(fallback));

    const double gap = deco_finite(kGapEm * size);
    const double min_width = deco_finite(kMinWidthEm * size);
    const double start = pos.x.to_raw() - extent.to_raw();
    const double end = pos.x.to_raw() + width.to_raw() + extent.to_raw();
    const double y = pos.y.to_raw() + offset;

    const auto segment = [&](double from, double to) {
        // The minimum applies to cut lines only; an unbroken line is drawn however short it is.
        if (evade && to - from < min_width) return;
        Shape shape;
        shape.geometry = LineGeometry{Point{Abs::from_raw(deco_finite(to - from)), Abs::zero()}};
        // Every piece owns its stroke, so the shared one is cloned and not moved.
        shape.stroke = clone_fixed_stroke(stroke);
        const Point at{Abs::from_raw(deco_finite(from)), Abs::from_raw(deco_finite(y))};
        if (line.background) frame_prepend(frame, at, FrameItem(std::move(shape)));
        else frame_push(frame, at, FrameItem(std::move(shape)));
    };

    if (!evade) {
        segment(start, end);
        return;
    }
    Crossings& crossings = scratch.line;
    small_vec_empty(crossings);
    // Takes the offset and not y, because outlines are drawn relative to the baseline; x does
    // include the item's position.
    evade_crossings(item, pos, offset, scratch);
    // The two ends are entered one gap further out, since the loop trims a gap from each side.
    // With a line from 0 to 30 at size 10 and crossings at 10 and 12, the pieces are 0 to 9.2 and
    // 12.8 to 30; the 0.4 between 10.8 and 11.2 is too short and dropped.
    crossings.push_back(start - gap);
    crossings.push_back(end + gap);
    // A NaN would break the ordering that std::sort relies on.
    for (const double c : crossings) GLV_ASSERT(!std::isnan(c), "float is NaN");
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
        const double l = crossings[i], r = crossings[i + 1];
        // Neighbours between one and two gaps apart get past this test, but their piece has a
        // negative length and segment drops it.
        if (r - l < gap) continue;
        segment(l + gap, r - gap);
    }
}

void push_root(double t, double x0, double x1, double x2, double x3, int degree, Crossings& out) {
    // Written as a negation so that a NaN root is rejected too. Roots within the slack are then
    // clamped onto the segment's end.
    if (!(t >= -kRootSlack && t <= 1 + kRootSlack)) return;
    t = std::clamp(t, 0.0, 1.0);
    const double u = 1 - t;
    double x = 0;
    // Evaluates the segment's x at t from its control points: for a line from 2 to 6 and t = 0.25
    // that is 3. Lower degrees ignore the points they do not use.
    switch (degree) {
    case 1: x = u * x0 + t * x1; break;
    case 2: x = u * u * x0 + 2 * u * t * x1 + t * t * x2; break;
    default: x = u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3; break;
    }
    out.push_back(x);
}

// The real roots of a t² + b t + c (or of the lower degrees), in any order.
template <class F>
void solve_quadratic(double a, double b, double c, F&& root) {
    const double scale = std::max({std::abs(a), std::abs(b), std::abs(c)});
    if (scale == 0) return;
    // Small is judged against the largest coefficient, so the outcome does not depend on the text
    // size. Dividing by a nearly zero a would throw the roots far off.
    if (std::abs(a) <= 1e-12 * scale) {
        if (std::abs(b) > 1e-12 * scale) root(-c / b);
        return;
    }
    const double disc = b * b - 4 * a * c;
    if (disc < 0) return;
    const double s = std::sqrt(disc);
    // The stable pair: no cancellation between b and the root.
    const double q = -0.5 * (b + std::copysign(s, b));
    // For t² - 3t + 2, q is 2 and the roots are 2 / 1 and 2 / 2. A double root is reported twice,
    // which only adds a pair with no distance between them. q is 0 only when b and the
    // discriminant both are.
    if (q != 0) {
        root(q / a);
        root(c / q);
    } else {
        root(-b / (2 * a));
    }
}

// The real roots of a t³ + b t² + c t + d by Cardano's method.
template <class F>
void solve_cubic(double a, double b, double c, double d, F&& root) {
    const double scale = std::max({std::abs(a), std::abs(b), std::abs(c), std::abs(d)});
    if (scale == 0) return;
    if (std::abs(a) <= 1e-12 * scale) {
        solve_quadratic(b, c, d, root);
        return;
    }
    // Substituting t = s - A / 3 removes the square term and leaves s³ + p s + q; shift turns each
    // s back into t.
    const double A = b / a, B = c / a, C = d / a;
    const double p = B - A * A / 3;
    const double q = 2 * A * A * A / 27 - A * B / 3 + C;
    const double shift = -A / 3;
    const double disc = q * q / 4 + p * p * p / 27;
    if (disc > 0) {
        const double s = std::sqrt(disc);
        root(std::cbrt(-q / 2 + s) + std::cbrt(-q / 2 - s) + shift);
    } else if (p == 0) {
        root(shift);
    } else {
        // Three real roots (two of them equal when disc is 0).
        const double r = 2 * std::sqrt(-p / 3);
        // For t³ - 6t² + 11t - 6, p is -1, q is 0 and shift is 2, so phi is 30 degrees and the
        // roots come out as 3, 2 and 1. The clamp keeps rounding from pushing the argument outside
        // the domain of acos.
        const double phi = std::acos(std::clamp(3 * q / (p * r), -1.0, 1.0)) / 3;
        for (int k = 0; k < 3; ++k) root(r * std::cos(phi - 2 * std::numbers::pi * k / 3) + shift);
    }
}

} // namespace

void path_line_crossings(std::span<const PathElement> path, double y, Crossings& out) {
    PathPoint current{}, start{};
    const auto line = [&](PathPoint a, PathPoint b) {
        const double y0 = a.y - y, y1 = b.y - y;
        // A horizontal segment adds no crossing even when it lies on the line, and would divide by
        // zero below.
        if (y0 == y1) return;
        if ((y0 > 0 && y1 > 0) || (y0 < 0 && y1 < 0)) return;
        // Heights of -2 and 6 relative to the line give t = 2 / 8 = 0.25. An end exactly on the
        // line counts, so a corner there is reported by both of its segments.
        push_root(y0 / (y0 - y1), a.x, b.x, 0, 0, 1, out);
    };
    for (const PathElement& e : path) {
        switch (e.tag) {
        case PathTag::Move:
            current = start = e.points[0];
            break;
        case PathTag::Line:
            line(current, e.points[0]);
            current = e.points[0];
            break;
        case PathTag::Quad: {
            const double p0 = current.y - y, p1 = e.points[0].y - y, p2 = e.points[1].y - y;
            // A curve stays within the hull of its control points, so when all lie strictly on one
            // side it cannot cross and the solver is skipped.
            if (!((p0 > 0 && p1 > 0 && p2 > 0) || (p0 < 0 && p1 < 0 && p2 < 0))) {
                solve_quadratic(p0 - 2 * p1 + p2, 2 * (p1 - p0), p0, [&](double t) {
                    push_root(t, current.x, e.points[0].x, e.points[1].x, 0, 2, out);
                });
            }
            current = e.points[1];
            break;
        }
        case PathTag::Cubic: {
            const double p0 = current.y - y, p1 = e.points[0].y - y, p2 = e.points[1].y - y, p3 = e.points[2].y - y;
            if (!((p0 > 0 && p1 > 0 && p2 > 0 && p3 > 0) || (p0 < 0 && p1 < 0 && p2 < 0 && p3 < 0))) {
                // The control heights are rewritten as polynomial coefficients in t, and each root
                // then yields an x from the control points.
                solve_cubic(-p0 + 3 * p1 - 3 * p2 + p3, 3 * p0 - 6 * p1 + 3 * p2, -3 * p0 + 3 * p1, p0, [&](double t) {
                    push_root(t, current.x, e.points[0].x, e.points[1].x, e.points[2].x, 3, out);
                });
            }
            current = e.points[2];
            break;
        }
        case PathTag::Close:
            // Adds the implied segment back to the subpath's start; if the path is already there,
            // its length is zero and it adds nothing. Subpaths that end without a close stay open.
            line(current, start);
            current = start;
            break;
        }
    }
}

void decorate_text_item(Frame& frame, const Decoration& deco, const TextItem& item, Abs width, Abs shift, Point pos,
                        DecorateScratch& scratch) {
    std::visit(
        [&](const auto& line) {
            using L = std::decay_t<decltype(line)>;
            // A highlight needs no scratch. For the lines it is overwritten, so one scratch must
            // not serve two threads at once.
            if constexpr (std::is_same_v<L, HighlightDeco>) deco_highlight(frame, line, deco.extent, item, width, shift, pos);
            else deco_line(frame, line, deco.extent, item, width, shift, pos, scratch);
        },
        deco.line);
}

} // namespace glyve
