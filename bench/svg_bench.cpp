// SVG images: parsing a 1 MB diagram (figure: 50 ms on one core), the
// committed formula fixture (figure: 1 ms) and a memo hit of
// `load_svg_image` (figure: 5 µs). Prints its figures; exits non-zero when
// a median is above its figure. `--smoke` runs a few rounds and checks
// nothing, so that the tests keep it building and running.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-library/src/visualize/image/svg.hpp"
#include "glyve-svg/src/svg.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve::svg_bench {

// Gives the median time of one call of `run`, in nanoseconds. A sample times `ops` calls in a row
// and divides by `ops`, which spreads the cost of the clock reads over short calls. Both counts
// must be at least 1, since the median is read from a non-empty vector.
template <class F>
double svg_bench_median_ns(int rounds, int ops, F&& run) {
    std::vector<double> samples;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < ops; ++i) run();
        const auto end = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::nano>(end - start).count() / ops);
    }
    std::sort(samples.begin(), samples.end());
    // Nine rounds give index 4, the middle sample; one round gives index 0.
    return samples[samples.size() / 2];
}

// The size is checked before a group is added, so the text runs past `bytes` by up to one group
// and the closing tag.
std::string svg_bench_diagram(std::size_t bytes) {
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"600\" viewBox=\"0 0 800 600\">\n";
    for (int i = 0; out.size() < bytes; ++i) {
        // Wrapping at 700 keeps each group's rectangle inside the 800-unit view box: 699 + 41 =
        // 740 at most.
        const std::string n = std::to_string(i % 700);
        out += "<g transform=\"translate(" + n + ",10)\"><rect x=\"1\" y=\"2\" width=\"40\" height=\"20\" "
               "style=\"fill:none;stroke:#333;stroke-width:1.5\"/><path d=\"M0 0 L" + n + " 40 C10 20 30 40 " + n +
               " 60Z\"/><text x=\"4\" y=\"14\" font-family=\"Libertinus Serif\">node " + n + "</text></g>\n";
    }
    return out + "</svg>\n";
}

// A file that can't be opened gives an empty string, not an error.
std::string svg_bench_read(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

VELMO_BENCH_PROGRAM(svg_bench) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 1 : 9;
    testing::MemoryWorld world;
    const std::string diagram = svg_bench_diagram(1 << 20);
    const std::string formula = svg_bench_read(GLYVE_BENCH_FORMULA);
    // The span borrows the string's bytes, so it must be given a string that outlives it.
    const auto span_of = [](const std::string& s) {
        return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    };
    svg::SvgOptions options;
    const double big = svg_bench_median_ns(rounds, 1, [&] { (void)svg::svg_parse(span_of(diagram), options); });
    const double small = svg_bench_median_ns(rounds, smoke ? 10 : 200, [&] { (void)svg::svg_parse(span_of(formula), options); });
    const Bytes data = Bytes::from_span(span_of(formula));
    const std::vector<Str> families = {Str("libertinus serif")};
    (void)load_svg_image(data, Tracked<World>(world), families, std::nullopt);
    // The untimed call above fills the memo with the same arguments, so the first timed call is
    // already a hit.
    const double hit = svg_bench_median_ns(rounds, smoke ? 100 : 20000, [&] {
        (void)load_svg_image(data, Tracked<World>(world), families, std::nullopt);
    });
    std::printf("svg parse 1 MB diagram: %.2f ms (figure 50 ms)\n", big / 1e6);
    std::printf("svg parse formula fixture: %.1f us (figure 1000 us)\n", small / 1e3);
    std::printf("load_svg_image memo hit: %.2f us (figure 5 us)\n", hit / 1e3);
    if (smoke) return 0;
    // The medians are in nanoseconds: 50e6 is 50 ms, 1e6 is 1 ms and 5e3 is 5 µs. A median equal
    // to its figure passes.
    return big <= 50e6 && small <= 1e6 && hit <= 5e3 ? 0 : 1;
}

} // namespace glyve::svg_bench
