/*
 * Looks up font kerning between a base and its script and returns it as a length. math_kern works
 * out two heights and, for each, adds the base's kern at the corner to the attachment's at the
 * inverse corner. kern_at_height answers each lookup from one glyph's table; whatever is missing
 * on the way, from glyph to table, counts as zero.
 */
#include "glyve-layout/src/math/fragment/kern.hpp"

#include <algorithm>

#include "glyve-layout/src/math/fragment/raw_length.hpp"

namespace glyve {

Abs kern_at_height(const MathFragment& fragment, MathCorner corner, Abs height) {
    const auto* g = std::get_if<GlyphFragment>(&fragment);
    if (!g || g->item.glyphs.empty()) return Abs::zero();
    const CowVec<Glyph>& glyphs = g->item.glyphs;
    const bool vertical =
        std::all_of(glyphs.begin(), glyphs.end(), [](const Glyph& x) { return !x.y_advance.is_zero(); });
    const bool last = vertical ? math_corner_is_top(corner) : math_corner_is_right(corner);
    const Glyph& glyph = last ? glyphs.back() : glyphs.front();
    const MathGlyphInfo* info = font_math_glyph_info(g->item.font, glyph.id);
    if (!info || !info->kerns) return Abs::zero();
    const std::optional<MathKernTable>& table = info->kerns->at(corner);
    if (!table) return Abs::zero();
    const double size = g->item.size.to_raw();
    const double u = g->item.font.units_per_em();
    // Heights compare in em, the table's values over units per em; a
    // height that only rounding puts above a step counts as on it.
    const double h = math_finite(height.to_raw() / size);
    // With heights 100 and 300, values 10, 20 and 30, 1000 units per em and size 10, height 2 is
    // 0.2 em: step 1, so 20 / 1000 * 10 = 0.2.
    const std::size_t n = table->heights.size();
    std::size_t i = 0;
    while (i < n && !(h <= table->heights[i] / u + 1e-9)) ++i;
    // Past the last height i equals n, so a table needs one value more than heights; a shorter one
    // gives 0 here instead of a read past its end.
    const double kern = i < table->values.size() ? table->values[i] / u : 0.0;
    return math_abs(kern * size);
}

Abs math_kern(const MathFragment& base, const MathFragment& attachment, MathCorner corner, Abs shift) {
    const double s = shift.to_raw();
    double t1 = 0;
    double t2 = 0;
    if (math_corner_is_top(corner)) {
        // With base ascent 7, shift 4 and attachment descent 2, the heights are 3 and 2.
        t1 = fragment_ascent(base).to_raw() - s;
        t2 = s - fragment_descent(attachment).to_raw();
    } else {
        t1 = fragment_ascent(attachment).to_raw() - s;
        t2 = s - fragment_descent(base).to_raw();
    }
    const MathCorner inverse = math_corner_inverse(corner);
    auto k = [&](double t) {
        return kern_at_height(base, corner, Abs::from_raw(t)).to_raw() +
               kern_at_height(attachment, inverse, Abs::from_raw(t)).to_raw();
    };
    return math_abs(std::max(k(t1), k(t2)));
}

} // namespace glyve
