#include "glyve-layout/src/inline/linebreak.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "glyve-layout/src/inline/breakpoints.hpp"
#include "glyve-layout/src/inline/line_cache.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/unicode.hpp"

namespace glyve {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Slack on the upper bound, so that rounding between the passes never
// prunes the bound's own layout.
constexpr double kBoundSlack = 0.001;

double nan_to_zero(double v) noexcept { return std::isnan(v) ? 0.0 : v; }

void check_not_nan(double v) {
    if (std::isnan(v)) glyve_fault("float is NaN");
}

double ratio_of(std::optional<Ratio> r) noexcept { return r ? r->get() : 1.0; }

// C[b-1] - C[a-1], with C[-1] = 0.
template <class T>
double estimate(const std::vector<T>& c, std::size_t a, std::size_t b) noexcept {
    const double hi = b == 0 ? 0.0 : static_cast<double>(c[b - 1]);
    const double lo = a == 0 ? 0.0 : static_cast<double>(c[a - 1]);
    return hi - lo;
}

// The end of the line [start, end) without trailing White_Space.
std::size_t end_without_white_space(std::string_view text, std::size_t start, std::size_t end) noexcept {
    while (end > start) {
        std::size_t from = end - 1;
        while (from > start && (static_cast<unsigned char>(text[from]) & 0xc0) == 0x80) --from;
        std::size_t pos = from;
        if (!is_white_space(decode_utf8(text.substr(0, end), pos))) break;
        end = from;
    }
    return end;
}

struct ExactEntry {
    BuiltLine line;
    std::size_t pred = 0;
    double total = 0;
    std::size_t end = 0;
};

std::vector<BuiltLine> exact_pass(Engine& engine, const PreparedParagraph& p, const BreakCostMetrics& metrics,
                                  Abs available, double bound) {
    const ParConfig& config = *p.config;
    LineCache& cache = line_cache_of(p);
    std::vector<ExactEntry> table;
    table.reserve(cache.opportunities + 1);
    table.push_back(ExactEntry{});
    std::size_t active = 0;
    std::size_t prev_end = 0;
    const double limit = bound + kBoundSlack;
    line_breakpoints(p, [&](std::size_t end, BreakOpportunity opportunity) {
        std::optional<double> lower;
        std::optional<ExactEntry> best;
        for (std::size_t i = active; i < table.size(); ++i) {
            const std::size_t start = table[i].end;
            const bool unbreakable = start == prev_end;
            if (lower && table[i].total + *lower > limit) continue;
            BuiltLine attempt = build_line(engine, p, start, end, opportunity, &table[i].line);
            const auto [r, cost] = line_ratio_and_cost(config, metrics, table[i].line.dash, attempt, opportunity,
                                                       unbreakable, available);
            if (r < metrics.min_ratio && i == active) active = i + 1;
            if (r > 0 && !lower && !attempt.m.negative_items) lower = cost;
            const double total = nan_to_zero(table[i].total + cost);
            if (total > limit) continue;
            if (!best || best->total >= total) best = ExactEntry{std::move(attempt), i, total, end};
        }
        if (opportunity.kind == BreakKind::Mandatory) active = table.size();
        if (best) table.push_back(std::move(*best));
        prev_end = end;
    });
    if (table.size() < 2 || table.back().end != p.text.size()) {
        GLV_ASSERT(bound != kInfinity, "an unbounded pass always reaches the end");
        return exact_pass(engine, p, metrics, available, kInfinity);
    }
    std::vector<BuiltLine> lines;
    lines.reserve(16);
    for (std::size_t i = table.size() - 1; i != 0; i = table[i].pred) lines.push_back(std::move(table[i].line));
    std::reverse(lines.begin(), lines.end());
    return lines;
}

} // namespace

BreakCostMetrics break_cost_metrics(const ParConfig& config) {
    BreakCostMetrics m;
    m.min_ratio = config.justify ? -1.0 : 0.0;
    m.min_approx_ratio = config.justify ? -0.5 : 0.0;
    m.approx_hyphen_width = Abs::from_raw(finite_or_zero(0.33 * config.font_size.to_raw()));
    m.hyphen_cost = nan_to_zero(135.0 * ratio_of(config.costs.hyphenation));
    m.runt_cost = nan_to_zero(100.0 * ratio_of(config.costs.runt));
    return m;
}

