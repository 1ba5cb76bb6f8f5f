// The PDF writer: 100 pages of 3,000 path and colour operations each (1,500
// filled paths, each with a colour of its own, a third of them
// half-transparent, every tenth a cubic outline), from the first page to the
// finished bytes. Figures: 35 ms with the pool on 8 threads, 150 ms on one.
//
// Prints the median and the minimum of each, the one-thread run's processor
// time, the file size and the load of the run; exits non-zero when a median
// is above its figure. Beside them it prints the floor that compression sets:
// the writer's compressor alone over the same page streams (taken from the
// same document written uncompressed, the `pretty` form), one task a stream,
// on one thread and over the pool. `--smoke` runs one small round and checks
// nothing.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-pdf/src/writer/deflate.hpp"
#include "glyve-pdf/src/writer/document.hpp"
#include "glyve-utils/src/parallel.hpp"

namespace glyve::pdf_writer_bench {

// The time of the last document's drawing, before its finish.
double recorded_ms = 0;

std::string write_document(int pages, int paths, bool pretty = false) {
    const auto start = std::chrono::steady_clock::now();
    pdfw::Settings settings;
    settings.pretty = pretty;
    pdfw::Document doc(settings);
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int p = 0; p < pages; ++p) {
        pdfw::Surface& s = doc.start_page({595.28f, 841.89f});
        for (int i = 0; i < paths; ++i) {
            const uint32_t r = next();
            const float x = float(r % 560), y = float((r >> 10) % 800);
            pdfw::Path path;
            if (i % 10 == 0) {
                path.move_to({x, y});
                path.cubic_to({x + 10, y - 5}, {x + 20, y + 15}, {x + 30, y});
                path.line_to({x + 15, y + 25});
                path.close();
            } else {
                path.rect({x, y, x + 3.5f + float(r % 31), y + 2.25f + float((r >> 5) % 17)});
            }
            const auto c = pdfw::Rgb{uint8_t(r >> 3), uint8_t(r >> 11), uint8_t(r >> 19)};
            s.set_fill(pdfw::Fill{pdfw::Paint(pdfw::Color(c)), i % 3 == 0 ? 0.5f : 1.0f});
            s.draw_path(path);
        }
    }
    recorded_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    auto bytes = doc.finish();
    if (!bytes) {
        std::fprintf(stderr, "finish failed: %s\n", pdfw::describe_writer_error(bytes.error()).c_str());
        std::exit(2);
    }
    return std::move(bytes).value();
}

// The data of every stream of an uncompressed file but the metadata packet:
// the page streams, as the writer deflates them.
std::vector<std::string_view> page_streams(std::string_view file) {
    std::vector<std::string_view> out;
    for (std::size_t at = file.find("\nstream\n"); at != std::string_view::npos;
         at = file.find("\nstream\n", at + 1)) {
        const std::size_t start = at + 8;
        const std::size_t end = file.find("\nendstream", start);
        const std::size_t dict = file.rfind(" obj\n", at);
        if (file.substr(dict, at - dict).find("/Metadata") == std::string_view::npos)
            out.push_back(file.substr(start, end - start));
        at = end;
    }
    return out;
}

struct Timing {
    double median = 0;
    double min = 0;
    double recording = 0;  // the median of the drawing's share
    double cpu = 0;        // processor time of the last round, every thread
};

template <class F>
Timing rounds(int n, F&& run) {
    std::vector<double> samples;
    std::vector<double> recordings;
    for (int r = 0; r < n; ++r) {
        samples.push_back(run());
        recordings.push_back(recorded_ms);
    }
    std::sort(samples.begin(), samples.end());
    std::sort(recordings.begin(), recordings.end());
    return {samples[samples.size() / 2], samples.front(), recordings[recordings.size() / 2], 0};
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

VELMO_BENCH_PROGRAM(pdf_writer_bench) {
    // Every export here is a fresh one: streams kept from the round before
    // would make each repeat a lookup.
    glyve::pdfw::set_recent_deflate_bytes(0);
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    if (smoke) {
        const std::string bytes = write_document(3, 100);
        std::printf("pdf writer smoke: %zu bytes\n", bytes.size());
        return bytes.empty() ? 1 : 0;
    }
    std::size_t size = 0;
    auto timed = [&](std::size_t threads) {
        set_layout_threads_for_testing(threads);
        (void)write_document(100, 1500);  // warm the pool and the compressors
        double cpu = 0;
        Timing t = rounds(9, [&] {
            const auto start = std::chrono::steady_clock::now();
            const std::clock_t cpu_start = std::clock();
            const std::string bytes = write_document(100, 1500);
            const double wall = ms_since(start);
            cpu = double(std::clock() - cpu_start) * 1000.0 / CLOCKS_PER_SEC;
            size = bytes.size();
            bench::keep(bytes);
            return wall;
        });
        t.cpu = cpu;
        return t;
    };
    const Timing parallel = timed(8);
    const Timing single = timed(1);

    const std::string plain = write_document(100, 1500, /*pretty=*/true);
    const std::vector<std::string_view> streams = page_streams(plain);
    std::size_t plain_bytes = 0;
    for (auto s : streams) plain_bytes += s.size();
    auto floor = [&](std::size_t threads) {
        set_layout_threads_for_testing(threads);
        return rounds(9, [&] {
            const auto start = std::chrono::steady_clock::now();
            auto packed = run_in_order(streams.size(),
                                       [&](std::size_t i) { return pdfw::zlib_compress(streams[i], pdfw::Deflate::Fast); });
            bench::keep(packed);
            return ms_since(start);
        });
    };
    const Timing floor_parallel = floor(8);
    const Timing floor_single = floor(1);
    set_layout_threads_for_testing(0);

    double load[1] = {0};
    getloadavg(load, 1);
    // On a loaded machine the processor times tell what the wall times would
    // be on idle cores: the one-thread run's, and the drawing on the exporting
    // thread beside the compressor's floor for the run over the pool.
    std::printf("pdf writer, 100 pages of 3,000 operations, %zu bytes, %u hardware threads, load %.2f\n", size,
                std::thread::hardware_concurrency(), load[0]);
    std::printf("  8 threads: %.2f ms (min %.2f; figure 35 ms; drawing %.2f ms of it; %.2f ms of processor time "
                "over all threads)\n",
                parallel.median, parallel.min, parallel.recording, parallel.cpu);
    std::printf("  one thread: %.2f ms (min %.2f; figure 150 ms; drawing %.2f ms of it; %.2f ms of processor time)\n",
                single.median, single.min, single.recording, single.cpu);
    std::printf("  floor: the compressor alone over the same %zu page streams (%zu bytes): %.2f ms on 8 threads "
                "(min %.2f), %.2f ms on one (min %.2f)\n",
                streams.size(), plain_bytes, floor_parallel.median, floor_parallel.min, floor_single.median,
                floor_single.min);
    return parallel.median <= 35 && single.median <= 150 ? 0 : 1;
}

} // namespace glyve::pdf_writer_bench
