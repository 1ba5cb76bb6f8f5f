// The grid layouter's own cost on a long table: 10 auto columns, 1,000 rows
// of one short word each, on A4 pages (about 30 of them). Cell bodies are
// laid out by a stand-in that gives every word a fixed box, so the figure
// is the layouter's work (column measurement, row measurement and
// placement, region finishing) without the text layout under it.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "glyve-layout/src/grid/layouter.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/layout/grid/grid.hpp"

using namespace glyve;

namespace {

SourceResult<Fragment> word_box(Engine&, const Content&, Locator&, StyleChain, const Regions& r) {
    Fragment out;
    const Abs width = r.expand.x && std::isfinite(r.size.width.to_raw()) ? r.size.width : Abs::pt(30);
    const Abs height = r.expand.y && std::isfinite(r.size.height.to_raw()) ? r.size.height : Abs::pt(22);
    Frame f = frame_new(Size{width, height});
    frame_push(f, Point::zero(), Shape{Size{Abs::pt(30), Abs::pt(22)}, std::nullopt, {}, std::nullopt, {}});
    out.push_back(std::move(f));
    return out;
}

double run_once(const CellGrid& grid, testing::TestEngine& t, std::size_t& pages) {
    const Regions regions{Size{Abs::pt(523), Abs::pt(770)}, Abs::pt(770), {}, Abs::pt(770), Axes<bool>{true, false}};
    const auto start = std::chrono::steady_clock::now();
    GridLayouter layouter = grid_layouter_new(grid, regions, locator_root(), StyleChain(), Span::detached());
    layouter.layout_body = &word_box;
    const SourceResult<Fragment> out = grid_layouter_layout(std::move(layouter), t.engine);
    const auto end = std::chrono::steady_clock::now();
    pages = out ? out.value().size() : 0;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::atoi(argv[1]) : 10;
    CellGridParts parts;
    for (int i = 0; i < 10; ++i) parts.columns.push_back(Sizing::auto_());
    for (int i = 0; i < 10'000; ++i) {
        Cell cell;
        cell.body = grid_cell_from_content(text_content_new(Str("word")));
        parts.entries.emplace_back(std::move(cell));
    }
    const CellGridRef grid = cell_grid_new(std::move(parts));
    testing::TestEngine t;
    std::size_t pages = 0;
    const double first = run_once(*grid, t, pages);
    double best = first;
    for (int i = 0; i < repeats; ++i) best = std::min(best, run_once(*grid, t, pages));
    std::printf("grid 10x1000 auto columns, %zu pages: first %.2f ms, best of %d %.2f ms\n", pages, first, repeats, best);
    return 0;
}
