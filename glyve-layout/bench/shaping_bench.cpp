// Text shaping against its figures, on one core:
//   - Latin prose in Open Sans at 10.5pt: at least 8 MB/s (1 KB a call);
//   - words alternating Latin and CJK (Open Sans restricted to Latin, then
//     the CJK test face): at least 2 MB/s;
//   - a shaping-plan cache hit: at most 150 ns;
//   - allocations per call independent of the text's length (256 B against
//     4 KB of prose).
// Prints each median with its figure and exits non-zero when one is missed.
// `--smoke` runs a few rounds and checks nothing, so that the tests keep it
// building and running. Figures are taken from a Release configuration:
//   cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -B build-release &&
//   ninja -C build-release shaping_bench && build-release/bin/shaping_bench

#include <cstdio>
#include <cstring>
#include <string>

#include "bench/multicall.hpp"
#include "glyve-layout/bench/inline_bench.hpp"
#include "glyve-layout/src/inline/shaping.hpp"
#include "glyve-layout/src/inline/testing/font_host.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-library/src/foundations/testing/test_chain.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/text/font/family.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"

namespace glyve::shaping_bench {

using namespace glyve::bench;

const char* kMixed = "Latin \xE4\xB8\xAD\xE6\x96\x87 words \xE5\xAD\x97\xE4\xBD\x93 and \xE3\x81\x82\xE3\x81\x84 "
                     "kana \xE3\x82\xAB\xE3\x82\xBF ";

VELMO_BENCH_PROGRAM(shaping_bench) {
    const auto [smoke, rounds, calls] = bench_mode(argc, argv);

    testing::FontHost host({std::string(GLYVE_STORED_FONTS) + "/OpenSans-Regular.ttf",
                            std::string(GLYVE_SHAPING_TESTDATA) + "/fonts/NotoSansCJKsc-Subset.otf"});
    const testing::TestChain latin({{text_prop(kTextFontField, FontList{{FontFamily{Str("open sans"), std::nullopt}}}),
                                     text_prop(kTextSizeField, TextSize{Length{Abs::pt(10.5), Em::zero()}})}});
    const testing::TestChain mixed(
        {{text_prop(kTextFontField, FontList{{FontFamily{Str("open sans"), Covers{LatinInCjk{}}},
                                              FontFamily{Str("noto sans cjk sc"), std::nullopt}}}),
          text_prop(kTextSizeField, TextSize{Length{Abs::pt(10.5), Em::zero()}})}});
    const std::string prose = repeated(kProse, 1024);
    const std::string alternating = repeated(kMixed, 1024);
    // Every call shapes the same text: each must shape it, not take the
    // glyphs of the call before.
    set_shaping_reuse_for_testing(false);

    auto shape = [&](const testing::TestChain& chain, std::string_view text) {
        return shape_range(host.engine, 0, text, chain.get(), Dir::Ltr, Lang{}, std::nullopt);
    };
    keep(shape(latin, prose));
    keep(shape(mixed, alternating));

    const double latin_ns = median_thread_ns_per_op(rounds, calls, [&](long n) {
        for (long i = 0; i < n; ++i) keep(shape(latin, prose));
    });
    const double mixed_ns = median_thread_ns_per_op(rounds, calls, [&](long n) {
        for (long i = 0; i < n; ++i) keep(shape(mixed, alternating));
    });

    const Font& font = testing::font_from_file(std::string(GLYVE_STORED_FONTS) + "/OpenSans-Regular.ttf");
    const FeatureSetting kern{font_tag("kern"), 1};
    keep(shape_plan_memoized(font, Dir::Ltr, font_tag("Latn"), "en", std::span(&kern, 1)));
    const double hit_ns = median_thread_ns_per_op(rounds, smoke ? 1'000 : 200'000, [&](long n) {
        for (long i = 0; i < n; ++i) keep(shape_plan_memoized(font, Dir::Ltr, font_tag("Latn"), "en", std::span(&kern, 1)));
    });

    auto allocations = [&](std::string_view text) {
        keep(shape(latin, text));
        testing::AllocationCount count;
        keep(shape(latin, text));
        return static_cast<double>(count.since());
    };
    const double short_allocs = allocations(repeated(kProse, 256));
    const double long_allocs = allocations(repeated(kProse, 4096));

    const double latin_mbs = prose.size() / latin_ns * 1e3;
    const double mixed_mbs = alternating.size() / mixed_ns * 1e3;
    const bool ok = print_figures({
        {"Latin prose, Open Sans 10.5pt", latin_mbs, 8, "MB/s", true},
        {"Latin prose, 1 KB a call", latin_ns / 1e3, 125, "us"},
        {"alternating Latin and CJK words", mixed_mbs, 2, "MB/s", true},
        {"shaping-plan cache hit", hit_ns, 150, "ns"},
        {"allocations a call, 256 B of prose", short_allocs, -1, ""},
        {"extra allocations a call, 4 KB of prose", long_allocs - short_allocs, 0, ""},
    });
    return smoke || ok ? 0 : 1;
}

} // namespace glyve::shaping_bench
