#include "glyve-layout/src/inline/linebreak.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

double ratio_of(std::optional<Ratio> r) noexcept { return r ? r->get() : 1.0; }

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

// A lower bound on the cost of any line ending at `opportunity`: a line's
// cost grows with its badness, which is never negative, as long as no
// penalty is; else 0, since a cost is a square.
double least_line_cost(const BreakCostMetrics& metrics, BreakOpportunity opportunity) noexcept {
    if (!(metrics.runt_cost >= 0) || !(metrics.hyphen_cost >= 0)) return 0;
    double least = kInfinity;
    for (int u = 0; u < 2; ++u) {
        for (int d = 0; d < 2; ++d) {
            const double base = 1 + line_penalty(metrics, LineCostInput{opportunity, false, u == 1, d == 1});
            least = std::min(least, base * base);
        }
    }
    return least;
}

// A row of the exact table. Its line is built only when a later line reads
// more of it than its dash (a line after a hard hyphen may repeat the
// hyphen), or once it is chosen.
struct ExactEntry {
    std::size_t pred = 0;
    double total = 0;
    std::size_t end = 0;
    BreakOpportunity opportunity = BreakOpportunity::mandatory();
    std::optional<LineEndDash> dash;
    std::optional<BuiltLine> line;
};

struct ExactTable {
    Engine& engine;
    const PreparedParagraph& p;
    std::vector<ExactEntry> rows;
    // What a line after one with each dash but a hard hyphen reads of it.
    BuiltLine plain_previous;
    BuiltLine soft_previous;
    BuiltLine dash_previous;

    ExactTable(Engine& e, const PreparedParagraph& para) : engine(e), p(para) {
        soft_previous.dash = LineEndDash::SoftHyphen;
        dash_previous.dash = LineEndDash::EnEmDash;
    }

    // The line of row `i` as the next line's `previous` reads it.
    const BuiltLine& previous(std::size_t i) {
        ExactEntry& row = rows[i];
        if (!row.dash) return plain_previous;
        switch (*row.dash) {
        case LineEndDash::SoftHyphen: return soft_previous;
        case LineEndDash::EnEmDash: return dash_previous;
        case LineEndDash::HardHyphen: break;
        }
        if (!row.line) {
            const BuiltLine& before = previous(row.pred);
            rows[i].line = build_line(engine, p, rows[row.pred].end, row.end, row.opportunity, &before);
        }
        return *rows[i].line;
    }
};

