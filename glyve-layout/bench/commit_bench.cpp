// Line commit against its figures, on one core, in Libertinus Serif 10pt:
//   - committing a justified 12-word line of one text run takes at most 3 µs;
//   - committing a 60-glyph line of prose under an evading underline takes
//     at most 40 µs (a line with a descender in every word is printed too);
//   - committing allocates per item, never per glyph: a line of twice the
//     words costs the same number of allocations.
// Prints each median with its figure and exits non-zero when one is missed.
// `--smoke` runs a few rounds and checks nothing. Figures are taken from a
// Release configuration:
//   cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -B build-release &&
//   ninja -C build-release commit_bench && build-release/bin/commit_bench

#include <cstdio>
#include <string>

#include "bench/multicall.hpp"
#include "glyve-layout/bench/inline_bench.hpp"
#include "glyve-layout/src/inline/commit.hpp"
#include "glyve-layout/src/inline/testing/par_builder.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-library/src/text/deco/decoration.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"

namespace glyve::commit_bench {

using namespace glyve::bench;

std::string first_words(std::size_t n) {
    std::string out;
    std::size_t count = 0;
    for (std::size_t at = 0; count < n; at = (at + 1) % std::char_traits<char>::length(kProse)) {
        if (kProse[at] == ' ') ++count;
        if (count < n) out += kProse[at];
    }
    return out;
}

struct Line {
    testing::ParBuilder b;
    PreparedParagraph p;
    BuiltLine line;
};

void prepare_line(Line& l, const std::string& text, bool justify) {
    l.b.run(text).justify(justify);
    l.p = l.b.prepare();
    l.line = build_line(l.b.host.engine, l.p, 0, l.p.text.size(), BreakOpportunity::normal(), nullptr);
}

Frame commit_once(Line& l, Abs width) {
    SplitLocator locator(Locator{});
    return std::move(line_commit_frame(l.b.host.engine, l.p, l.line, width, Abs::pt(700), locator)).value();
}

VELMO_BENCH_PROGRAM(commit_bench) {
    const BenchMode mode = bench_mode(argc, argv);
    const long calls = mode.smoke ? 20 : 20'000;

    Line justified;
    prepare_line(justified, first_words(12), true);
    const Abs wide = Abs::pt(justified.line.width.to_pt() + 12);
    const double justified_ns =
        median_thread_ns_per_op(mode.rounds, calls, [&](long n) {
            for (long i = 0; i < n; ++i) keep(commit_once(justified, wide).size.width);
        });

    Line underlined;
    Decorations deco;
    deco.push_back(Decoration{UnderlineDeco{{}, {}, true, false}, {}});
    underlined.b.extra_styles.push_back(text_prop(kTextDecoField, deco));
    prepare_line(underlined, std::string(kProse).substr(0, 60), false);
    const std::size_t glyphs = std::get<TextRun>(underlined.line.items[0].item()).shaped.len();
    const double underline_ns =
        median_thread_ns_per_op(mode.rounds, calls / 10, [&](long n) {
            for (long i = 0; i < n; ++i) keep(commit_once(underlined, Abs::pt(500)).size.width);
        });
    // The worst case: a descender in nearly every word.
    Line dense;
    dense.b.extra_styles.push_back(text_prop(kTextDecoField, deco));
    prepare_line(dense, "gypsy jumpy pygmy quippy gyp spy yap: pig, gap, pup, jog, yup", false);
    const double dense_ns =
        median_thread_ns_per_op(mode.rounds, calls / 10, [&](long n) {
            for (long i = 0; i < n; ++i) keep(commit_once(dense, Abs::pt(500)).size.width);
        });

    // Allocations of a 12-word and a 24-word line, each warmed up once.
    Line doubled;
    prepare_line(doubled, first_words(24), true);
    const Abs doubled_wide = Abs::pt(doubled.line.width.to_pt() + 12);
    keep(commit_once(justified, wide).size.width);
    keep(commit_once(doubled, doubled_wide).size.width);
    std::size_t short_allocs = 0, long_allocs = 0;
    {
        const testing::AllocationCount count;
        keep(commit_once(justified, wide).size.width);
        short_allocs = count.since();
    }
    {
        const testing::AllocationCount count;
        keep(commit_once(doubled, doubled_wide).size.width);
        long_allocs = count.since();
    }

    const bool ok = print_figures({
        {"justified 12-word line", justified_ns / 1000, 3, "us"},
        {"evading underline line", underline_ns / 1000, 40, "us"},
        {"glyphs of the underlined line", static_cast<double>(glyphs), -1, ""},
        {"evading underline, descenders throughout", dense_ns / 1000, -1, "us"},
        {"allocations of a 12-word line", static_cast<double>(short_allocs), -1, ""},
        {"more allocations at 24 words", static_cast<double>(long_allocs) - static_cast<double>(short_allocs), 0, ""},
    });
    return mode.smoke || ok ? 0 : 1;
}

} // namespace glyve::commit_bench
