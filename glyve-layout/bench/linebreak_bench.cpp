// Line breaking against its figures, on one core, for a 2,000-word English
// paragraph in Libertinus Serif 11pt at 453pt, justified and hyphenated:
//   - `optimized` (both passes, line building included) takes at most 5 ms;
//   - `simple` takes at most 1 ms;
//   - a candidate of at most four entries whose cuts are safe allocates
//     nothing;
//   - the candidates built, those measured without building them, and the
//     pieces reshaped (and found again) in one optimised run are printed;
//   - beside both, the floor of their cold runs: ICU's line break iterator
//     alone over the text.
// Every timed round starts with a cold line cache. Prints each median with
// its figure and exits non-zero when one is missed. `--smoke` runs a few
// rounds and checks nothing. Figures are taken from a Release configuration:
//   cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -B build-release &&
//   ninja -C build-release linebreak_bench && build-release/bin/linebreak_bench

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-layout/bench/inline_bench.hpp"
#include "glyve-layout/src/inline/glyph_queries.hpp"
#include "glyve-layout/src/inline/linebreak.hpp"
#include "glyve-layout/src/inline/testing/par_builder.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"

namespace glyve::linebreak_bench {

using namespace glyve::bench;

std::string words(std::size_t n) {
    std::string out;
    std::size_t count = 0;
    while (count < n) {
        for (std::size_t at = 0; kProse[at] && count < n; ++at) {
            out += kProse[at];
            if (kProse[at] == ' ') ++count;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

template <class F>
double median_ms(int rounds, const PreparedParagraph& p, F&& run) {
    return median(rounds, [&] {
        p.line_cache.reset();
        const double start = thread_cpu_ns();
        run();
        return (thread_cpu_ns() - start) / 1e6;
    });
}

VELMO_BENCH_PROGRAM(linebreak_bench) {
    const BenchMode mode = bench_mode(argc, argv);
    const Abs width = Abs::pt(453);

    testing::ParBuilder b;
    b.size_pt = 11;
    b.config.font_size = Abs::pt(11);
    b.run(words(2'000)).justify().hyphenate().optimized();
    const PreparedParagraph p = b.prepare();
    Engine& engine = b.host.engine;

    std::size_t lines = 0;
    const double optimized_ms = median_ms(mode.rounds, p, [&] {
        const BreakCostMetrics metrics = break_cost_metrics(*p.config);
        const double bound = approx_upper_bound(engine, p, width, metrics);
        lines = break_lines(engine, p, metrics, width, bound).size();
    });
    const double walk_ms = median_ms(mode.rounds, p, [&] {
        std::size_t n = 0;
        line_breakpoints(p, [&](std::size_t, BreakOpportunity) { ++n; });
        keep(n);
    });
    // The floor under both figures' cold runs: ICU's line break iterator
    // alone over the same text, as the walk sets it up.
    const double icu_ms = median_ms(mode.rounds, p, [&] {
        std::optional<std::string_view> lang;
        if (p.config->lang) lang = p.config->lang->view();
        LineBreakIter segments(p.text, line_segmenter_for(lang));
        std::size_t n = 0;
        while (segments.next()) ++n;
        keep(n);
    });
    const double approx_ms = median_ms(mode.rounds, p, [&] {
        keep(approx_upper_bound(engine, p, width, break_cost_metrics(*p.config)));
    });
    const double simple_ms = median_ms(mode.rounds, p, [&] { keep(break_lines_simple(engine, p, width).size()); });
    // Again with the opportunities, hyphens and pieces of an earlier run.
    keep(break_lines_simple(engine, p, width).size());
    const double simple_warm_ms = median(mode.rounds, [&] {
        const double t0 = thread_cpu_ns();
        keep(break_lines_simple(engine, p, width).size());
        return (thread_cpu_ns() - t0) / 1e6;
    });

    p.line_cache.reset();
    keep(break_lines_simple(engine, p, width).size());
    const LineBuildStats simple_stats = line_build_stats(p);

    // One cold optimised run for the counts.
    p.line_cache.reset();
    const BreakCostMetrics metrics = break_cost_metrics(*p.config);
    keep(break_lines(engine, p, metrics, width, approx_upper_bound(engine, p, width, metrics)).size());
    const LineBuildStats stats = line_build_stats(p);

    // Candidates between two safe cuts: from a word start to a space.
    const ShapedText& shaped = std::get<TextRun>(p.items[0].item).shaped;
    std::vector<std::pair<std::size_t, std::size_t>> safe;
    std::size_t start = 0;
    line_breakpoints(p, [&](std::size_t end, BreakOpportunity o) {
        if (o.kind == BreakKind::Normal && find_safe_to_break(shaped, start) && find_safe_to_break(shaped, end))
            safe.emplace_back(start, end);
        if (o.kind == BreakKind::Normal) start = end;
    });
    // Lines of about a line's length: from each safe start to the eighth
    // safe end after it.
    const BuiltLine previous;
    std::size_t candidates = 0;
    const testing::AllocationCount allocations;
    for (std::size_t i = 0; i + 8 < safe.size(); ++i) {
        const BuiltLine line = build_line(engine, p, safe[i].first, safe[i + 8].second, BreakOpportunity::normal(),
                                          &previous);
        const auto cost = line_ratio_and_cost(*p.config, metrics, previous.dash, line, BreakOpportunity::normal(),
                                              false, width);
        keep(cost);
        if (line.items.size() <= 4) ++candidates;
    }
    const double per_candidate =
        candidates ? static_cast<double>(allocations.since()) / static_cast<double>(candidates) : 1.0;
    const double build_ns = median(mode.rounds, [&] {
        const double t0 = thread_cpu_ns();
        for (std::size_t i = 0; i + 8 < safe.size(); ++i)
            keep(build_line(engine, p, safe[i].first, safe[i + 8].second, BreakOpportunity::normal(), &previous).width);
        return (thread_cpu_ns() - t0) / static_cast<double>(safe.size() - 8);
    });

    const bool ok = print_figures({
        {"optimized, both passes", optimized_ms, 5, "ms"},
        {"lines", static_cast<double>(lines), -1, ""},
        {"of which: walking the opportunities", walk_ms, -1, "ms"},
        {"of which: ICU's line break iterator (floor of both)", icu_ms, -1, "ms"},
        {"of which: the approximate pass", approx_ms, -1, "ms"},
        {"simple", simple_ms, 1, "ms"},
        {"simple, after an earlier run", simple_warm_ms, -1, "ms"},
        {"allocations per safe candidate", per_candidate, 0, ""},
        {"building a safe candidate", build_ns, -1, "ns"},
        {"lines built (simple)", static_cast<double>(simple_stats.built), -1, ""},
        {"candidates measured unbuilt (simple)", static_cast<double>(simple_stats.measured), -1, ""},
        {"candidates estimated (optimized)", static_cast<double>(stats.estimated), -1, ""},
        {"candidates built (optimized)", static_cast<double>(stats.built), -1, ""},
        {"candidates measured unbuilt (optimized)", static_cast<double>(stats.measured), -1, ""},
        {"pieces reshaped", static_cast<double>(stats.reshaped), -1, ""},
        {"pieces found again", static_cast<double>(stats.reused), -1, ""},
    });
    return mode.smoke || ok ? 0 : 1;
}

} // namespace glyve::linebreak_bench
