// Gradient figures, on one core:
//   - sampling a 256-stop gradient (the colour map turbo) at spread
//     positions: 100 ns per sample;
//   - a memo hit of the stop processing of 11 stops: 2 µs per call.
// Prints each median with its figure and exits non-zero when one is missed.
// `--smoke` runs a few rounds and checks nothing, so that the tests keep it
// building and running. Figures are taken from a Release configuration:
//   cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -B build-release &&
//   ninja -C build-release gradient_bench && build-release/bin/gradient_bench
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/color_scope.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/visualize/gradient.hpp"
#include "glyve-library/src/visualize/gradient_sample.hpp"

namespace glyve::gradient_bench {

using namespace glyve::bench;

Gradient turbo_gradient() {
    const Array& turbo = color_maps_module().body().scope.get("turbo")->value.array();
    testing::TestEngine t;
    Args args;
    for (const Value& c : turbo) args.items.push_back(arg_positional(c));
    SourceResult<Value> g = t.call(Func::native(gradient_linear_native()), std::move(args));
    if (!g) {
        std::fprintf(stderr, "gradient_bench: the turbo gradient failed: %s\n", g.error()[0].message.view().data());
        std::exit(2);
    }
    return g->gradient();
}

VELMO_BENCH_PROGRAM(gradient_bench) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 3 : 15;
    const long ops = smoke ? 10000 : 1000000;

    const Gradient turbo = turbo_gradient();
    std::vector<double> positions;
    uint32_t state = 11;
    for (int i = 0; i < 4096; ++i) {
        state = state * 1664525u + 1013904223u;
        positions.push_back(static_cast<double>(state >> 8) * 0x1p-24);
    }
    const double sample_ns = median_thread_ns_per_op(rounds, ops, [&](long n) {
        for (long i = 0; i < n; ++i) {
            Color c = gradient_sample_position(turbo, GradientPosition(Ratio::of(positions[i & 4095])));
            keep(c);
        }
    });

    std::vector<GradientStopArg> stops;
    const ProcessColor red = predefined_color("red");
    const ProcessColor blue = predefined_color("blue");
    for (int i = 0; i < 11; ++i) {
        const Span span = span_from_range(*FileId::from_raw(1), static_cast<uint32_t>(10 * i), static_cast<uint32_t>(10 * i + 5));
        stops.push_back(GradientStopArg{Color(i % 2 ? red : blue), Ratio::of(i / 10.0), span});
    }
    const Spanned<Smart<MixingSpace>> space{Smart<MixingSpace>::auto_(), Span::detached()};
    (void)gradient_process_stops(stops, space);  // the miss that fills the cache
    const long memo_ops = ops / 10;
    const double memo_ns = median_thread_ns_per_op(rounds, memo_ops, [&](long n) {
        for (long i = 0; i < n; ++i) {
            SourceResult<ProcessedStops> r = gradient_process_stops(stops, space);
            keep(r);
        }
    });

    const std::vector<Figure> figures = {
        {"sample, 256 stops", sample_ns, 100.0, "ns"},
        {"process stops, 11 stops, memo hit", memo_ns, 2000.0, "ns"},
    };
    const bool ok = print_figures(figures);
    if (smoke) return 0;
    return ok ? 0 : 1;
}

}  // namespace glyve::gradient_bench