std::vector<BuiltLine> exact_pass(Engine& engine, const PreparedParagraph& p, const BreakCostMetrics& metrics,
                                  Abs available, double bound) {
    const ParConfig& config = *p.config;
    LineCache& cache = line_cache_of(p);
    ExactTable t{engine, p};
    std::vector<ExactEntry>& table = t.rows;
    table.reserve(cache.opportunities.size() + 1);
    table.push_back(ExactEntry{});
    std::size_t active = 0;
    std::size_t prev_end = 0;
    const double limit = bound + kBoundSlack;
    std::optional<BuiltLine> built;
    cached_breakpoints(p, cache, [&](std::size_t end, BreakOpportunity opportunity) {
        std::optional<double> lower;
        const double least = least_line_cost(metrics, opportunity);
        // The winner so far.
        std::size_t best_pred = 0;
        double best_total = 0;
        std::optional<LineEndDash> best_dash;
        bool found = false;
        for (std::size_t i = active; i < table.size(); ++i) {
            const std::size_t start = table[i].end;
            const bool unbreakable = start == prev_end;
            if (lower && table[i].total + *lower > limit) continue;
            // A predecessor whose total with the least cost of a line here
            // exceeds the best cannot win; it is measured only while it
            // may still set `lower` or move `active`.
            if (lower && found && i != active && table[i].total + least > best_total) continue;
            const LineSummary attempt = measure_line(engine, p, start, end, opportunity, &t.previous(i), built);
            const auto [r, cost] =
                line_ratio_and_cost(config, metrics, table[i].dash, attempt, opportunity, unbreakable, available);
            if (r < metrics.min_ratio && i == active) active = i + 1;
            if (r > 0 && !lower && !attempt.m.negative_items) lower = cost;
            const double total = nan_to_zero(table[i].total + cost);
            if (total > limit) continue;
            if (!found || best_total >= total) {
                best_pred = i;
                best_total = total;
                best_dash = attempt.dash;
                found = true;
            }
        }
        if (opportunity.kind == BreakKind::Mandatory) active = table.size();
        if (found) table.push_back(ExactEntry{best_pred, best_total, end, opportunity, best_dash, std::nullopt});
        prev_end = end;
    });
    if (table.size() < 2 || table.back().end != p.text.size()) {
        GLV_ASSERT(bound != kInfinity, "an unbounded pass always reaches the end");
        return exact_pass(engine, p, metrics, available, kInfinity);
    }
    // The chosen lines, built in order: each after the one before it, as
    // when they won.
    SmallVec<std::size_t, 16> chosen;
    for (std::size_t i = table.size() - 1; i != 0; i = table[i].pred) chosen.push_back(i);
    std::vector<BuiltLine> lines;
    lines.reserve(std::max<std::size_t>(16, chosen.size()));
    for (std::size_t k = chosen.size(); k-- > 0;) {
        ExactEntry& row = table[chosen[k]];
        if (row.line) {
            lines.push_back(std::move(*row.line));
            continue;
        }
        BuiltLine line = build_line(engine, p, table[row.pred].end, row.end, row.opportunity,
                                    lines.empty() ? nullptr : &lines.back());
        lines.push_back(std::move(line));
    }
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
    // Each item appends its entries and then cuts or pads every array to
    // its end, so an entry it appends at or past its end is never read:
    // the arrays are written in place, up to the item's end, and the four
    // are of one length at every item's start.
    LineEstimates e;
    const std::size_t n = p.text.size();
    e.widths.resize(n + 1);
    e.stretchability.resize(n + 1);
    e.shrinkability.resize(n + 1);
    e.justifiables.resize(n + 1);
    double* const widths = e.widths.data();
    double* const stretches = e.stretchability.data();
    double* const shrinks = e.shrinkability.data();
    uint32_t* const counts = e.justifiables.data();
    std::size_t size = 1; // entries, the leading 0 included
    double width = 0;
    double stretch = 0;
    double shrink = 0;
    uint32_t justifiables = 0;
    bool ascending = true;
    for (const ParItemEntry& entry : p.items) {
        const std::size_t to = entry.range.end;
        std::size_t k = size; // the next entry appended
        if (const auto* run = std::get_if<TextRun>(&entry.item)) {
            for (const ShapedGlyph& g : run->shaped.glyphs()) {
                const double glyph_size = g.size.to_raw();
                const auto& st = g.adjustability.stretchability;
                const auto& sh = g.adjustability.shrinkability;
                const double w = finite_or_zero(g.x_advance.get() * glyph_size);
                const double wst = finite_or_zero((st[0].get() + st[1].get()) * glyph_size);
                const double wsh = finite_or_zero((sh[0].get() + sh[1].get()) * glyph_size);
                ascending &= (w >= 0) & (wst >= 0) & (wsh >= 0);
                width += w;
                stretch += wst;
                shrink += wsh;
                justifiables += g.is_justifiable ? 1 : 0;
                const std::size_t count = g.range_end > g.range_start ? g.range_end - g.range_start : 0;
                const std::size_t upto = k < to ? std::min(to, k + count) : k;
                for (std::size_t b = k; b < upto; ++b) {
                    widths[b] = width;
                    stretches[b] = stretch;
                    shrinks[b] = shrink;
                    counts[b] = justifiables;
                }
                k += count;
            }
            for (std::size_t b = k; b < to; ++b) {
                widths[b] = width;
                stretches[b] = stretch;
                shrinks[b] = shrink;
                counts[b] = justifiables;
            }
        } else {
            // Only the width is appended, one entry per byte, and the
            // padding repeats it.
            const double w = par_item_natural_width(entry.item).to_raw();
            ascending &= w >= 0;
            width += w;
            for (std::size_t b = k; b < to; ++b) widths[b] = width;
            for (std::size_t b = size; b < to; ++b) {
                stretches[b] = stretch;
                shrinks[b] = shrink;
                counts[b] = justifiables;
            }
        }
        size = to;
    }
    // Finite totals of terms that are never negative: every sum is finite.
    e.ascending = ascending && std::isfinite(width) && std::isfinite(stretch) && std::isfinite(shrink);
    e.widths.resize(size);
    e.stretchability.resize(size);
    e.shrinkability.resize(size);
    e.justifiables.resize(size);
    return e;
}

void line_cost_nan_fault() { glyve_fault("float is NaN"); }

