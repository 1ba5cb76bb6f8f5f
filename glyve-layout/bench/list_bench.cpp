// The list layout's own cost on a long bullet list: 2,000 one-line items on
// A4 pages (about 40 of them). Labels and bodies are laid out by stand-ins
// that give every marker and every line a fixed box with a baseline, so the
// figure is the list's work (label column, body placement, baseline
// matching, the item stack across regions) without the text layout under
// it. The first run stands for a cold start, the best of the repeats for a
// warm one.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "glyve-layout/src/lists/list_layout.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/model/list.hpp"

using namespace glyve;

namespace {

Frame line_box(Size region, Axes<bool> expand, Abs width) {
    const Abs w = expand.x && std::isfinite(region.width.to_raw()) ? region.width : width;
    Frame f = frame_new(Size{w, Abs::pt(9)});
    f.baseline = Abs::pt(7);
    frame_push(f, Point::zero(), Shape{Size{width, Abs::pt(9)}, std::nullopt, {}, std::nullopt, {}});
    return f;
}

SourceResult<Frame> label_box(Engine&, const Content&, Locator&, StyleChain, const LayoutRegion& region) {
    return line_box(region.size, region.expand, Abs::pt(5));
}

SourceResult<Fragment> body_line(Engine&, const Content&, Locator&, StyleChain, const Regions& r) {
    Fragment out;
    out.push_back(line_box(r.size, r.expand, Abs::pt(200)));
    return out;
}

double run_once(const Content& list, testing::TestEngine& t, std::size_t& pages) {
    const Regions regions{Size{Abs::pt(523), Abs::pt(770)}, Abs::pt(770), {}, Abs::pt(770), Axes<bool>{true, false}};
    const auto start = std::chrono::steady_clock::now();
    Locator locator = locator_root();
    const SourceResult<Fragment> out = layout_list_elem_with(list, t.engine, locator, StyleChain(), regions, &body_line);
    const auto end = std::chrono::steady_clock::now();
    pages = out ? out.value().size() : 0;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::atoi(argv[1]) : 10;
    ContentList items;
    for (int i = 0; i < 2'000; ++i) items.push_back(content_new<ListItem>({text_content_new(Str("one line"))}));
    const Content list = content_new<ListElem>(
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::move(items)});
    testing::TestEngine t;
    t.routines.layout_frame = &label_box;
    std::size_t pages = 0;
    const double first = run_once(list, t, pages);
    double best = first;
    for (int i = 0; i < repeats; ++i) best = std::min(best, run_once(list, t, pages));
    std::printf("list of 2000 one-line items, %zu pages: first %.2f ms, best of %d %.2f ms\n", pages, first, repeats,
                best);
    return 0;
}
