// Break opportunities against their figures, on one core:
//   - `line_breakpoints` over 1 MB of English prose (paragraphs of about
//     1 KB) runs at at least 15 MB/s without hyphenation and at least
//     5 MB/s with it;
//   - hyphenating a 12-letter word costs at most 300 ns and allocates
//     nothing;
//   - nothing is built before the first paragraph: the segmenters exist
//     only after it (the first paragraph's time is printed).
// Prints each median with its figure and exits non-zero when one is missed.
// `--smoke` runs a few rounds and checks nothing, so that the tests keep it
// building and running. Figures are taken from a Release configuration:
//   cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -B build-release &&
//   ninja -C build-release breakpoints_bench && build-release/bin/breakpoints_bench

#include <cstdio>
#include <string>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-layout/bench/inline_bench.hpp"
#include "glyve-layout/src/inline/breakpoints.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-library/src/foundations/testing/test_chain.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"

namespace glyve::breakpoints_bench {

using namespace glyve::bench;

// One text run over the whole paragraph; no glyphs are needed here.
PreparedParagraph paragraph_of(const ParConfig& config, std::string_view text, const StyleChain& styles) {
    PreparedParagraph p;
    p.config = &config;
    p.text = text;
    ShapedText shaped;
    shaped.text = text;
    shaped.styles = styles;
    p.items.push_back(ParItemEntry{ByteRange{0, text.size()}, ParItem(TextRun{std::move(shaped)})});
    p.item_index.assign(text.size(), 0);
    return p;
}

VELMO_BENCH_PROGRAM(breakpoints_bench) {
    const auto [smoke, rounds, calls] = bench_mode(argc, argv);
    (void)calls;

    const testing::TestChain chain(std::vector<std::vector<StyleEntry>>(1));
    ParConfig plain;
    plain.hyphenate = false;
    ParConfig hyphenated;
    hyphenated.hyphenate = true;
    hyphenated.justify = true;

    const std::string prose = repeated(kProse, smoke ? 64 * 1024 : 1024 * 1024);
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0; at < prose.size();) {
        std::size_t end = std::min(prose.size(), at + 1024);
        while (end < prose.size() && prose[end - 1] != ' ') ++end;
        pieces.emplace_back(prose.data() + at, end - at);
        at = end;
    }
    std::vector<PreparedParagraph> without;
    std::vector<PreparedParagraph> with;
    for (std::string_view piece : pieces) {
        without.push_back(paragraph_of(plain, piece, chain.get()));
        with.push_back(paragraph_of(hyphenated, piece, chain.get()));
    }

    // Nothing before the first paragraph; the first one builds the default
    // segmenter.
    const bool nothing_built = line_segmenter_builds_for_testing(LineSegmenter::Default) == 0 &&
                               line_segmenter_builds_for_testing(LineSegmenter::ChineseJapanese) == 0;
    std::size_t count = 0;
    const double first_ns = ns_of([&] { line_breakpoints(without[0], [&](std::size_t, BreakOpportunity) { ++count; }); });

    auto throughput = [&](const std::vector<PreparedParagraph>& pars) {
        return median(rounds, [&] {
            std::size_t n = 0;
            const double start = thread_cpu_ns();
            for (const PreparedParagraph& p : pars) line_breakpoints(p, [&](std::size_t, BreakOpportunity) { ++n; });
            const double ns = thread_cpu_ns() - start;
            keep(n);
            return static_cast<double>(prose.size()) / ns * 1e3; // MB/s
        });
    };
    const double plain_mbs = throughput(without);
    const double hyphen_mbs = throughput(with);

    const HyphLang en = *hyph_lang_for_code("en");
    const std::string word = "hyphenations";
    std::size_t points = 0;
    const auto hyphenate = [&](long n) {
        for (long i = 0; i < n; ++i) for_each_hyphen_point(word, en, [&](std::size_t, std::size_t) { ++points; });
    };
    const testing::AllocationCount allocations;
    hyphenate(1'000);
    const double word_allocations = static_cast<double>(allocations.since());
    const double word_ns = median_thread_ns_per_op(rounds, smoke ? 1'000 : 200'000, hyphenate);
    keep(points);

    const bool ok = print_figures({
        {"segmenters built before the first paragraph", nothing_built ? 0.0 : 1.0, 0, ""},
        {"first paragraph (builds the segmenter)", first_ns / 1e3, -1, "us"},
        {"prose without hyphenation", plain_mbs, 15, "MB/s", true},
        {"prose with hyphenation", hyphen_mbs, 5, "MB/s", true},
        {"12-letter word hyphenated", word_ns, 300, "ns"},
        {"allocations hyphenating the word", word_allocations, 0, ""},
    });
    return smoke || ok ? 0 : 1;
}

} // namespace glyve::breakpoints_bench
