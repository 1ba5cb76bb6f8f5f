// Paragraph preparation against its figures, on one core:
//   - a 1 KB Latin paragraph in Open Sans (shaping included) costs at most
//     10 % more than shaping its text alone, and runs no bidi analysis;
//   - words alternating Latin and Arabic in DejaVu Sans prepare at at least
//     3 MB/s.
// Prints each median with its figure and exits non-zero when one is missed.
// `--smoke` runs a few rounds and checks nothing, so that the tests keep it
// building and running. Figures are taken from a Release configuration:
//   cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -B build-release &&
//   ninja -C build-release prepare_bench && build-release/bin/prepare_bench

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/multicall.hpp"
#include "glyve-layout/bench/inline_bench.hpp"
#include "glyve-layout/src/inline/prepare.hpp"
#include "glyve-layout/src/inline/shaping.hpp"
#include "glyve-layout/src/inline/testing/font_host.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-library/src/foundations/testing/test_chain.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/text/font/family.hpp"

namespace glyve::prepare_bench {

using namespace glyve::bench;

const char* kMixed = "hello \u0645\u0631\u062D\u0628\u0627 world \u0633\u0644\u0627\u0645 and \u0643\u062A\u0627\u0628 ";

testing::TestChain chain_of(const char* family) {
    return testing::TestChain({{text_prop(kTextFontField, FontList{{FontFamily{Str(family), std::nullopt}}}),
                                text_prop(kTextSizeField, TextSize{Length{Abs::pt(10.5), Em::zero()}})}});
}

VELMO_BENCH_PROGRAM(prepare_bench) {
    const auto [smoke, rounds, calls] = bench_mode(argc, argv);

    testing::FontHost host({std::string(GLYVE_STORED_FONTS) + "/OpenSans-Regular.ttf",
                            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    const testing::TestChain latin = chain_of("open sans");
    const testing::TestChain dejavu = chain_of("dejavu sans");
    const std::string prose = repeated(kProse, 1024);
    const std::string alternating = repeated(kMixed, 1024);
    // Every call shapes the same text: each must shape it, not take the
    // glyphs of the call before.
    set_shaping_reuse_for_testing(false);
    const ParConfig config;

    auto prepare = [&](const testing::TestChain& chain, const std::string& text) {
        std::vector<ParSegment> segments;
        segments.emplace_back(TextSegment{static_cast<uint32_t>(text.size()), chain.get()});
        return prepare_paragraph(host.engine, config, text, std::move(segments), {});
    };
    keep(prepare(latin, prose));
    keep(prepare(dejavu, alternating));

    // Shaping alone and preparation take turns within each round, so that
    // the load of a shared machine weighs on both alike.
    const std::size_t analyses = bidi_analyses_for_testing();
    double shape_ns = 0;
    const double overhead = median(rounds, [&] {
        const double alone = median_thread_ns_per_op(1, calls, [&](long n) {
            for (long i = 0; i < n; ++i)
                keep(shape_range(host.engine, 0, prose, latin.get(), Dir::Ltr, Lang{}, std::nullopt));
        });
        const double prepared = median_thread_ns_per_op(1, calls, [&](long n) {
            for (long i = 0; i < n; ++i) keep(prepare(latin, prose));
        });
        shape_ns = alone;
        return (prepared / alone - 1) * 100;
    });
    const double latin_analyses = static_cast<double>(bidi_analyses_for_testing() - analyses);
    const double mixed_ns = median_thread_ns_per_op(rounds, calls, [&](long n) {
        for (long i = 0; i < n; ++i) keep(prepare(dejavu, alternating));
    });

    const bool ok = print_figures({
        {"1 KB Latin, shaping alone", shape_ns / 1e3, -1, "us"},
        {"1 KB Latin, preparation over shaping", overhead, 10, "%"},
        {"bidi analyses preparing Latin", latin_analyses, 0, ""},
        {"alternating Latin and Arabic words", alternating.size() / mixed_ns * 1e3, 3, "MB/s", true},
    });
    return smoke || ok ? 0 : 1;
}

} // namespace glyve::prepare_bench
