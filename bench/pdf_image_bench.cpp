// Images on PDF pages: one 12-megapixel JPEG drawn 100 times and one
// 4000 × 3000 RGBA PNG drawn 100 times into one document, then finished.
// Targets: each JPEG drawing after the first adds at most 1 ms; the PNG's
// channels are computed once (the printed count is 2: colour and alpha); a
// memo hit of `convert_raster` takes at most 2 µs. Exits non-zero when a
// target is missed. The inputs are made with ImageMagick in /tmp.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/multicall.hpp"
#include "glyve-library/src/visualize/image/load.hpp"
#include "glyve-pdf/src/image/convert.hpp"

namespace glyve::pdf_image_bench {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

Rc<Image> load(const std::string& path, const char* make, ExchangeFormat format) {
    if (!std::ifstream(path)) {
        const std::string cmd = std::string("convert ") + make + " '" + path + "'";
        if (std::system(cmd.c_str()) != 0) {
            std::fprintf(stderr, "pdf_image_bench: ImageMagick failed: %s\n", cmd.c_str());
            std::exit(2);
        }
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string s = ss.str();
    Result<RasterImage, Str> raster =
        decode_raster_image(Bytes::from_span({reinterpret_cast<const uint8_t*>(s.data()), s.size()}), format, std::nullopt);
    if (!raster) {
        std::fprintf(stderr, "pdf_image_bench: %s\n", std::string(raster.error().view()).c_str());
        std::exit(2);
    }
    return image_new(raster.value(), std::nullopt, ImageScaling::Auto);
}

VELMO_BENCH_PROGRAM(pdf_image_bench) {
    const Rc<Image> jpeg = load("/tmp/pdf_image_bench_12mp.jpg", "-size 4000x3000 plasma:fractal -quality 85",
                                ExchangeFormat::Jpg);
    const Rc<Image> png = load("/tmp/pdf_image_bench_rgba.png",
                               "-size 4000x3000 gradient:red-blue -alpha set -channel A -evaluate set 60% +channel "
                               "-define png:color-type=6",
                               ExchangeFormat::Png);
    pdfw::Document doc;
    ExportContext ctx(doc);
    WalkState walk;
    walk.page = WalkPage{0, Size{Abs::from_raw(595 * 127), Abs::from_raw(842 * 127)}};
    const Size box{Abs::from_raw(400 * 127), Abs::from_raw(300 * 127)};
    pdfw::Surface& page = doc.start_page({595, 842});
    Clock::time_point t = Clock::now();
    (void)convert_image(ctx, walk, *jpeg, box, page, Span::detached());
    const double first = ms_since(t);
    t = Clock::now();
    for (int i = 1; i < 100; ++i) (void)convert_image(ctx, walk, *jpeg, box, page, Span::detached());
    const double later = ms_since(t) / 99;
    for (int i = 0; i < 100; ++i) (void)convert_image(ctx, walk, *png, box, page, Span::detached());

    const RasterImage raster = RasterImage::share(image_raster(*png));
    constexpr int kHits = 100000;
    t = Clock::now();
    for (int i = 0; i < kHits; ++i) (void)convert_raster(raster, false);
    const double hit_us = ms_since(t) * 1000 / kHits;

    t = Clock::now();
    Result<std::string, pdfw::WriterError> bytes = doc.finish();
    const double finish = ms_since(t);
    std::printf("jpeg: first drawing %.3f ms, later drawings %.4f ms each\n", first, later);
    std::printf("convert_raster memo hit: %.3f us\n", hit_us);
    std::printf("finish: %.1f ms, %zu bytes\n", finish, bytes ? bytes.value().size() : 0);
    const int fills = CustomRasterImage::total_fills();
    std::printf("png channel fills: %d\n", fills);
    const bool ok = bytes && later <= 1.0 && hit_us <= 2.0 && fills == 2;
    std::printf("%s\n", ok ? "ok" : "TARGET MISSED");
    return ok ? 0 : 1;
}

} // namespace glyve::pdf_image_bench
