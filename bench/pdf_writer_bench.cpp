// The PDF writer: 100 pages of 3,000 path and colour operations each (1,500
// filled paths, each with a colour of its own, a third of them
// half-transparent, every tenth a cubic outline), from the first page to the
// finished bytes. Figures: 35 ms with the pool on 8 threads, 150 ms on one.
//
// Prints both medians, the file size and the load of the run; exits non-zero
// when a median is above its figure. Beside them it prints the floor that
// compression sets: zlib at the writer's level alone over the same document
// written uncompressed (the `pretty` form), on one thread. `--smoke` runs one small round and
// checks nothing.

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-pdf/src/writer/deflate.hpp"
#include "glyve-pdf/src/writer/document.hpp"
#include "glyve-utils/src/parallel.hpp"

using namespace glyve;

namespace {

std::string write_document(int pages, int paths, bool pretty = false) {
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
    auto bytes = doc.finish();
    if (!bytes) {
        std::fprintf(stderr, "finish failed: %s\n", pdfw::describe_writer_error(bytes.error()).c_str());
        std::exit(2);
    }
    return std::move(bytes).value();
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    if (smoke) {
        const std::string bytes = write_document(3, 100);
        std::printf("pdf writer smoke: %zu bytes\n", bytes.size());
        return bytes.empty() ? 1 : 0;
    }
    std::size_t size = 0;
    double cpu = 0;
    auto timed = [&](std::size_t threads) {
        set_layout_threads_for_testing(threads);
        (void)write_document(100, 1500);  // warm the pool and the compressors
        return bench::median(9, [&] {
                   const auto start = std::chrono::steady_clock::now();
                   const std::clock_t cpu_start = std::clock();
                   const std::string bytes = write_document(100, 1500);
                   const auto end = std::chrono::steady_clock::now();
                   cpu = double(std::clock() - cpu_start) * 1000.0 / CLOCKS_PER_SEC;
                   size = bytes.size();
                   bench::keep(bytes);
                   return std::chrono::duration<double, std::milli>(end - start).count();
               });
    };
    const double parallel = timed(8);
    const double single = timed(1);
    const std::string plain = write_document(100, 1500, /*pretty=*/true);
    const double deflate_floor = bench::median(9, [&] {
        const auto start = std::chrono::steady_clock::now();
        bench::keep(pdfw::zlib_compress(plain));
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    });
    double load[1] = {0};
    getloadavg(load, 1);
    // On a loaded machine the processor time of the one-thread run (its
    // last round) tells what the wall time would be on an idle core.
    std::printf("pdf writer, 100 pages of 3,000 operations: %.2f ms on 8 threads (figure 35 ms), %.2f ms on one "
                "(figure 150 ms; %.2f ms of processor time), %zu bytes, %u hardware threads, load %.2f\n",
                parallel, single, cpu, size, std::thread::hardware_concurrency(), load[0]);
    std::printf("  floor: zlib alone over the same document uncompressed (%zu bytes), one thread: %.2f ms\n",
                plain.size(), deflate_floor);
    return parallel <= 35 && single <= 150 ? 0 : 1;
}
