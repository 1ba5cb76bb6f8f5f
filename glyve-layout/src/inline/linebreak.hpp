#pragma once
// Line breaking: where the lines of a prepared paragraph end.
//
// `simple` is first fit: the longest line that fits, a word wider than the
// line alone on an overflowing line. `optimized` is a total fit after the
// cost model of Knuth and Plass, in two passes:
//   1. `approx_upper_bound` costs every candidate from prefix sums over the
//      paragraph's bytes (constant time per candidate), then builds and
//      costs its chosen lines exactly; the sum is an upper bound U on the
//      best total (infinite when a chosen line is overfull);
//   2. `break_lines` measures every candidate line exactly (`measure_line`,
//      which builds only the uncommon ones), skipping a predecessor before
//      measuring when its total plus the cost L of the first underfull
//      candidate at this opportunity already exceeds U, or its total plus
//      the least cost of any line there exceeds the best so far, and
//      dropping a measured one whose total exceeds U; a winner keeps only
//      its dash, which is all the next line reads of it but after a hard
//      hyphen (such a line is built when asked), and the chosen lines are
//      built at the end; when U pruned every way to the end it runs again
//      unbounded.
// In both passes `active`, the first live predecessor, moves on once the
// line from it is overfull, a forced break closes everything before it, and
// ties go to the later predecessor, so the layout is deterministic.
//
// The cost of a line is (1 + badness + penalty)²: badness 100·|r|³ of its
// stretch ratio r (10⁶ when overfull; 0 for an unjustified last line that
// need not shrink), penalties for runts, hyphens near a word's edge and two
// dashed lines in a row.
//
// A width that is not finite (measuring) gives the first-fit lines at once:
// every line then ends at a forced break, which is the optimum of the cost
// model, and the exact pass would be quadratic since nothing is overfull.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "glyve-layout/src/inline/line.hpp"

