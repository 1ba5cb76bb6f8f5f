// Colour conversions against their figures, on one core:
//   - Rgb to Oklab and back: 50 ns per conversion;
//   - Hsl to Rgb: 50 ns;
//   - CMYK to sRGB through the colour-managed transform, after the first
//     call has built it: 200 ns.
// Prints each median with its figure and exits non-zero when one is missed.
// `--smoke` runs a few rounds and checks nothing, so that the tests keep it
// building and running. Figures are taken from a Release configuration:
//   cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -B build-release &&
//   ninja -C build-release color_bench && build-release/bin/color_bench
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-library/src/visualize/color_convert.hpp"
#include "glyve-library/bench/bench_figures.hpp"

namespace glyve::color_bench {

using namespace glyve::bench;

// A spread of inputs, so that no branch or cache line is always the same.
std::vector<ProcessColor> inputs(ProcessSpace space) {
    std::vector<ProcessColor> out;
    uint32_t state = 7;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) * 0x1p-24f;
    };
    for (int i = 0; i < 1024; ++i) {
        const float h = space == ProcessSpace::Hsl ? next() * 360.0f : next();
        out.push_back(ProcessColor::of(space, h, next(), next(), 1.0f));
    }
    return out;
}

VELMO_BENCH_PROGRAM(color_bench) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 3 : 15;
    const long ops = smoke ? 10000 : 1000000;
    std::vector<Figure> figures;

    const auto rgb = inputs(ProcessSpace::Rgb);
    figures.push_back({"rgb -> oklab -> rgb", median_thread_ns_per_op(rounds, ops, [&](long n) {
                           for (long i = 0; i < n; ++i) {
                               const ProcessColor lab = color_to_oklab(rgb[i & 1023]);
                               keep(color_to_rgba(lab));
                           }
                       }) / 2.0,
                       50, "ns per conversion"});

    const auto hsl = inputs(ProcessSpace::Hsl);
    figures.push_back({"hsl -> rgb", median_thread_ns_per_op(rounds, ops, [&](long n) {
                           for (long i = 0; i < n; ++i) keep(color_to_rgba(hsl[i & 1023]));
                       }),
                       50, "ns per conversion"});

    const auto cmyk = inputs(ProcessSpace::Cmyk);
    keep(color_to_rgba(cmyk[0])); // builds the transform
    figures.push_back({"cmyk -> srgb", median_thread_ns_per_op(rounds, ops / 10, [&](long n) {
                           for (long i = 0; i < n; ++i) keep(color_to_rgba(cmyk[i & 1023]));
                       }),
                       200, "ns per conversion"});

    const bool ok = print_figures(figures);
    if (smoke) return 0;
    return ok ? 0 : 1;
}

} // namespace glyve::color_bench
