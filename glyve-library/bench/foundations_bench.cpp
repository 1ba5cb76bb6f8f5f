// The foundations' hot paths against their figures:
//   - a property read that misses through 8 links of 8 entries: 100 ns;
//     one that hits the innermost list's last entry: 10 ns; neither allocates;
//   - taking three arguments (one positional, two named) and `args_finish`:
//     100 ns;
//   - decimal addition and multiplication: 50 ns; division: 500 ns;
//   - a `calc.pow(2, 10)` call, its arguments built and dispatched: 150 ns;
//   - hashing bytes: at least 1 GB/s.
// Prints each median with its figure and exits non-zero when one is missed.
// `--smoke` runs a few rounds and checks nothing, so that the tests keep it
// building and running. Figures are taken from a Release configuration:
//   cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -B build-release &&
//   ninja -C build-release foundations_bench && build-release/bin/foundations_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/bytes.hpp"
#include "glyve-library/src/foundations/calc/calc.hpp"
#include "glyve-library/src/foundations/decimal.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/target.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"
#include "glyve-library/bench/bench_figures.hpp"

namespace glyve::foundations_bench {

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

// Bytes over a buffer the benchmark owns: a fresh body has an empty hash
// slot, so every round hashes for real.
class BorrowedBytes final : public BytesBody {
public:
    explicit BorrowedBytes(std::span<const uint8_t> data) noexcept : data_(data) {}
    TypeId128 kind_id() const noexcept override { return type_id_of<BorrowedBytes>(); }
    std::span<const uint8_t> data() const noexcept override { return data_; }

private:
    std::span<const uint8_t> data_;
};

Decimal dec(const char* text) { return *decimal_parse(text); }

VELMO_BENCH_PROGRAM(foundations_bench) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 3 : 15;
    const long scale = smoke ? 100 : 1;
    std::vector<Figure> figures;

    // Style chain: 8 links of 8 properties of another element, innermost
    // link last in `lists`.
    std::vector<Styles> lists(8);
    for (std::size_t l = 0; l < lists.size(); ++l) {
        for (uint8_t e = 0; e < 8; ++e) {
            lists[l].push_back(
                StyleEntry(Property{&TextElem::kElement, e, PropertyValue::of(Target::Html), Span::detached()}));
        }
    }
    std::vector<StyleChain> links(8);
    links[0] = StyleChain(lists[0], nullptr);
    for (std::size_t l = 1; l < links.size(); ++l) links[l] = links[l - 1].chain(lists[l]);
    const StyleChain& missing_chain = links.back();
    Styles hit_list = lists.back();
    hit_list.push_back(
        StyleEntry(Property{&TargetElem::kElement, 0, PropertyValue::of(Target::Bundle), Span::detached()}));
    const StyleChain hit_chain = links[6].chain(hit_list);

    std::size_t allocations = 0;
    {
        const long reads = 10'000'000 / scale;
        figures.push_back({"property read, miss through 8x8", median_ns_per_op(rounds, reads, [&](long n) {
                               const testing::AllocationCount count;
                               for (long i = 0; i < n; ++i) {
                                   const Target t =
                                       style_get<Target>(missing_chain, TargetElem::kElement, 0, Target::Paged);
                                   keep(t);
                               }
                               allocations += count.since();
                           }),
                           100, "ns"});
        figures.push_back({"property read, innermost hit", median_ns_per_op(rounds, reads, [&](long n) {
                               const testing::AllocationCount count;
                               for (long i = 0; i < n; ++i) {
                                   const Target t = style_get<Target>(hit_chain, TargetElem::kElement, 0, Target::Paged);
                                   keep(t);
                               }
                               allocations += count.since();
                           }),
                           10, "ns"});
    }
    if (style_get<Target>(missing_chain, TargetElem::kElement, 0, Target::Paged) != Target::Paged ||
        style_get<Target>(hit_chain, TargetElem::kElement, 0, Target::Paged) != Target::Bundle) {
        std::printf("property reads gave the wrong values\n");
        return 2;
    }

