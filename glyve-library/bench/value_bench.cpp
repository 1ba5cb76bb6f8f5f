// Clone + drop of values: plain values should cost a few nanoseconds a pair
// (a 32-byte copy and one branch each way); a shared array pays two atomic
// operations. The default optimised build gives meaningful figures:
//   scripts/build && build/bin/value_bench
#include <chrono>
#include <cstdio>

#include "bench/multicall.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-library/bench/bench_figures.hpp"

namespace glyve::value_bench {

using namespace glyve::bench;

double ns_per_pair(const Value& source, long iterations) {
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < iterations; ++i) {
        Value copy = source;
        keep(copy);
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / static_cast<double>(iterations);
}

VELMO_BENCH_PROGRAM(value_bench) {
    constexpr long kIterations = 50'000'000;
    Array items;
    items.push_back(Value::integer(1));
    const struct {
        const char* name;
        Value value;
    } rows[] = {
        {"int", Value::integer(42)},
        {"length", Value(Length{Abs::pt(12), Em::of(1.5)})},
        {"process colour", Value(Color(ProcessColor::rgb(1, 0.5f, 0, 1)))},
        {"short str", Value(Str("fifteen bytes!!"))},
        {"shared array", Value::from_array(items)},
    };
    std::printf("%-16s %10s\n", "value", "ns/pair");
    for (const auto& row : rows) std::printf("%-16s %10.2f\n", row.name, ns_per_pair(row.value, kIterations));
    return 0;
}

} // namespace glyve::value_bench