LineEstimates line_estimates(const PreparedParagraph& p) {
    LineEstimates e;
    const std::size_t n = p.text.size();
    e.widths.reserve(n + 1);
    e.stretchability.reserve(n + 1);
    e.shrinkability.reserve(n + 1);
    e.justifiables.reserve(n + 1);
    e.widths.push_back(0);
    e.stretchability.push_back(0);
    e.shrinkability.push_back(0);
    e.justifiables.push_back(0);
    double width = 0;
    double stretch = 0;
    double shrink = 0;
    uint32_t justifiables = 0;
    for (const ParItemEntry& entry : p.items) {
        if (const auto* run = std::get_if<TextRun>(&entry.item)) {
            for (const ShapedGlyph& g : run->shaped.glyphs()) {
                const double size = g.size.to_raw();
                width += finite_or_zero(g.x_advance.get() * size);
                const auto& st = g.adjustability.stretchability;
                const auto& sh = g.adjustability.shrinkability;
                stretch += finite_or_zero((st[0].get() + st[1].get()) * size);
                shrink += finite_or_zero((sh[0].get() + sh[1].get()) * size);
                justifiables += g.is_justifiable ? 1 : 0;
                for (uint32_t b = g.range_start; b < g.range_end; ++b) {
                    e.widths.push_back(width);
                    e.stretchability.push_back(stretch);
                    e.shrinkability.push_back(shrink);
                    e.justifiables.push_back(justifiables);
                }
            }
        } else {
            width += par_item_natural_width(entry.item).to_raw();
            for (std::size_t b = entry.range.start; b < entry.range.end; ++b) e.widths.push_back(width);
        }
        const std::size_t to = entry.range.end;
        e.widths.resize(to, width);
        e.stretchability.resize(to, stretch);
        e.shrinkability.resize(to, shrink);
        e.justifiables.resize(to, justifiables);
    }
    return e;
}

double line_stretch_ratio(Abs font_size, std::size_t j, Abs available, Abs width, Abs stretchability,
                          Abs shrinkability) {
    double delta = nan_to_zero(available.to_pt() - width.to_pt());
    check_not_nan(delta);
    if (std::abs(delta) < 0.0001) delta = 0;
    const double adjust = delta >= 0 ? stretchability.to_pt() : shrinkability.to_pt();
    const double divisor = adjust > 0 ? adjust : 0.0;
    double ratio = delta == 0 ? 0.0 : nan_to_zero(delta / divisor);
    check_not_nan(ratio);
    if (ratio > 1) {
        const double per_glyph = nan_to_zero(nan_to_zero(delta - adjust) / static_cast<double>(std::max<std::size_t>(j, 1)));
        ratio = nan_to_zero(1 + nan_to_zero(per_glyph / nan_to_zero(font_size.to_pt() * 0.5)));
    }
    check_not_nan(ratio);
    return std::clamp(ratio, -2.0, 10.0);
}

double line_cost(const BreakCostMetrics& metrics, double ratio, const LineCostInput& in, bool exact) {
    check_not_nan(ratio);
    const double threshold = exact ? metrics.min_ratio : metrics.min_approx_ratio;
    const BreakKind kind = in.opportunity.kind;
    double badness = 0;
    if (ratio < threshold) {
        badness = 1'000'000;
    } else {
        const bool free_slack =
            exact ? kind == BreakKind::Mandatory && !in.justify && ratio >= 0 : kind == BreakKind::Mandatory && ratio >= 0;
        if (!free_slack) badness = 100 * std::abs(ratio * ratio * ratio);
    }
    double penalty = 0;
    if (in.unbreakable && kind == BreakKind::Mandatory) penalty += metrics.runt_cost;
    if (kind == BreakKind::Hyphen) {
        const double near = std::max(0, 5 - int{in.opportunity.before}) + std::max(0, 5 - int{in.opportunity.after});
        penalty += (1 + 0.15 * near) * metrics.hyphen_cost;
    }
    if (in.consecutive_dash) penalty += metrics.hyphen_cost;
    const double base = nan_to_zero(1 + badness + penalty);
    return nan_to_zero(base * base);
}

std::pair<double, double> line_ratio_and_cost(const ParConfig& config, const BreakCostMetrics& metrics,
                                              std::optional<LineEndDash> previous_dash, const BuiltLine& line,
                                              BreakOpportunity opportunity, bool unbreakable, Abs available) {
    const double r = line_stretch_ratio(config.font_size, line.m.justifiables, available, line.width,
                                        line.m.stretchability, line.m.shrinkability);
    const LineCostInput in{opportunity, line.justify, unbreakable, previous_dash.has_value() && line.dash.has_value()};
    return {r, line_cost(metrics, r, in, true)};
}