    // Arguments as the evaluator hands them over: built just before, in
    // small batches so they are as warm as a call's own arguments, and
    // outside the timed part, so the figure is the native's side only (the
    // release of the emptied list included).
    {
        constexpr std::size_t kBatch = 64;
        const long batches = 2'000 / scale;
        std::vector<Args> batch(kBatch);
        int64_t sum = 0;
        std::vector<double> samples;
        for (int r = 0; r < rounds; ++r) {
            double ns = 0;
            for (long b = 0; b < batches; ++b) {
                for (std::size_t i = 0; i < kBatch; ++i) {
                    Args& a = batch[i];
                    a.items.reserve(3);
                    a.items.push_back(arg_named("size", Value::integer(static_cast<int64_t>(i))));
                    a.items.push_back(arg_positional(Value::integer(2)));
                    a.items.push_back(arg_named("wrap", Value::boolean(true)));
                }
                const auto start = std::chrono::steady_clock::now();
                for (Args& a : batch) {
                    const SourceResult<int64_t> x = args_expect<int64_t>(a, "x");
                    const SourceResult<std::optional<int64_t>> size = args_named<int64_t>(a, "size");
                    const SourceResult<std::optional<bool>> wrap = args_named<bool>(a, "wrap");
                    const SourceResult<void> done = args_finish(a);
                    if (x && size && wrap && done) sum += *x + size->value_or(0) + (wrap->value_or(false) ? 1 : 0);
                }
                const auto end = std::chrono::steady_clock::now();
                ns += std::chrono::duration<double, std::nano>(end - start).count();
            }
            samples.push_back(ns / static_cast<double>(batches * static_cast<long>(kBatch)));
        }
        std::sort(samples.begin(), samples.end());
        figures.push_back({"three arguments + args_finish", samples[samples.size() / 2], 100, "ns"});
        if (sum == 0) {
            std::printf("the arguments were not taken\n");
            return 2;
        }
    }

    // Decimals: mixed scales, as markup writes them.
    {
        const Decimal as[] = {dec("1234.5678"), dec("0.1"), dec("-98765.4321"), dec("3.14159")};
        const Decimal bs[] = {dec("98.76"), dec("0.25"), dec("12.5"), dec("-2.718281828")};
        const Decimal nums[] = {dec("10"), dec("1"), dec("2"), dec("1234.5678")};
        const Decimal dens[] = {dec("3"), dec("7"), dec("3.3"), dec("0.0123")};
        const long ops = 10'000'000 / scale;
        auto run = [&](auto op, const Decimal* x, const Decimal* y) {
            return median_ns_per_op(rounds, ops, [&](long n) {
                for (long i = 0; i < n; ++i) {
                    const std::optional<Decimal> r = op(x[i & 3], y[i & 3]);
                    keep(r);
                }
            });
        };
        figures.push_back({"decimal add", run(decimal_add, as, bs), 50, "ns"});
        figures.push_back({"decimal mul", run(decimal_mul, as, bs), 50, "ns"});
        figures.push_back({"decimal div (inexact, 28 places)", run(decimal_div, nums, dens), 500, "ns"});
        figures.push_back({"decimal div (mixed, as add)", run(decimal_div, as, bs), 500, "ns"});
    }

    // `calc.pow(2, 10)` as the evaluator calls it: the function value the
    // library binds, two positional arguments built for the call, the
    // dispatch, the wrapper and the exact integer power.
    {
        testing::TestEngine t;
        const Func pow = Func::native(calc_pow_native());
        const long ops = 2'000'000 / scale;
        int64_t sum = 0;
        figures.push_back({"calc.pow(2, 10) call", median_ns_per_op(rounds, ops, [&](long n) {
                               for (long i = 0; i < n; ++i) {
                                   Args args;
                                   args.items.reserve(2);
                                   args.items.push_back(arg_positional(Value::integer(2)));
                                   args.items.push_back(arg_positional(Value::integer(10)));
                                   const SourceResult<Value> out = t.call(pow, std::move(args));
                                   if (out) sum += out->as_int();
                               }
                           }),
                           150, "ns"});
        if (sum != 1024 * ops * rounds) {
            std::printf("calc.pow gave the wrong value\n");
            return 2;
        }
    }

    // Bytes hashing: 16 MiB per round.
    {
        std::vector<uint8_t> data(16u << 20);
        for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 131 + 7);
        const double ns_per_byte = median_ns_per_op(rounds, static_cast<long>(data.size()), [&](long) {
            const Bytes b = Bytes::from_body(make_counted<BorrowedBytes>(std::span<const uint8_t>(data)));
            const Hash128 h = b.hash128();
            keep(h);
        });
        figures.push_back({"bytes hash", 1.0 / ns_per_byte, 1.0, "GB/s", true});
    }

    const bool ok = print_figures(figures) && allocations == 0;
    std::printf("%-34s %9zu      (figure 0)%s\n", "allocations in the property reads", allocations,
                allocations == 0 ? "" : "  MISSED");
    if (smoke) return 0;
    return ok ? 0 : 1;
}

} // namespace glyve::foundations_bench
