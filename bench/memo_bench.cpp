// Memoisation costs: a cache hit whose entry holds 20 recorded host reads
// (figure: 2 µs on one core), and recording one tracked call (figure:
// 100 ns). Prints its figures and the memo stats; exits non-zero when a
// median is above its figure. `--smoke` runs a few rounds and checks
// nothing, so that the tests keep it building and running.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve/src/world.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve::memo_bench {

BytesResult read_file(Tracked<World> world, FileId id) {
    BytesResult r = world->file(id);
    memo::record(world, memo::Slot::World, kWorldFile, id, world_file_answer_hash(r));
    return r;
}

std::vector<FileId> g_files;

std::size_t total_len(const memo::Handles& h) {
    static memo::Cache<std::size_t> cache("bench.total_len");
    return memo::memoized(cache, Hash128{1, 2}, h, [](const memo::Handles& t) {
        std::size_t n = 0;
        for (FileId id : g_files) n += read_file(t.world, id).value().size();
        return n;
    });
}

template <class F>
double median_ns_per_op(int rounds, int ops, F&& run) {
    std::vector<double> samples;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        run(ops);
        const auto end = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::nano>(end - start).count() / ops);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

VELMO_BENCH_PROGRAM(memo_bench) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 3 : 15;
    const int hits = smoke ? 1000 : 100000;
    const int calls = smoke ? 1000 : 100000;

    testing::MemoryWorld world;
    for (int i = 0; i < 20; ++i) g_files.push_back(world.set_file("/f" + std::to_string(i) + ".txt", "contents"));
    const memo::Handles handles{.world = Tracked<World>(world)};
    total_len(handles); // the entry

    std::size_t sink_guard = 0;
    const double hit_ns = median_ns_per_op(rounds, hits, [&](int n) {
        for (int i = 0; i < n; ++i) sink_guard += total_len(handles);
    });

    // Recordings of 20 calls each, as memoised functions make them.
    const double record_ns = median_ns_per_op(rounds, calls, [&](int n) {
        for (int done = 0; done < n; done += 20) {
            memo::Recording recording;
            const Tracked<World> tracked(world, &recording);
            for (int i = 0; i < 20; ++i) {
                memo::record(tracked, memo::Slot::World, kWorldFont, static_cast<uint64_t>(done + i), Hash128{3, 4});
            }
        }
    });

    std::printf("memo hit (20 recorded reads): %.0f ns (figure 2000 ns)\n", hit_ns);
    std::printf("recording one tracked call: %.1f ns (figure 100 ns)\n", record_ns);
    const memo::Stats s = memo::stats();
    std::printf("memo stats: %llu hits, %llu misses, %llu failed validations, %zu entries, %zu bytes\n",
                static_cast<unsigned long long>(s.hits), static_cast<unsigned long long>(s.misses),
                static_cast<unsigned long long>(s.failed_validations), s.entries, s.weight);
    if (sink_guard == 0) return 2;
    if (smoke) return 0;
    return hit_ns <= 2000 && record_ns <= 100 ? 0 : 1;
}

} // namespace glyve::memo_bench
