// The grid layouter's own cost on a long table: 10 auto columns, 1,000 rows
// of one short word each, on A4 pages (about 30 of them). Cell bodies are
// laid out by a stand-in that gives every word a fixed box, so the figure
// is the layouter's work (column measurement, row measurement and
// placement, region finishing) without the text layout under it. The same
// table again with its first row as a repeating header and every cell
// stroked with the default 1pt black lines, as tables are, shows what the
// header repeats and the lines cost on top (the target is at most 20 %).
// And once more with the first column's cells spanning rows in pairs (500
// rowspans): what recording, accumulating and laying them out costs (the
// target is at most 30 %).
// Last, the plain table with its words (all different) laid out by the flow
// itself (plain text bodies, so that no cell rule is needed), first with the layout memo
// cold and then warm, as the next compile pass finds it (targets: at most
// 100 ms cold and 20 ms warm on one core).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>

#include "bench/multicall.hpp"
#include "glyve-layout/src/grid/layouter.hpp"
#include "glyve-layout/src/inline/testing/child_list.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/layout/grid/grid.hpp"
#include "glyve-realize/src/realize.hpp"

namespace glyve::grid_bench {

SourceResult<Fragment> word_box(Engine&, const Content&, Locator&, StyleChain, const Regions& r) {
    Fragment out;
    const Abs width = r.expand.x && std::isfinite(r.size.width.to_raw()) ? r.size.width : Abs::pt(30);
    const Abs height = r.expand.y && std::isfinite(r.size.height.to_raw()) ? r.size.height : Abs::pt(22);
    Frame f = frame_new(Size{width, height});
    frame_push(f, Point::zero(), Shape{Size{Abs::pt(30), Abs::pt(22)}, std::nullopt, {}, std::nullopt, {}});
    out.push_back(std::move(f));
    return out;
}

double run_once(const CellGrid& grid, Engine& engine, std::size_t& pages, FlowFragmentFn body = &word_box,
                StyleChain styles = StyleChain()) {
    const Regions regions{Size{Abs::pt(523), Abs::pt(770)}, Abs::pt(770), {}, Abs::pt(770), Axes<bool>{true, false}};
    const auto start = std::chrono::steady_clock::now();
    GridLayouter layouter = grid_layouter_new(grid, regions, locator_root(), styles, Span::detached());
    layouter.layout_body = body;
    const SourceResult<Fragment> out = grid_layouter_layout(std::move(layouter), engine);
    if (!out) std::fprintf(stderr, "grid layout failed: %s\n", out.error()[0].message.to_string().c_str());
    const auto end = std::chrono::steady_clock::now();
    pages = out ? out.value().size() : 0;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

enum class Variant { Plain, HeaderAndLines, Rowspans, PlainText };

CellGridRef make_grid(Variant variant) {
    const bool header_and_lines = variant == Variant::HeaderAndLines;
    CellGridParts parts;
    for (int i = 0; i < 10; ++i) parts.columns.push_back(Sizing::auto_());
    const SharedStroke<AbsStroke> line = share_stroke(AbsStroke{Paint::black(), Abs::pt(1), {}, {}, {}, {}});
    for (int i = 0; i < 10'000; ++i) {
        const int row = i / 10;
        if (variant == Variant::Rowspans && i % 10 == 0 && row % 2 == 1) {
            parts.entries.emplace_back(Merged{static_cast<std::size_t>(i - 10)});
            continue;
        }
        Cell cell;
        if (variant == Variant::Rowspans && i % 10 == 0) cell.rowspan = 2;
        // The words through the flow differ, or the memo would lay out one
        // word for the whole table.
        cell.body = variant == Variant::PlainText ? text_content_new(Str("w" + std::to_string(i)))
                                                  : grid_cell_from_content(text_content_new(Str("word")));
        if (header_and_lines) cell.stroke = AbsStrokeSides::splat(line);
        parts.entries.emplace_back(std::move(cell));
    }
    if (header_and_lines) parts.headers.push_back(Repeatable<Header>{Header{RowRange{0, 1}, 1, false}, true});
    return cell_grid_new(std::move(parts));
}

struct Figure {
    double first = 0;
    double best = 0;
    std::size_t pages = 0;
};

Figure measure(const CellGrid& grid, testing::TestEngine& t, int repeats) {
    Figure f;
    f.first = run_once(grid, t.engine, f.pages);
    f.best = f.first;
    for (int i = 0; i < repeats; ++i) f.best = std::min(f.best, run_once(grid, t.engine, f.pages));
    return f;
}

void stand_in_figures(int repeats) {
    testing::TestEngine t;
    const CellGridRef plain = make_grid(Variant::Plain);
    const CellGridRef dressed = make_grid(Variant::HeaderAndLines);
    const CellGridRef spanned = make_grid(Variant::Rowspans);
    const Figure a = measure(*plain, t, repeats);
    const Figure b = measure(*dressed, t, repeats);
    const Figure c = measure(*spanned, t, repeats);
    std::printf("grid 10x1000 auto columns, %zu pages: first %.2f ms, best of %d %.2f ms\n", a.pages, a.first, repeats,
                a.best);
    std::printf("with a repeating header and 1pt lines, %zu pages: first %.2f ms, best of %d %.2f ms (%+.1f %%)\n",
                b.pages, b.first, repeats, b.best, (b.best / a.best - 1.0) * 100.0);
    std::printf("with 500 rowspans over pairs of rows, %zu pages: first %.2f ms, best of %d %.2f ms (%+.1f %%)\n",
                c.pages, c.first, repeats, c.best, (c.best / a.best - 1.0) * 100.0);
}

void flow_figures(int repeats) {
    testing::ChildList fonts;
    fonts.b.host.test.routines.realize = &realize;
    const StyleChain styles = fonts.chains.front()->get();
    const CellGridRef text = make_grid(Variant::PlainText);
    Figure d;
    // Fonts are loaded and shaping plans built once per process: a first
    // table elsewhere keeps that out of the cold figure.
    const CellGridRef warmup = make_grid(Variant::PlainText);
    run_once(*warmup, fonts.b.host.engine, d.pages, &flow_layout_fragment, styles);
    memo::clear();
    d.first = run_once(*text, fonts.b.host.engine, d.pages, &flow_layout_fragment, styles);
    d.best = d.first;
    for (int i = 0; i < repeats; ++i)
        d.best = std::min(d.best, run_once(*text, fonts.b.host.engine, d.pages, &flow_layout_fragment, styles));
    std::printf("through the flow, %zu pages: memo cold %.2f ms, warm best of %d %.2f ms\n", d.pages, d.first,
                repeats, d.best);
    for (const memo::CacheStats& cs : memo::cache_stats()) {
        if (cs.name != "layout fragment") continue;
        std::printf("  (the fragment memo: %llu hits, %llu misses over all passes)\n",
                    static_cast<unsigned long long>(cs.stats.hits), static_cast<unsigned long long>(cs.stats.misses));
    }
}

VELMO_BENCH_PROGRAM(grid_bench) {
    const int repeats = argc > 1 ? std::atoi(argv[1]) : 10;
    // `grid_bench N flow` times only the table through the flow, and
    // `grid_bench N stand-in` only the stand-in tables, for profiles.
    const std::string only = argc > 2 ? argv[2] : "";
    if (only != "flow") stand_in_figures(repeats);
    if (only != "stand-in") flow_figures(repeats);
    return 0;
}

} // namespace glyve::grid_bench
