// Displaying a value in content, against its figures: an integer and a
// short string each become a text element in at most 100 ns (the value
// consumed, the content dropped).
// Prints each median with its figure and exits non-zero when one is missed.
// `--smoke` runs a few rounds and checks nothing, so that the tests keep it
// building and running. Figures are taken from a Release configuration:
//   cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -B build-release &&
//   ninja -C build-release display_bench && build-release/bin/display_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/bench/bench_figures.hpp"

namespace glyve::display_bench {

using namespace glyve::bench;

template <class F>
double median_ns_per_op(int rounds, long ops, F&& run) {
    std::vector<double> samples;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        run(ops);
        const auto end = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::nano>(end - start).count() / static_cast<double>(ops));
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

VELMO_BENCH_PROGRAM(display_bench) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 3 : 15;
    const long ops = smoke ? 10'000 : 2'000'000;

    const struct {
        const char* name;
        Value value;
    } rows[] = {
        {"value_display of an integer", Value::integer(-1234567)},
        {"value_display of a string", Value(Str("a short string"))},
    };
    constexpr double kFigure = 100;
    bool ok = true;
    for (const auto& row : rows) {
        const double ns = median_ns_per_op(rounds, ops, [&](long n) {
            for (long i = 0; i < n; ++i) {
                Content shown = value_display(row.value);
                keep(shown);
            }
        });
        const bool met = ns <= kFigure;
        ok = ok && met;
        std::printf("%-34s %9.2f ns   (figure <= %.0f ns)%s\n", row.name, ns, kFigure, met ? "" : "  MISSED");
    }
    if (smoke) return 0;
    return ok ? 0 : 1;
}

} // namespace glyve::display_bench
