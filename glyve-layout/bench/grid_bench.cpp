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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>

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

enum class Variant { Plain, HeaderAndLines, Rowspans };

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
        cell.body = grid_cell_from_content(text_content_new(Str("word")));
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
    f.first = run_once(grid, t, f.pages);
    f.best = f.first;
    for (int i = 0; i < repeats; ++i) f.best = std::min(f.best, run_once(grid, t, f.pages));
    return f;
}

} // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::atoi(argv[1]) : 10;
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
    return 0;
}
