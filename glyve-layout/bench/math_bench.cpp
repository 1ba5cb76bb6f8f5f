// Equations against their figure, on one core:
//   - an inline equation of ten atoms (letters and a digit joined by binary
//     operators and relations), resolved and laid out into its line pieces
//     with the glyph caches warm: at most 50 us each.
// Prints the median with its figure and exits non-zero when it is missed.
// `--smoke` runs a few rounds and checks nothing, so that the tests keep it
// building and running. Figures are taken from a Release configuration:
//   cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -B build-release &&
//   ninja -C build-release math_bench && build-release/bin/math_bench

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-layout/bench/inline_bench.hpp"
#include "glyve-layout/src/inline/testing/font_host.hpp"
#include "glyve-layout/src/math/equation.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-library/src/math/ir/testing/math_markup.hpp"

namespace glyve::math_bench {

using namespace glyve::bench;

VELMO_BENCH_PROGRAM(math_bench) {
    const auto [smoke, rounds, calls] = bench_mode(argc, argv);
    (void)calls;

    const std::string fonts = GLYVE_STORED_FONTS;
    MathMarkupSession session("$a + b = c - 2 < x y$",
                              {testing::font_from_file(fonts + "/NewCMMath-Regular.otf"),
                               testing::font_from_file(fonts + "/LibertinusSerif-Regular.otf")});
    if (!session.errors().empty() || session.equations().size() != 1) {
        std::fprintf(stderr, "the benchmark's markup does not evaluate\n");
        return 1;
    }
    const auto& [equation, chain] = session.equations()[0];
    const double inf = std::numeric_limits<double>::infinity();
    const Size region{Abs::from_raw(inf), Abs::from_raw(inf)};
    auto lay = [&] {
        Locator locator;
        SourceResult<std::vector<InlinePiece>> pieces =
            layout_equation_inline(equation, session.engine(), locator, chain, region);
        return pieces ? pieces.value().size() : 0;
    };
    const std::size_t pieces = lay();
    const double ns = median_thread_ns_per_op(rounds, smoke ? 10 : 2'000, [&](long n) {
        for (long i = 0; i < n; ++i) keep(lay());
    });

    const bool ok = print_figures({
        {"inline equation of ten atoms", ns / 1e3, 50, "us"},
        {"line pieces of the equation", static_cast<double>(pieces), -1, ""},
    });
    return smoke || (ok && pieces == 9) ? 0 : 1;
}

} // namespace glyve::math_bench
