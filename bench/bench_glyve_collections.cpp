// Strings, arrays and dictionaries of the engine: the single-cluster
// readers on a long string, splitting and regex matching over 1 MB,
// dictionary inserts and `range`. Prints each median against its figure and
// exits non-zero when one is above it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <re2/re2.h>
#include <stdlib.h>
#include <sys/resource.h>

#include "bench/multicall.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/str_pattern.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/ty.hpp"

namespace glyve::bench_glyve_collections {

long minor_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Page faults of the last measured runs: memory the allocator handed back to
// the system and took again. On some virtual machines each fault costs tens
// of microseconds, which then dominates the figures of the large builders.
long last_faults = 0;

double median_us(int runs, const std::function<void()>& fn) {
    fn();
    std::vector<double> times;
    const long faults_before = minor_faults();
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    last_faults = (minor_faults() - faults_before) / runs;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int failures = 0;
void report(const char* name, double us, double limit_us) {
    const bool ok = us <= limit_us;
    std::printf("%-36s %12.2f us (limit %.0f us), %ld page faults per run%s\n", name, us, limit_us, last_faults,
                ok ? "" : "  TOO SLOW");
    if (!ok) ++failures;
}

Value str_method(std::string_view name) { return type_scope(value_kind_type(ValueKind::Str)).get(name)->value; }

VELMO_BENCH_PROGRAM(bench_glyve_collections) {
    // The figures of a busy machine say little on their own.
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    glyve::testing::TestEngine t;
    auto call = [&](const Value& f, std::initializer_list<Arg> items) {
        SourceResult<Value> r = t.call(f.func(), glyve::testing::args_of(items));
        if (!r) std::abort();
        return std::move(r).value();
    };

    // 1 MB of words with accents, commas every ten bytes.
    std::string text;
    while (text.size() < 1'000'000) text += "abc\xc3\xa9""defg,";
    const Value big(std::string_view{text});
    const Value first = str_method("first"), last = str_method("last"), at = str_method("at");
    report("first() on 1 MB", median_us(201, [&] { call(first, {arg_positional(big)}); }), 2);
    report("last() on 1 MB", median_us(201, [&] { call(last, {arg_positional(big)}); }), 2);
    report("at(500000) on 1 MB",
           median_us(201, [&] { call(at, {arg_positional(big), arg_positional(Value::integer(500000))}); }), 2);

    const Value split = str_method("split");
    const Value comma(std::string_view(","));
    report("split(\",\") of 1 MB (100k pieces)",
           median_us(11, [&] { call(split, {arg_positional(big), arg_positional(comma)}); }), 5000);

    std::string words;
    while (words.size() < 1'000'000) words += "lorem ipsum dolor sit amet ";
    const Value prose(std::string_view{words});
    const Value re = regex_value(*Regex::compile("[a-z]+"));
    const Value matches = str_method("matches");
    report("matches([a-z]+) over 1 MB",
           median_us(5, [&] { call(matches, {arg_positional(prose), arg_positional(re)}); }), 20000);
    // RE2 alone, one search per match as `matches` does it: what the figure
    // above can at best come down to on this machine.
    const RE2 bare("[a-z]+");
    std::vector<uint32_t> bounds;
    const double floor_us = median_us(5, [&] {
        bounds.clear();
        const re2::StringPiece input(words);
        re2::StringPiece m;
        std::size_t pos = 0;
        while (pos <= words.size() && bare.Match(input, pos, words.size(), RE2::UNANCHORED, &m, 1)) {
            const auto start = static_cast<std::size_t>(m.data() - words.data());
            bounds.push_back(static_cast<uint32_t>(start));
            bounds.push_back(static_cast<uint32_t>(start + m.size()));
            pos = start + m.size() + (m.empty() ? 1 : 0);
        }
    });
    std::printf("%-36s %12.2f us (RE2's own loop, no figure)\n", "  the same search in RE2 alone", floor_us);

    std::vector<Str> keys;
    for (int i = 0; i < 100'000; ++i) keys.push_back(Str("key" + std::to_string(i)));
    report("100000 dictionary inserts", median_us(11, [&] {
               Dict d;
               OrderedMap<Value>& map = dict_make_mut(d);
               for (const Str& k : keys) dict_map_insert(map, k, Value::integer(1));
           }),
           20000);

    const Value range(Func::native(array_range_native()));
    report("range(1000000)", median_us(11, [&] { call(range, {arg_positional(Value::integer(1'000'000))}); }), 5000);
    return failures == 0 ? 0 : 1;
}

} // namespace glyve::bench_glyve_collections