std::vector<BuiltLine> break_lines_simple(Engine& engine, const PreparedParagraph& p, Abs available) {
    std::vector<BuiltLine> lines;
    lines.reserve(16);
    std::size_t start = 0;
    std::optional<BuiltLine> pending;
    std::size_t pending_end = 0;
    line_breakpoints(p, [&](std::size_t end, BreakOpportunity opportunity) {
        BuiltLine attempt = build_line(engine, p, start, end, opportunity, lines.empty() ? nullptr : &lines.back());
        if (!line_fits(attempt.width, available) && pending) {
            lines.push_back(std::move(*pending));
            pending.reset();
            start = pending_end;
            attempt = build_line(engine, p, start, end, opportunity, &lines.back());
        }
        if (opportunity.kind == BreakKind::Mandatory || !line_fits(attempt.width, available)) {
            lines.push_back(std::move(attempt));
            pending.reset();
            start = end;
        } else {
            pending = std::move(attempt);
            pending_end = end;
        }
    });
    if (pending) lines.push_back(std::move(*pending));
    return lines;
}

double approx_upper_bound(Engine& engine, const PreparedParagraph& p, Abs available, const BreakCostMetrics& metrics) {
    struct Entry {
        std::size_t pred = 0;
        double total = 0;
        std::size_t end = 0;
        BreakOpportunity opportunity = BreakOpportunity::mandatory();
        bool unbreakable = false;
    };
    const ParConfig& config = *p.config;
    const LineEstimates est = line_estimates(p);
    std::vector<Entry> table;
    table.push_back(Entry{});
    std::size_t active = 0;
    std::size_t prev_end = 0;
    std::size_t opportunities = 0;
    line_breakpoints(p, [&](std::size_t end, BreakOpportunity opportunity) {
        ++opportunities;
        std::optional<Entry> best;
        for (std::size_t i = active; i < table.size(); ++i) {
            const std::size_t start = table[i].end;
            const bool unbreakable = start == prev_end;
            const std::size_t to = end_without_white_space(p.text, start, end);
            double width = estimate(est.widths, start, to);
            if (opportunity.kind == BreakKind::Hyphen) width += metrics.approx_hyphen_width.to_raw();
            const auto j = static_cast<std::size_t>(std::max(0.0, estimate(est.justifiables, start, to)));
            const double r = line_stretch_ratio(config.font_size, j, available, Abs::from_raw(width),
                                                Abs::from_raw(estimate(est.stretchability, start, to)),
                                                Abs::from_raw(estimate(est.shrinkability, start, to)));
            const bool dashes = table[i].opportunity.kind == BreakKind::Hyphen && opportunity.kind == BreakKind::Hyphen;
            const double cost = line_cost(metrics, r, LineCostInput{opportunity, false, unbreakable, dashes}, false);
            if (r < metrics.min_ratio && i == active) active = i + 1;
            const double total = nan_to_zero(table[i].total + cost);
            if (!best || best->total >= total) best = Entry{i, total, end, opportunity, unbreakable};
        }
        if (opportunity.kind == BreakKind::Mandatory) active = table.size();
        if (best) table.push_back(*best);
        prev_end = end;
    });
    line_cache_of(p).opportunities = opportunities;

    SmallVec<std::size_t, 16> chosen;
    for (std::size_t i = table.size() - 1; i != 0; i = table[i].pred) chosen.push_back(i);
    double bound = 0;
    BuiltLine previous;
    for (std::size_t k = chosen.size(); k-- > 0;) {
        const Entry& e = table[chosen[k]];
        BuiltLine line = build_line(engine, p, table[e.pred].end, e.end, e.opportunity, &previous);
        const auto [r, cost] =
            line_ratio_and_cost(config, metrics, previous.dash, line, e.opportunity, e.unbreakable, available);
        if (r < metrics.min_ratio) return kInfinity;
        bound += cost;
        previous = std::move(line);
    }
    return nan_to_zero(bound);
}

std::vector<BuiltLine> break_lines(Engine& engine, const PreparedParagraph& p, const BreakCostMetrics& metrics,
                                   Abs available, double upper_bound) {
    if (!std::isfinite(available.to_raw())) return break_lines_simple(engine, p, available);
    return exact_pass(engine, p, metrics, available, upper_bound);
}

std::vector<BuiltLine> break_lines_unbounded_for_testing(Engine& engine, const PreparedParagraph& p,
                                                         const BreakCostMetrics& metrics, Abs available) {
    return exact_pass(engine, p, metrics, available, kInfinity);
}

std::vector<BuiltLine> break_paragraph(Engine& engine, const PreparedParagraph& p, Abs available) {
    if (p.config->linebreaks == Linebreaks::Simple) return break_lines_simple(engine, p, available);
    const BreakCostMetrics metrics = break_cost_metrics(*p.config);
    if (!std::isfinite(available.to_raw())) return break_lines_simple(engine, p, available);
    const double bound = approx_upper_bound(engine, p, available, metrics);
    return break_lines(engine, p, metrics, available, bound);
}

} // namespace glyve
