// Math IR resolution: 1,000 equations of the kinds a Markdown document
// holds (inline and display formulas of symbols, text, operators, classes
// and spacing, scripts and limits, fractions, roots and parenthesised
// groups, matrices, accents, annotations and cancel lines, from a fixed
// list), evaluated once beforehand; each round resolves every one with
// fresh arenas. The figure is 50 µs per equation on
// one core (thread CPU time, median of 9 rounds).
//
// `--smoke` runs one round and checks nothing.

#include <cstring>
#include <string>

#include "bench/multicall.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-library/src/math/ir/testing/math_markup.hpp"

namespace glyve::math_ir_bench {

// The constructs the IR resolves so far; later constructs join the list.
const char* const kFormulas[] = {
    "$x$",
    "$a + b = c$",
    "$ E = m c $",
    "$ sum i $",
    "$f x$",
    "$ x \"if\" x > 0 $",
    "$alpha beta gamma$",
    "$a - b dot c$",
    "$ integral f $",
    "$sin x + cos y$",
    "$lim x$",
    "$1.5 + 23$",
    "$a #h(1em) b$",
    "$ a &= b + c \\ &= d $",
    "$limits(x) scripts(sum)$",
    "$class(\"large\", x)$",
    "$overline(x y)$",
    "$mid(|) a$",
    "$\"text\" x$",
    "$a, b, c$",
    "$x_1^2$",
    "$ sum_(i=1)^n a_i $",
    "$f'(x)^2$",
    "$a/b + c$",
    "$ frac(a + b, 2) $",
    "$binom(n, k)$",
    "$sqrt(x) + root(3, y)$",
    "$(a + b) c$",
    "$ lr([ x/2 ]) $",
    "$|x| <= norm(y)$",
    "$mat(1, 2; 3, 4)$",
    "$ vec(x, y, z) $",
    "$f(x) = cases(1 &\"if\" x > 0, 0 &\"else\")$",
    "$mat(a, b; c, d, augment: #(hline: 1, vline: 1))$",
    "$hat(x) + arrow(v) = tilde(i)$",
    "$accent(x, \"\\u{332}\") dot(y)$",
    "$ underbrace(a + b, n) = overbrace(c, m) $",
    "$underline(x) + overparen(y)$",
    "$cancel(x) y / cancel(x, cross: #true)$",
};

VELMO_BENCH_PROGRAM(math_ir_bench) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    std::string doc;
    constexpr int kEquations = 1000;
    const std::size_t kinds = sizeof kFormulas / sizeof kFormulas[0];
    for (int i = 0; i < kEquations; ++i) {
        doc += kFormulas[i % kinds];
        doc += "\n\n";
    }
    MathMarkupSession session(doc);
    if (!session.errors().empty()) {
        std::string out;
        math_markup_print(out, session.errors());
        std::fprintf(stderr, "%s", out.c_str());
        return 1;
    }
    int failures = 0;
    auto round = [&] {
        const double start = bench::thread_cpu_ns();
        for (const auto& [equation, chain] : session.equations()) {
            Arenas arenas;
            SourceResult<MathItem> item = math_ir_resolve_equation(equation, session.engine(), Locator{}, chain, arenas);
            if (!item) ++failures;
            bench::keep(item);
        }
        return (bench::thread_cpu_ns() - start) / 1000.0 / static_cast<double>(session.equations().size());
    };
    const double us = smoke ? round() : bench::median(9, round);
    std::printf("equations: %zu (of %zu kinds), failures: %d\n", session.equations().size(), kinds, failures);
    if (smoke) return failures == 0 ? 0 : 1;
    const bool ok = bench::print_figures({{"resolve one equation", us, 50, "us"}});
    return ok && failures == 0 ? 0 : 1;
}

}  // namespace glyve::math_ir_bench
