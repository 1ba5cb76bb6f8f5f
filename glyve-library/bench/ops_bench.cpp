// The operators and array aggregates on their hot paths, with the figures
// they should stay within:
//   int + int through ops_add            <= 10 ns
//   sorted() of 100,000 random integers  <= 30 ms
//   sum of 1,000,000 integers            <= 20 ms
// The default optimised build gives meaningful figures:
//   scripts/build && build/bin/ops_bench
#include <chrono>
#include <cstdio>
#include <random>

#include "bench/multicall.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/ops.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-library/bench/bench_figures.hpp"

namespace glyve::ops_bench {

using namespace glyve::bench;

// steady_clock never goes backwards, so a change of the system time can't distort an interval.
double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

Value random_ints(std::size_t n) {
    // The fixed seed gives the same numbers in every run, which keeps timings comparable.
    std::mt19937_64 rng(16);
    Array items;
    items.reserve(n);
    // The shift drops the top bit of the 64-bit draw, so the cast to int64_t can't yield a
    // negative number.
    for (std::size_t k = 0; k < n; ++k) items.push_back(Value::integer(static_cast<int64_t>(rng() >> 1)));
    return Value::from_array(std::move(items));
}

// Returns the fastest of the rounds. The name must be a method in the array type's scope, as the
// lookup result is dereferenced at once.
double method_ms(std::string_view name, const Value& array, int rounds) {
    testing::TestEngine t;
    const Func& f = type_scope(value_kind_type(ValueKind::Array)).get(name)->value.func();
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        // The call consumes its argument, so each round takes a new copy, made before the clock
        // starts.
        Value copy = array;
        const auto start = std::chrono::steady_clock::now();
        SourceResult<Value> out = t.call(f, testing::args_of({arg_positional(std::move(copy))}));
        const double ms = ms_since(start);
        keep(out);
        if (!out) std::printf("%.*s failed\n", static_cast<int>(name.size()), name.data());
        best = std::min(best, ms);
    }
    return best;
}

VELMO_BENCH_PROGRAM(ops_bench) {
    constexpr long kAdds = 50'000'000;
    Value acc = Value::integer(0);
    const auto start = std::chrono::steady_clock::now();
    for (long k = 0; k < kAdds; ++k) {
        // The sum is moved in and back out, so each addition waits for the one before. Adding 0
        // and 1 in turn ends at 25,000,000, far from overflow.
        OpResult r = ops_add(std::move(acc), Value::integer(k & 1));
        acc = std::move(r).value();
        keep(acc);
    }
    // Milliseconds times 1e6 are nanoseconds: 400 ms over 50,000,000 additions is 8 ns each.
    const double add_ns = ms_since(start) * 1e6 / kAdds;
    std::printf("int + int (ops_add):          %8.2f ns   (target <= 10 ns)\n", add_ns);

    const double sort_ms = method_ms("sorted", random_ints(100'000), 5);
    std::printf("sorted() of 100000 integers:  %8.2f ms   (target <= 30 ms)\n", sort_ms);

    Array ones;
    ones.reserve(1'000'000);
    // The values run from 0 to 999,999 and add up to 499,999,500,000, which needs more than 32
    // bits.
    for (int k = 0; k < 1'000'000; ++k) ones.push_back(Value::integer(k));
    const double sum_ms = method_ms("sum", Value::from_array(std::move(ones)), 5);
    std::printf("sum of 1000000 integers:      %8.2f ms   (target <= 20 ms)\n", sum_ms);
    // The targets are only printed; a slow run still returns 0.
    return 0;
}

} // namespace glyve::ops_bench