std::pair<double, double> line_ratio_and_cost(const ParConfig& config, const BreakCostMetrics& metrics,
                                              std::optional<LineEndDash> previous_dash, const LineSummary& line,
                                              BreakOpportunity opportunity, bool unbreakable, Abs available) {
    const double r = line_stretch_ratio(config.font_size, line.m.justifiables, available, line.width,
                                        line.m.stretchability, line.m.shrinkability);
    const LineCostInput in{opportunity, line.justify, unbreakable, previous_dash.has_value() && line.dash.has_value()};
    return {r, line_cost(metrics, r, in, true)};
}

std::vector<BuiltLine> break_lines_simple(Engine& engine, const PreparedParagraph& p, Abs available) {
    // Not reserved: a line is large, and most paragraphs that come here
    // have one or two.
    std::vector<BuiltLine> lines;
    std::size_t start = 0;
    // The longest line that fits so far, measured; built once it is kept,
    // unless measuring it built it already. Its previous line is still the
    // last of `lines` then.
    struct Pending {
        std::size_t end = 0;
        BreakOpportunity opportunity;
        std::optional<BuiltLine> built;
    };
    std::optional<Pending> pending;
    const auto keep = [&](std::size_t end, BreakOpportunity opportunity, std::optional<BuiltLine>& built) {
        BuiltLine line = built ? std::move(*built)
                               : build_line(engine, p, start, end, opportunity, lines.empty() ? nullptr : &lines.back());
        lines.push_back(std::move(line));
    };
    std::optional<BuiltLine> built;
    cached_breakpoints(p, line_cache_of(p), [&](std::size_t end, BreakOpportunity opportunity) {
        LineSummary attempt =
            measure_line(engine, p, start, end, opportunity, lines.empty() ? nullptr : &lines.back(), built);
        if (!line_fits(attempt.width, available) && pending) {
            keep(pending->end, pending->opportunity, pending->built);
            start = pending->end;
            pending.reset();
            attempt = measure_line(engine, p, start, end, opportunity, &lines.back(), built);
        }
        if (opportunity.kind == BreakKind::Mandatory || !line_fits(attempt.width, available)) {
            keep(end, opportunity, built);
            pending.reset();
            start = end;
        } else {
            pending = Pending{end, opportunity, std::move(built)};
        }
    });
    if (pending) keep(pending->end, pending->opportunity, pending->built);
    return lines;
}

