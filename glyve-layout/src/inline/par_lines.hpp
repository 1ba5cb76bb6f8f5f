#pragma once
// Paragraph lines in flow: each line frame of a laid-out paragraph becomes
// a flow child of its own, so a region break may fall between any two
// lines, with a leading between them. The first line needs room for the
// second as well (no orphan), the second-to-last for the last (no widow),
// and a three-line paragraph protected on both ends stays together.
//
// A function template over the flow's collector, which offers
// `push_spacing(Rel amount, uint8_t weakness)` and
// `push_line(Frame, Abs need, Axes<ResolvedAlignment>)`: flow layout
// instantiates it, so inline layout never links the flow.

#include <cmath>
#include <cstdint>
#include <utility>

#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve-library/src/text/text_style.hpp"

namespace glyve {

// The weakness of the leading between two lines of a paragraph.
inline constexpr uint8_t kParLeadingWeakness = 5;

// Whether the cost, unset meaning 100 %, is above zero.
inline bool par_cost_prevents(const std::optional<Ratio>& cost) noexcept {
    return !cost || cost->value.get() > 0;
}

// What the lines of a paragraph read of its chain: a flow of many
// paragraphs under one chain reads it once.
struct ParLineStyle {
    Axes<ResolvedAlignment> align;
    Costs costs;
};

inline ParLineStyle par_line_style(const StyleChain& styles) {
    return ParLineStyle{
        alignment_resolve(style_get_alignment(styles, AlignElem::kElement, kAlignAlignmentField, kDefaultAlignment),
                          styles),
        style_get_costs(styles)};
}

template <class Collector>
void collect_par_lines(Collector& c, Fragment frames, const ParLineStyle& style, Abs leading) {
    const Axes<ResolvedAlignment>& align = style.align;
    const Costs& costs = style.costs;
    const std::size_t n = frames.size();
    const auto non_empty = [&](std::size_t i) { return !frame_items(frames[i]).empty(); };
    const bool orphans = par_cost_prevents(costs.orphan) && n >= 2 && non_empty(1);
    const bool widows = par_cost_prevents(costs.widow) && n >= 2 && non_empty(n - 2);
    const bool together = n == 3 && orphans && widows;

    const auto height = [&](std::size_t i) { return i < n ? frames[i].size.height.to_raw() : 0.0; };
    const double h1 = height(0);
    const double h2 = height(1);
    const double g2 = n >= 2 ? height(n - 2) : 0.0;
    const double g1 = n >= 1 ? height(n - 1) : 0.0;
    const double lead = leading.to_raw();
    const auto sum = [](std::initializer_list<double> parts) {
        double s = 0;
        for (double p : parts) s += p;
        return std::isnan(s) ? 0.0 : s;
    };

    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) c.push_spacing(Rel{Ratio::zero(), Length{leading, Em::zero()}}, kParLeadingWeakness);
        double need = height(i);
        if (i == 0 && together) need = sum({h1, lead, h2, lead, g1});
        else if (i == 0 && orphans) need = sum({h1, lead, h2});
        else if (i >= 2 && i + 2 == n && widows) need = sum({g2, lead, g1});
        c.push_line(std::move(frames[i]), Abs::from_raw(need), align);
    }
}

template <class Collector>
void collect_par_lines(Collector& c, Fragment frames, const StyleChain& styles, Abs leading) {
    collect_par_lines(c, std::move(frames), par_line_style(styles), leading);
}

} // namespace glyve
