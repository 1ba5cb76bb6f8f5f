// The inline records' hot paths against their figures:
//   - a `font_instance_for` hit on a variable font: 100 ns;
//   - `find_safe_to_break` in a 2,000-glyph text: 50 ns;
//   - copying a 2,000-glyph `ShapedText` unchanged: no allocation.
// Prints each median with its figure and exits non-zero when one is missed.
// `--smoke` runs a few rounds and checks nothing, so that the tests keep it
// building and running. Figures are taken from a Release configuration:
//   cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -B build-release &&
//   ninja -C build-release inline_records_bench && build-release/bin/inline_records_bench

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/multicall.hpp"
#include "glyve-layout/src/inline/glyph_queries.hpp"
#include "glyve-layout/src/inline/shaped.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-library/src/text/font/instance.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"

namespace glyve::inline_records_bench {

using namespace glyve::bench;

Font load_fixture(const char* name) {
    std::ifstream in(std::string(GLYVE_TEST_FONTS) + "/" + name, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto font = font_load(Bytes::from_vector(std::move(bytes)), 0);
    if (!font) {
        std::fprintf(stderr, "cannot load %s\n", name);
        std::exit(2);
    }
    return std::move(font).value();
}

VELMO_BENCH_PROGRAM(inline_records_bench) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 3 : 15;
    const long ops = smoke ? 1'000 : 200'000;

    const Font host = load_fixture("VarAll.ttf");
    const FontVariant variant{FontStyle::Normal, FontWeight{700}, FontStretch{1000}};
    keep(font_instance_for(host, variant, {}, Abs::pt(11)));
    const double hit_ns = median_thread_ns_per_op(rounds, ops, [&](long n) {
        for (long i = 0; i < n; ++i) keep(font_instance_for(host, variant, {}, Abs::pt(11)));
    });

    // 2,000 glyphs of 3-byte clusters, some of two glyphs.
    std::string text(6'000, 'a');
    ShapedText shaped;
    shaped.text = text;
    shaped.buffer = make_counted<GlyphBuffer>();
    for (uint32_t i = 0; i < 2'000; ++i) {
        ShapedGlyph g;
        g.range_start = (i / 2) * 6 + (i % 2) * 3;
        g.range_end = g.range_start + 3;
        g.x_advance = Em::of(0.5);
        g.size = Abs::pt(10);
        shaped.buffer->glyphs.push_back(g);
    }
    glyph_buffer_seal(*shaped.buffer);
    shaped.end = 2'000;
    const double break_ns = median_thread_ns_per_op(rounds, ops, [&](long n) {
        for (long i = 0; i < n; ++i) keep(find_safe_to_break(shaped, (static_cast<std::size_t>(i) * 7919 % 2'000) * 3));
    });

    testing::AllocationCount count;
    for (int i = 0; i < 100; ++i) {
        ShapedText copy = shaped;
        keep(copy);
    }
    const double copy_allocations = static_cast<double>(count.since());

    const bool ok = print_figures({
        {"font_instance_for hit", hit_ns, 100, "ns"},
        {"find_safe_to_break, 2,000 glyphs", break_ns, 50, "ns"},
        {"allocations of 100 copies, 2,000 glyphs", copy_allocations, 0, ""},
    });
    return smoke || ok ? 0 : 1;
}

} // namespace glyve::inline_records_bench