double approx_upper_bound(Engine& engine, const PreparedParagraph& p, Abs available, const BreakCostMetrics& metrics) {
    // Nothing is overfull at a width that is not finite, so the pass would
    // be quadratic; no bound is as good, since the exact pass then takes
    // its shortcut.
    if (!std::isfinite(available.to_raw())) return kInfinity;
    struct Entry {
        std::size_t pred = 0;
        double total = 0;
        std::size_t end = 0;
        BreakOpportunity opportunity = BreakOpportunity::mandatory();
        bool unbreakable = false;
    };
    const ParConfig& config = *p.config;
    const LineEstimates est = line_estimates(p);
    // The prefix sums up to a byte (C[b - 1], C[-1] = 0).
    struct Sums {
        double width = 0, stretch = 0, shrink = 0, justifiables = 0;
    };
    const auto sums_to = [&](std::size_t b) {
        if (b == 0) return Sums{};
        return Sums{est.widths[b - 1], est.stretchability[b - 1], est.shrinkability[b - 1],
                    static_cast<double>(est.justifiables[b - 1])};
    };
    std::vector<Entry> table;
    std::vector<Sums> starts; // per entry, the sums up to its end
    LineCache& cache = line_cache_of(p);
    table.reserve(cache.opportunities.size() + 1);
    starts.reserve(cache.opportunities.size() + 1);
    table.push_back(Entry{});
    starts.push_back(Sums{});
    std::size_t active = 0;
    std::size_t prev_end = 0;
    const double hyphen_width = metrics.approx_hyphen_width.to_raw();
    const double font_size = config.font_size.to_raw();
    const double available_raw = available.to_raw();
    // Beyond this excess per justifiable glyph a ratio clamps at 10.
    const double half_em = nan_to_zero(font_size * 0.5);
    const double clamp_excess = half_em > 0 && std::isfinite(half_em) ? 9.000001 * half_em : kInfinity;
    cached_breakpoints(p, cache, [&](std::size_t end, BreakOpportunity opportunity) {
        std::size_t best = SIZE_MAX;
        double best_total = 0;
        const bool hyphen = opportunity.kind == BreakKind::Hyphen;
        // Every candidate's text ends here; only its start bounds the trim,
        // unless the whole stretch since the last opportunity is white space.
        const std::size_t trimmed = end_without_white_space(p.text, prev_end, end);
        const bool shared_end = trimmed > prev_end;
        const Sums at_end = sums_to(trimmed);
        const std::size_t first = active;
        // The hottest loop of the optimiser: everything it reads is local,
        // so that nothing it writes makes the compiler load it again.
        const std::size_t count = table.size();
        const Entry* const rows = table.data();
        const Sums* const froms = starts.data();
        const double min_ratio = metrics.min_ratio;
        const double extra = hyphen ? hyphen_width : 0.0;
        const double size = font_size;
        const double room = available_raw;
        // The penalties of this opportunity, by (unbreakable, dashes): they
        // do not depend on the candidate's ratio.
        double penalties[2][2];
        double clamped_costs[2][2];
        for (int u = 0; u < 2; ++u) {
            for (int d = 0; d < 2; ++d) {
                penalties[u][d] = line_penalty(metrics, LineCostInput{opportunity, false, u == 1, d == 1});
                clamped_costs[u][d] =
                    line_cost_with_penalty(metrics, 10.0, opportunity.kind, false, false, penalties[u][d]);
            }
        }
        double least = 0;
        double least_penalty = 0;
        const bool penalties_positive = metrics.runt_cost >= 0 && metrics.hyphen_cost >= 0;
        if (penalties_positive) {
            least_penalty = kInfinity;
            for (const auto& row : penalties)
                for (const double penalty : row) least_penalty = std::min(least_penalty, penalty);
            least = (1 + least_penalty) * (1 + least_penalty);
        }
        // With sums that never fall, a later start makes a line no wider
        // and no more adjustable, so once a line here needs no shrinking,
        // every later one stretches at least as far: its badness bounds
        // theirs from below (free slack aside). Only then is the end shared.
        const bool ratio_ascends = est.ascending && shared_end && penalties_positive &&
                                   opportunity.kind != BreakKind::Mandatory;
        std::size_t live = first;
        for (std::size_t i = first; i < count; ++i) {
            // A predecessor whose total with the least cost of a line here
            // exceeds the best cannot win; only the first live one must be
            // costed, for `active`.
            if (i != live && best != SIZE_MAX && rows[i].total + least > best_total) continue;
            const std::size_t start = rows[i].end;
            const Sums hi = shared_end ? at_end : sums_to(end_without_white_space(p.text, start, end));
            const Sums& lo = froms[i];
            const double width = hi.width - lo.width + extra;
            // A whole count, so sharing it from the double is exact.
            const double sharing = line_glyphs_sharing(std::max(0.0, hi.justifiables - lo.justifiables));
            const bool dashes = hyphen && rows[i].opportunity.kind == BreakKind::Hyphen;
            const bool unbreakable = start == prev_end;
            double r = 0;
            double cost = 0;
            if (line_ratio_clamps_at_ten_shared(room - width, hi.stretch - lo.stretch, sharing, clamp_excess)) {
                r = 10.0;
                cost = clamped_costs[unbreakable][dashes];
            } else {
                r = line_stretch_ratio_shared(size, sharing, room, width, hi.stretch - lo.stretch,
                                              hi.shrink - lo.shrink);
                cost = line_cost_with_penalty(metrics, r, opportunity.kind, false, false,
                                              penalties[unbreakable][dashes]);
            }
            if (r < min_ratio && i == live) live = i + 1;
            if (ratio_ascends && r >= 0)
                least = std::max(least, line_cost_with_penalty(metrics, r, opportunity.kind, false, false,
                                                               least_penalty));
            const double total = nan_to_zero(rows[i].total + cost);
            line_check_not_nan(best_total);
            if (best == SIZE_MAX || best_total >= total) {
                best = i;
                best_total = total;
            }
        }
        active = live;
        cache.stats.estimated += count - first;
        if (opportunity.kind == BreakKind::Mandatory) active = table.size();
        if (best != SIZE_MAX) {
            table.push_back(Entry{best, best_total, end, opportunity, table[best].end == prev_end});
            starts.push_back(sums_to(end));
        }
        prev_end = end;
    });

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