namespace glyve {

struct Engine;

// Computed once per paragraph for the optimiser.
struct BreakCostMetrics {
    double min_ratio = 0;        // -1 justified, else 0
    double min_approx_ratio = 0; // -0.5 justified, else 0
    Abs approx_hyphen_width;     // 0.33 em
    double hyphen_cost = 135;
    double runt_cost = 100;
};
BreakCostMetrics break_cost_metrics(const ParConfig& config);

// Prefix sums over the paragraph's bytes for the approximate pass.
struct LineEstimates {
    std::vector<double> widths; // raw units
    std::vector<double> stretchability;
    std::vector<double> shrinkability;
    std::vector<uint32_t> justifiables;
    // No term was negative and every sum is finite: the arrays never fall.
    bool ascending = false;
};
LineEstimates line_estimates(const PreparedParagraph& p);

[[noreturn]] void line_cost_nan_fault();
inline double line_nan_to_zero(double v) noexcept { return std::isnan(v) ? 0.0 : v; }
inline void line_check_not_nan(double v) {
    if (std::isnan(v)) line_cost_nan_fault();
}

// The stretch ratio of a line of `width` with its adjustabilities and `j`
// justifiable glyphs in `available`, clamped to -2 … 10: beyond the
// stretchability it counts half-ems per justifiable glyph. The ratio has no
// unit, so it is computed on raw lengths; only the 0.0001pt tolerance is
// converted. Inline, because the approximate pass asks it for every
// candidate.
// The justifiable glyphs that the half-ems beyond the stretchability are
// shared by: `j`, at least 1, as a double. The approximate pass counts them
// in doubles and skips the integer round trip.
inline double line_glyphs_sharing(std::size_t j) noexcept { return static_cast<double>(j > 1 ? j : 1); }
inline double line_glyphs_sharing(double j) noexcept { return j > 1 ? j : 1.0; }

// `line_stretch_ratio_raw` with `sharing` from `line_glyphs_sharing`.
inline double line_stretch_ratio_shared(double font_size, double sharing, double available, double width,
                                        double stretchability, double shrinkability) noexcept {
    double delta = line_nan_to_zero(available - width);
    if (std::abs(delta) < 0.0001 * Abs::kRawPerPt) delta = 0;
    const double adjust = delta >= 0 ? stretchability : shrinkability;
    const double divisor = adjust > 0 ? adjust : 0.0;
    double ratio = delta == 0 ? 0.0 : line_nan_to_zero(delta / divisor);
    if (ratio > 1) {
        const double per_glyph = line_nan_to_zero(line_nan_to_zero(delta - adjust) / sharing);
        ratio = line_nan_to_zero(1 + line_nan_to_zero(per_glyph / line_nan_to_zero(font_size * 0.5)));
    }
    return std::clamp(ratio, -2.0, 10.0);
}
inline double line_stretch_ratio_raw(double font_size, std::size_t j, double available, double width,
                                     double stretchability, double shrinkability) noexcept {
    return line_stretch_ratio_shared(font_size, line_glyphs_sharing(j), available, width, stretchability,
                                     shrinkability);
}
inline double line_stretch_ratio(Abs font_size, std::size_t j, Abs available, Abs width, Abs stretchability,
                                 Abs shrinkability) noexcept {
    return line_stretch_ratio_raw(font_size.to_raw(), j, available.to_raw(), width.to_raw(),
                                  stretchability.to_raw(), shrinkability.to_raw());
}

// Whether `line_stretch_ratio_raw` answers 10 (clamped) for a line whose
// room exceeds its width by `delta`, with `stretchability` and `j`
// justifiable glyphs, decided without its three divisions: most candidates
// of the approximate pass are far too short to be set, and those divisions
// are most of their time. `clamp_excess` is 9.000001 half-ems (infinite
// when the half-em is not a positive number). True only with a margin that
// no rounding of the ratio's steps can cross: the excess beyond the
// stretchability is finite, above the tolerance, far above rounding
// against the stretchability and above nine half-ems per glyph, so the
// ratio passes 1 and then 10.
inline bool line_ratio_clamps_at_ten_shared(double delta, double stretchability, double sharing,
                                            double clamp_excess) noexcept {
    if (!(delta > 0.0001 * Abs::kRawPerPt) || !(stretchability >= 0)) return false;
    const double excess = delta - stretchability;
    if (!std::isfinite(excess) || !(excess > stretchability * 1e-12)) return false;
    return excess > clamp_excess * sharing;
}
inline bool line_ratio_clamps_at_ten(double delta, double stretchability, std::size_t j,
                                     double clamp_excess) noexcept {
    return line_ratio_clamps_at_ten_shared(delta, stretchability, line_glyphs_sharing(j), clamp_excess);
}

// What a line's cost reads besides its ratio.
struct LineCostInput {
    BreakOpportunity opportunity;
    bool justify = false;
    bool unbreakable = false;
    bool consecutive_dash = false;
};

// The penalty part of a line's cost: runts, hyphens near a word's edge and
// two dashed lines in a row, added in that order.
inline double line_penalty(const BreakCostMetrics& metrics, const LineCostInput& in) noexcept {
    const BreakKind kind = in.opportunity.kind;
    double penalty = 0;
    if (in.unbreakable && kind == BreakKind::Mandatory) penalty += metrics.runt_cost;
    if (kind == BreakKind::Hyphen) {
        const int before = in.opportunity.before;
        const int after = in.opportunity.after;
        const double near = (before < 5 ? 5 - before : 0) + (after < 5 ? 5 - after : 0);
        penalty += (1 + 0.15 * near) * metrics.hyphen_cost;
    }
    if (in.consecutive_dash) penalty += metrics.hyphen_cost;
    return penalty;
}

// (1 + badness + penalty)² of a line ending at a `kind` opportunity whose
// penalty is known.
inline double line_cost_with_penalty(const BreakCostMetrics& metrics, double ratio, BreakKind kind, bool justify,
                                     bool exact, double penalty) {
    line_check_not_nan(ratio);
    const double threshold = exact ? metrics.min_ratio : metrics.min_approx_ratio;
    double badness = 0;
    if (ratio < threshold) {
        badness = 1'000'000;
    } else {
        const bool free_slack = kind == BreakKind::Mandatory && ratio >= 0 && (!exact || !justify);
        if (!free_slack) badness = 100 * std::abs(ratio * ratio * ratio);
    }
    const double base = line_nan_to_zero(1 + badness + penalty);
    return line_nan_to_zero(base * base);
}

// (1 + badness + penalty)²; `exact` picks the overfull threshold and the
// rule for free slack (approximately: any mandatory end that need not
// shrink, justified or not). The approximate pass computes the penalties
// once per opportunity and goes through `line_cost_with_penalty` itself.
inline double line_cost(const BreakCostMetrics& metrics, double ratio, const LineCostInput& in, bool exact) {
    return line_cost_with_penalty(metrics, ratio, in.opportunity.kind, in.justify, exact, line_penalty(metrics, in));
}

// The exact ratio and cost of a line after one with `previous_dash`.
std::pair<double, double> line_ratio_and_cost(const ParConfig& config, const BreakCostMetrics& metrics,
                                              std::optional<LineEndDash> previous_dash, const LineSummary& line,
                                              BreakOpportunity opportunity, bool unbreakable, Abs available);
inline std::pair<double, double> line_ratio_and_cost(const ParConfig& config, const BreakCostMetrics& metrics,
                                                     std::optional<LineEndDash> previous_dash, const BuiltLine& line,
                                                     BreakOpportunity opportunity, bool unbreakable, Abs available) {
    return line_ratio_and_cost(config, metrics, previous_dash, line_summary_of(line), opportunity, unbreakable,
                               available);
}

// Whether a line of `width` fits in `available`.
inline bool line_fits(Abs width, Abs available) noexcept {
    return width.to_raw() <= available.to_raw() + 0.0001 * Abs::kRawPerPt;
}

std::vector<BuiltLine> break_lines_simple(Engine& engine, const PreparedParagraph& p, Abs available);
double approx_upper_bound(Engine& engine, const PreparedParagraph& p, Abs available, const BreakCostMetrics& metrics);
std::vector<BuiltLine> break_lines(Engine& engine, const PreparedParagraph& p, const BreakCostMetrics& metrics,
                                   Abs available, double upper_bound);

// The exact pass with no bound and no shortcut for a width that is not
// finite: the reference the shortcut is checked against.
std::vector<BuiltLine> break_lines_unbounded_for_testing(Engine& engine, const PreparedParagraph& p,
                                                         const BreakCostMetrics& metrics, Abs available);

// The paragraph's lines by its `linebreaks` setting (both passes for
// `optimized`).
std::vector<BuiltLine> break_paragraph(Engine& engine, const PreparedParagraph& p, Abs available);

} // namespace glyve
