// The PDF writer's fonts: subsetting Libertinus Serif Regular to 300 glyphs
// after its program is loaded (figure 3 ms); drawing 300,000 shaped glyphs
// over 100 pages in five fonts (figure 15 ms); finishing that document, which
// subsets and embeds the five fonts and encodes the pages, on the pool of 8
// threads (figure 25 ms).
//
// Shaping happens once, before anything is timed. Prints the medians (and
// the time to load a program, which has no figure) and
// the load; exits non-zero when a median is above its figure. `--smoke` runs
// one small round and checks nothing.

#include <hb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "bench/multicall.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-pdf/src/writer/deflate.hpp"
#include "glyve-pdf/src/writer/document.hpp"
#include "glyve-pdf/src/writer/font_subset.hpp"
#include "glyve-utils/src/parallel.hpp"

namespace glyve::pdf_font_bench {

pdfw::FontHandle load(const std::string& name) {
    std::ifstream in(std::string(GLYVE_BENCH_FONTS) + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    auto program = pdfw::FontProgram::load(pdfw::FontBytes::copy(ss.str()), 0, {});
    if (!program) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), program.error().c_str());
        std::exit(2);
    }
    return std::move(program).value();
}

struct Run {
    pdfw::FontHandle font;
    std::vector<pdfw::Glyph> glyphs;
};

constexpr const char* kBenchText = "The quick brown fox jumps over the lazy dog; sphinx of black quartz, judge my vow";

Run shape_run(const pdfw::FontHandle& font) {
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, kBenchText, -1, 0, -1);
    hb_buffer_guess_segment_properties(buf);
    hb_shape(font->font(), buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
    const float em = float(font->units_per_em());
    Run run{font, {}};
    for (unsigned i = 0; i < n && run.glyphs.size() < 60; ++i) {
        run.glyphs.push_back({uint16_t(info[i].codepoint), pos[i].x_advance / em, pos[i].x_offset / em,
                              pos[i].y_advance / em, pos[i].y_offset / em, info[i].cluster, info[i].cluster + 1,
                              i});
    }
    hb_buffer_destroy(buf);
    return run;
}

// 100 pages of 50 runs of 60 glyphs; the drawing time in `draw_ms`.
std::string glyph_document(const std::vector<Run>& runs, int pages, double& draw_ms, double& finish_ms) {
    const auto start = std::chrono::steady_clock::now();
    pdfw::Document doc;
    std::vector<pdfw::FontId> ids;
    for (const Run& r : runs) ids.push_back(doc.add_font(r.font));
    for (int p = 0; p < pages; ++p) {
        pdfw::Surface& s = doc.start_page({595.28f, 841.89f});
        s.set_fill(pdfw::Fill{pdfw::Paint(pdfw::Color(pdfw::Gray{0}))});
        for (int line = 0; line < 50; ++line) {
            const std::size_t k = std::size_t(line) % runs.size();
            s.push_transform(pdfw::Transform::translate(40, 40 + 15.0f * float(line)));
            s.draw_glyphs(ids[k], 10, runs[k].glyphs, kBenchText);
            s.pop();
        }
    }
    const auto drawn = std::chrono::steady_clock::now();
    auto bytes = doc.finish();
    const auto end = std::chrono::steady_clock::now();
    if (!bytes) {
        std::fprintf(stderr, "finish failed: %s\n", pdfw::describe_writer_error(bytes.error()).c_str());
        std::exit(2);
    }
    draw_ms = std::chrono::duration<double, std::milli>(drawn - start).count();
    finish_ms = std::chrono::duration<double, std::milli>(end - drawn).count();
    return std::move(bytes).value();
}

VELMO_BENCH_PROGRAM(pdf_font_bench) {
    // Every export here is a fresh one: streams kept from the round before
    // would make each repeat a lookup.
    glyve::pdfw::set_recent_deflate_bytes(0);
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const pdfw::FontHandle serif = load("LibertinusSerif-Regular.otf");
    std::vector<Run> runs;
    for (const char* name : {"LibertinusSerif-Bold.otf", "LibertinusSerif-Italic.otf", "NewCMMath-Regular.otf",
                             "DejaVuSansMono.ttf"})
        runs.push_back(shape_run(load(name)));
    runs.insert(runs.begin(), shape_run(serif));

    pdfw::DocFont font;
    font.program = serif;
    font.type0 = pdfw::Ref{1};
    for (uint32_t g = 1; g <= 300; ++g) {
        pdfw::GlyphUse use;
        use.glyph = static_cast<uint16_t>(g * 7 % serif->glyph_count());
        use.mapped = true;
        use.text = "x";
        font.uses.push_back(use);
    }
    if (smoke) {
        double draw = 0, finish = 0;
        const std::string bytes = glyph_document(runs, 2, draw, finish);
        const pdfw::FontSubset subset = pdfw::subset_font(font, false);
        std::printf("pdf font smoke: %zu bytes, subset %zu bytes\n", bytes.size(), subset.file.size());
        return bytes.empty() || subset.error ? 1 : 0;
    }

    const double load_ms = bench::median(5, [&] {
        const auto start = std::chrono::steady_clock::now();
        bench::keep(load("LibertinusSerif-Regular.otf"));
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    });
    (void)pdfw::subset_font(font, false);
    const double subset_ms = bench::median(15, [&] {
        const auto start = std::chrono::steady_clock::now();
        bench::keep(pdfw::subset_font(font, false));
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    });

    set_layout_threads_for_testing(8);
    double draw = 0, finish = 0;
    std::size_t size = glyph_document(runs, 100, draw, finish).size();  // warms the pool
    std::vector<double> draws, finishes;
    for (int r = 0; r < 9; ++r) {
        bench::keep(glyph_document(runs, 100, draw, finish));
        draws.push_back(draw);
        finishes.push_back(finish);
    }
    std::sort(draws.begin(), draws.end());
    std::sort(finishes.begin(), finishes.end());
    draw = draws[draws.size() / 2];
    finish = finishes[finishes.size() / 2];
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("pdf fonts: loading Libertinus Serif %.2f ms (no figure; memoised by the export)\n", load_ms);
    std::printf("pdf fonts: subset of 300 glyphs %.2f ms (figure 3 ms); 300,000 glyphs on 100 pages drawn in "
                "%.2f ms (figure 15 ms), finished with five fonts in %.2f ms on 8 threads (figure 25 ms); "
                "%zu bytes, %u hardware threads, load %.2f\n",
                subset_ms, draw, finish, size, std::thread::hardware_concurrency(), load[0]);
    return subset_ms <= 3 && draw <= 15 && finish <= 25 ? 0 : 1;
}

} // namespace glyve::pdf_font_bench
