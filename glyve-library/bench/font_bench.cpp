// The fonts' figures:
//   - loading every stored face (application and engine fonts, 20) with its
//     info from bytes already in memory: 50 ms;
//   - `font_book_select_fallback` over their book, with a like-font: 5 µs;
//   - a cached `font_math_constants` read: 20 ns.
// Prints each median with its figure and exits non-zero when one is missed.
// `--smoke` runs a few rounds and checks nothing. Figures are taken from a
// Release configuration:
//   cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -B build-release &&
//   ninja -C build-release font_bench && build-release/bin/font_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-library/src/text/font.hpp"
#include "glyve-library/src/text/font_select.hpp"
#include "glyve-library/src/text/stored_fonts.hpp"
#include "glyve-library/bench/bench_figures.hpp"

namespace glyve::font_bench {

using namespace glyve::bench;

std::vector<Bytes> read_all() {
    std::vector<Bytes> out;
    auto read = [&](std::string_view file) {
        std::ifstream in(std::string(GLYVE_STORED_FONTS) + "/" + std::string(file), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        out.push_back(Bytes::from_vector(std::move(bytes)));
    };
    for (std::string_view f : kApplicationFontFiles) read(f);
    for (std::string_view f : kStoredFontFiles) read(f);
    return out;
}

VELMO_BENCH_PROGRAM(font_bench) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 3 : 15;
    const long scale = smoke ? 100 : 1;
    std::vector<Figure> figures;

    const std::vector<Bytes> data = read_all();
    std::vector<Font> fonts;
    figures.push_back({"load 20 stored faces with infos", median(rounds, [&] {
                           return ns_of([&] {
                                      fonts.clear();
                                      for (const Bytes& d : data)
                                          for (Font& f : font_load_all(d)) fonts.push_back(std::move(f));
                                  }) /
                                  1e6;
                       }),
                       50, "ms"});
    if (fonts.size() != 20) {
        std::printf("expected 20 faces, loaded %zu\n", fonts.size());
        return 1;
    }

    const FontBook book = FontBook::from_fonts(fonts);
    const FontInfo& like = fonts[0].info(); // Open Sans Regular
    {
        const long n = 200'000 / scale;
        // A character only the math faces cover, so every font is weighed.
        figures.push_back({"fallback select over the book", median(rounds, [&] {
                               return ns_of([&] {
                                          for (long i = 0; i < n; ++i)
                                              keep(font_book_select_fallback(book, &like, FontVariant{}, "\u2A0C"));
                                      }) /
                                      static_cast<double>(n) / 1000.0;
                           }),
                           5, "us"});
    }
    {
        const Font& math = fonts[10];
        keep(math.math_constants());
        const long n = 20'000'000 / scale;
        figures.push_back({"cached math constants read", median(rounds, [&] {
                               return ns_of([&] {
                                          for (long i = 0; i < n; ++i) keep(math.math_constants().axis_height);
                                      }) /
                                      static_cast<double>(n);
                           }),
                           20, "ns"});
    }

    const bool ok = print_figures(figures);
    return smoke || ok ? 0 : 1;
}

} // namespace glyve::font_bench
