#pragma once
// Resolving a text run's top and bottom edges (font/edges.hpp) against a
// font: the height of the top edge above the baseline and the depth of the
// bottom edge below it. Metrics are fractions of the em times the size; a
// length is its absolute part plus its em part times the size; "bounds"
// measures what the caller hands in: a glyph's outline box (font units over
// units per em, times the size; a glyph without outline gives 0), a frame
// (its baseline above, the rest below; a frame without baseline stands on
// its bottom), or nothing (0). Every product that is not a finite number,
// and a sum that is no number, counts as 0.
//
// The glyph box is read from the font at most once per bounds source and
// kept in it for both edges; the source belongs to the caller.

#include <optional>
#include <utility>
#include <variant>

#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/text/font.hpp"
#include "glyve-library/src/text/font/edges.hpp"

namespace glyve {

// A glyph of the font, with the cache of its outline box (none until read).
struct EdgeGlyph {
    uint32_t id = 0;
    std::optional<GlyphBox> box;
};

// What "bounds" measures: nothing, a glyph, or a frame.
using EdgeBounds = std::variant<std::monostate, EdgeGlyph, const Frame*>;

// The pure step over a metrics record: a glyph source reads the box it
// holds (0 and 0 when it holds none).
std::pair<Abs, Abs> text_edges_from_metrics(const FontMetrics& metrics, double units_per_em, const TopEdge& top,
                                            const BottomEdge& bottom, const EdgeBounds& bounds, Abs size);

// Fills a glyph source's box from the font when an edge measures bounds,
// then resolves both edges.
std::pair<Abs, Abs> text_edge_resolve(const Font& font, const TopEdge& top, const BottomEdge& bottom,
                                      EdgeBounds& bounds, Abs size);

// How many glyph boxes `text_edge_resolve` has read from fonts.
uint64_t text_edge_box_reads_for_testing() noexcept;

} // namespace glyve
