// Raster decoding figures, on one core:
//   - decoding a 4000 × 3000 baseline JPEG (encoded here once): 150 ms;
//   - a memo hit of `decode_raster_image` on that data: 2 µs per call.
// Prints each median with its figure and exits non-zero when one is missed.
// `--smoke` decodes a small image a few times and checks nothing, so that the
// tests keep it building and running. Figures are taken from a Release
// configuration:
//   cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -B build-release &&
//   ninja -C build-release image_bench && build-release/bin/image_bench
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "bench/multicall.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/visualize/image/raster.hpp"

namespace glyve::image_bench {

using namespace glyve::bench;

// A photograph-like gradient with some texture, so that the entropy coder
// has real work.
Bytes jpeg_of(uint32_t w, uint32_t h) {
    std::vector<uint8_t> pixels(std::size_t{w} * h * 3);
    uint32_t state = 7;
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            uint8_t* p = pixels.data() + (std::size_t{y} * w + x) * 3;
            p[0] = static_cast<uint8_t>(x * 255 / w + (state >> 29));
            p[1] = static_cast<uint8_t>(y * 255 / h + (state >> 28 & 7));
            p[2] = static_cast<uint8_t>((x + y) & 0xff);
        }
    }
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < h) {
        JSAMPROW row = pixels.data() + std::size_t{c.next_scanline} * w * 3;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out = Bytes::from_span(std::span<const uint8_t>(mem, size));
    std::free(mem);
    return out;
}

VELMO_BENCH_PROGRAM(image_bench) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 3 : 9;
    const Bytes jpeg = smoke ? jpeg_of(400, 300) : jpeg_of(4000, 3000);
    const RasterFormat format{ExchangeFormat::Jpg};

    memo::set_enabled(false);
    const double decode_ms = median(rounds, [&] {
        const double start = thread_cpu_ns();
        Result<RasterImage, Str> image = decode_raster_image(jpeg, format, std::nullopt);
        keep(image);
        if (!image) std::exit(2);
        return (thread_cpu_ns() - start) / 1e6;
    });

    memo::set_enabled(true);
    (void)decode_raster_image(jpeg, format, std::nullopt);  // the miss that fills the cache
    const long ops = smoke ? 1000 : 200000;
    const double hit_ns = median_thread_ns_per_op(rounds, ops, [&](long n) {
        for (long i = 0; i < n; ++i) {
            Result<RasterImage, Str> image = decode_raster_image(jpeg, format, std::nullopt);
            keep(image);
        }
    });

    const std::vector<Figure> figures = {
        {smoke ? "decode JPEG 400 x 300" : "decode JPEG 4000 x 3000", decode_ms, 150.0, "ms"},
        {"decode_raster_image, memo hit", hit_ns, 2000.0, "ns"},
    };
    const bool ok = print_figures(figures);
    if (smoke) return 0;
    return ok ? 0 : 1;
}

}  // namespace glyve::image_bench
