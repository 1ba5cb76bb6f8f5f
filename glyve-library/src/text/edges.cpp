/*
 * Turns a top and a bottom edge into a height above the baseline and a depth below it.
 * `text_edge_resolve` first fills the glyph box in the caller's bounds source if an edge needs it,
 * then hands over to `text_edges_from_metrics`, which touches no font. Edge lengths and font
 * metrics count upwards while depth counts downwards, so each bottom value is negated on the way
 * out.
 */
#include "glyve-library/src/text/edges.hpp"

#include <atomic>
#include <cmath>

namespace glyve {

namespace {

// Relaxed order is enough, since the count is a bare total that publishes no other data.
std::atomic<uint64_t> g_edge_box_reads{0};

// A fraction of the em at the size, in raw units; 0 when not finite.
double edge_scaled(double fraction, Abs size) noexcept {
    const double v = fraction * size.to_raw();
    return std::isfinite(v) ? v : 0.0;
}

// At a size of 10pt, 1pt + 0.25em gives 1 + 2.5 = 3.5pt. An em part that overflows drops out by
// itself and leaves the absolute part standing.
double edge_length(const Length& length, Abs size) noexcept {
    // Scalar turns a sum that is no number into 0.
    return Scalar(length.abs.to_raw() + edge_scaled(length.em.get(), size)).get();
}

// The glyph box's top and bottom as fractions of the em.
std::pair<double, double> edge_glyph_extent(const EdgeGlyph& glyph, double units_per_em) noexcept {
    if (!glyph.box) return {0.0, 0.0};
    return {glyph.box->y_max / units_per_em, glyph.box->y_min / units_per_em};
}

// The kind is asked first, so a length edge never counts as bounds, whatever its `metric` holds.
bool edges_measure_bounds(const TopEdge& top, const BottomEdge& bottom) noexcept {
    return (top.kind == EdgeKind::Metric && top.metric == TopEdgeMetric::Bounds) ||
           (bottom.kind == EdgeKind::Metric && bottom.metric == BottomEdgeMetric::Bounds);
}

} // namespace

std::pair<Abs, Abs> text_edges_from_metrics(const FontMetrics& metrics, double units_per_em, const TopEdge& top,
                                            const BottomEdge& bottom, const EdgeBounds& bounds, Abs size) {
    double height = 0.0;
    if (top.kind == EdgeKind::Length) {
        height = edge_length(top.length, size);
    } else {
        switch (top.metric) {
        case TopEdgeMetric::Ascender: height = edge_scaled(metrics.ascender, size); break;
        case TopEdgeMetric::CapHeight: height = edge_scaled(metrics.cap_height, size); break;
        case TopEdgeMetric::XHeight: height = edge_scaled(metrics.x_height, size); break;
        case TopEdgeMetric::Baseline: break;
        case TopEdgeMetric::Bounds:
            if (const EdgeGlyph* g = std::get_if<EdgeGlyph>(&bounds)) {
                height = edge_scaled(edge_glyph_extent(*g, units_per_em).first, size);
            } else if (const Frame* const* f = std::get_if<const Frame*>(&bounds)) {
                // A frame 12pt high with its baseline at 9pt gives a height of 9 here and a depth
                // of 3 below. Without a baseline the whole 12 is height and the depth is 0.
                height = (*f)->baseline.value_or((*f)->size.height).to_raw();
            }
            break;
        }
    }

    double depth = 0.0;
    if (bottom.kind == EdgeKind::Length) {
        // A length of -0.5em at 10pt lies 5pt below the baseline and becomes a depth of +5; a
        // positive length lies above it and gives a negative depth.
        depth = -edge_length(bottom.length, size);
    } else {
        switch (bottom.metric) {
        case BottomEdgeMetric::Baseline: break;
        case BottomEdgeMetric::Descender: depth = -edge_scaled(metrics.descender, size); break;
        case BottomEdgeMetric::Bounds:
            if (const EdgeGlyph* g = std::get_if<EdgeGlyph>(&bounds)) {
                depth = -edge_scaled(edge_glyph_extent(*g, units_per_em).second, size);
            } else if (const Frame* const* f = std::get_if<const Frame*>(&bounds)) {
                const Frame& frame = **f;
                depth = frame.size.height.to_raw() - frame.baseline.value_or(frame.size.height).to_raw();
            }
            break;
        }
    }
    return {Abs::from_raw(height), Abs::from_raw(depth)};
}

std::pair<Abs, Abs> text_edge_resolve(const Font& font, const TopEdge& top, const BottomEdge& bottom,
                                      EdgeBounds& bounds, Abs size) {
    // The font is asked only when the source is a glyph, its box is still empty and at least one
    // edge measures bounds. `bounds` is taken by mutable reference so that the box outlasts the
    // call.
    if (EdgeGlyph* g = std::get_if<EdgeGlyph>(&bounds); g && !g->box && edges_measure_bounds(top, bottom)) {
        g_edge_box_reads.fetch_add(1, std::memory_order_relaxed);
        // A glyph without outline stores a default box instead of staying empty; otherwise each
        // later call would ask the font again.
        g->box = font.glyph_box(g->id).value_or(GlyphBox{});
    }
    return text_edges_from_metrics(font.metrics(), font.units_per_em(), top, bottom, bounds, size);
}

uint64_t text_edge_box_reads_for_testing() noexcept { return g_edge_box_reads.load(std::memory_order_relaxed); }

} // namespace glyve
