// SVG drawing: the export's formulas and diagrams as PDF content. 40 formulas
// (the three committed formula fixtures, each copy a distinct image) and 5
// diagrams (the flowchart and the sequence diagram, copies likewise) drawn
// into a fresh document on one thread, text shaping and the host's font
// loads included; parsing is the image loading's and is done before timing.
// Figure: 10 ms on one core.
//
// Prints the median thread time; exits non-zero when it is above the figure.
// `--smoke` runs one round and checks nothing.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-library/src/text/stored_fonts.hpp"
#include "glyve-pdf/src/image/svg_draw.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve::svg_draw_bench {

std::string read_fixture(const char* name) {
    std::ifstream in(std::string(GLYVE_BENCH_SVG_FIXTURES) + "/" + name + ".svg", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

SvgImage load(const std::string& text, testing::MemoryWorld& world) {
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    Result<SvgImage, LoadError> image =
        load_svg_image(Bytes::from_span(bytes), Tracked<World>(world), {Str("open sans")}, std::nullopt);
    if (!image) {
        std::fprintf(stderr, "svg draw bench: %s\n", image.error().message.c_str());
        std::exit(2);
    }
    return image.value();
}

VELMO_BENCH_PROGRAM(svg_draw_bench) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    testing::MemoryWorld world;
    for (Font& f : font_load_files(GLYVE_BENCH_FONTS, kApplicationFontFiles)) world.add_font(std::move(f));
    for (Font& f : font_load_files(GLYVE_BENCH_FONTS, kStoredFontFiles)) world.add_font(std::move(f));
    const char* formulas[] = {"formula_fraction", "formula_sqrt", "formula_color"};
    const char* diagrams[] = {"flowchart", "sequence"};
    std::vector<SvgImage> images;
    for (int i = 0; i < 40; ++i)
        images.push_back(load(read_fixture(formulas[i % 3]) + "<!-- " + std::to_string(i) + " -->", world));
    for (int i = 0; i < 5; ++i)
        images.push_back(load(read_fixture(diagrams[i % 2]) + "<!-- " + std::to_string(i) + " -->", world));
    const auto round = [&] {
        const double start = bench::thread_cpu_ns();
        pdfw::Document doc;
        pdfw::Surface& page = doc.start_page({595.28f, 841.89f});
        BasicSvgDrawHost host(doc);
        float y = 0;
        for (const SvgImage& image : images) {
            page.push_transform(pdfw::Transform::translate(20, y));
            draw_svg_tree(page, image, host);
            page.pop();
            y += 15;
        }
        const double ms = (bench::thread_cpu_ns() - start) / 1e6;
        bench::keep(doc);
        return ms;
    };
    if (smoke) {
        std::printf("svg draw smoke: %.2f ms\n", round());
        return 0;
    }
    const double ms = bench::median(21, round);
    return bench::print_figures({{"svg draw: 40 formulas and 5 diagrams", ms, 10, "ms"}}) ? 0 : 1;
}

} // namespace glyve::svg_draw_bench
