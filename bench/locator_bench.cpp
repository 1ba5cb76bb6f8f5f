// Locators: 1,000,000 child locations under one split locator over 1,000
// keys (each key asked for 1,000 times, so every count climbs to 999), the
// split locator linked to one outer locator. The figure is 100 ms for the
// million on one core.
//
// Each round starts from a fresh split locator (a fresh link, resolved by
// its first child); prints the median of 9 rounds and the load, and exits
// non-zero when the median is above its figure or two rounds disagree.
// `--smoke` runs one round and checks only that the first and the last
// location are the ones a second split locator gives.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/locator.hpp"

namespace glyve::locator_bench {

constexpr int kLocations = 1'000'000;
constexpr int kKeys = 1'000;

struct Round {
    double ms = 0;
    Location first;
    Location last;
};

Round locate_all(Engine& engine, const std::vector<Hash128>& keys, const Locator& outer) {
    SplitLocator split(locator_linked(outer));
    Round r;
    const auto start = std::chrono::steady_clock::now();
    uint64_t mix = 0;
    for (int i = 0; i < kLocations; ++i) {
        const Location loc = split.child_location(engine, keys[static_cast<std::size_t>(i % kKeys)], Span::detached());
        mix ^= loc.lo;
        if (i == 0) r.first = loc;
        r.last = loc;
    }
    r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Keeps the loop's work observable.
    if (mix == 0x5eed) std::printf(" ");
    return r;
}

VELMO_BENCH_PROGRAM(locator_bench) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 1 : 9;
    std::vector<Hash128> keys;
    for (int i = 0; i < kKeys; ++i) {
        Sip13Hasher128 h;
        h.write_u64(static_cast<uint64_t>(i));
        keys.push_back(h.finish128());
    }
    const Locator outer{Hash128{0x6f75746572, 0x6c6f63}, {}};
    testing::TestEngine t;

    std::vector<Round> runs;
    for (int r = 0; r < rounds; ++r) runs.push_back(locate_all(t.engine, keys, outer));
    // The first and the last location by themselves, from a second split locator.
    SplitLocator check(locator_linked(outer));
    const Location first = check.child_location(t.engine, keys[0], Span::detached());
    for (int i = 1; i < kLocations - 1; ++i) (void)check.child(keys[static_cast<std::size_t>(i % kKeys)]);
    const Location last = check.child_location(t.engine, keys[kKeys - 1], Span::detached());
    for (const Round& r : runs) {
        if (!(r.first == first) || !(r.last == last)) {
            std::fprintf(stderr, "locations differ between split locators\n");
            return 2;
        }
    }

    std::vector<double> times;
    for (const Round& r : runs) times.push_back(r.ms);
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("locators: %d child locations over %d keys under one outer link: %.2f ms median of %d (figure 100 ms), "
                "load %.2f\n",
                kLocations, kKeys, median, rounds, load[0]);
    if (!smoke && median > 100.0) return 3;
    return 0;
}

} // namespace glyve::locator_bench
