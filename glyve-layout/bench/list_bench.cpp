// A long bullet list: 2,000 one-line items on A4 pages (about 40 of them),
// laid out twice over. First with stand-ins that give every marker and
// every line a fixed box with a baseline, so the figure is the list's own
// work (label column, body placement, baseline matching, the item stack
// across regions) without the text layout under it; then for real, labels
// and bodies through the flow with the stored fonts. In each the first run
// stands for a cold start (the memo cleared), the best of the repeats for a
// warm one.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "bench/multicall.hpp"
#include "glyve-layout/src/flow/layout.hpp"
#include "glyve-layout/src/inline/testing/child_list.hpp"
#include "glyve-layout/src/lists/list_layout.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/model/list.hpp"
#include "glyve/src/engine_routines.hpp"
#include "glyve/src/library_build.hpp"

namespace glyve::list_bench {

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

double run_once(const Content& list, Engine& engine, StyleChain styles, FlowFragmentFn flow, std::size_t& pages) {
    const Regions regions{Size{Abs::pt(523), Abs::pt(770)}, Abs::pt(770), {}, Abs::pt(770), Axes<bool>{true, false}};
    const auto start = std::chrono::steady_clock::now();
    Locator locator = locator_root();
    const SourceResult<Fragment> out = layout_list_elem_with(list, engine, locator, styles, regions, flow);
    const auto end = std::chrono::steady_clock::now();
    if (!out) {
        std::fprintf(stderr, "list layout failed: %s\n", out.error()[0].message.to_string().c_str());
        std::exit(1);
    }
    pages = out.value().size();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void report(const char* what, const Content& list, Engine& engine, StyleChain styles, FlowFragmentFn flow,
            int repeats) {
    memo::clear();
    std::size_t pages = 0;
    const double first = run_once(list, engine, styles, flow, pages);
    double best = first;
    for (int i = 0; i < repeats; ++i) best = std::min(best, run_once(list, engine, styles, flow, pages));
    std::printf("list of 2000 one-line items, %s, %zu pages: cold %.2f ms, warm (best of %d) %.2f ms\n", what, pages,
                first, repeats, best);
    for (const memo::CacheStats& c : memo::cache_stats()) {
        if (c.stats.hits + c.stats.misses == 0) continue;
        std::printf("  cache %.*s: %llu hits, %llu misses, %llu failed validations\n", static_cast<int>(c.name.size()),
                    c.name.data(), static_cast<unsigned long long>(c.stats.hits),
                    static_cast<unsigned long long>(c.stats.misses),
                    static_cast<unsigned long long>(c.stats.failed_validations));
    }
}

VELMO_BENCH_PROGRAM(list_bench) {
    const int repeats = argc > 1 ? std::atoi(argv[1]) : 10;
    ContentList items;
    for (int i = 0; i < 2'000; ++i) {
        items.push_back(content_new<ListItem>({text_content_new(Str("one line, item " + std::to_string(i)))}));
    }
    const Content list = content_new<ListElem>(
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::move(items)});

    testing::TestEngine boxes;
    boxes.routines.layout_frame = &label_box;
    report("stand-in boxes", list, boxes.engine, StyleChain(), &body_line, repeats);

    // The real rules and routines, with the flow's single-region layout in
    // the slot the driver fills.
    testing::ChildList fonts;
    fonts.b.host.test.routines = engine_routines();
    fonts.b.host.test.routines.layout_frame = &layout_frame;
    fonts.b.host.test.library.rules = glyve::library()->rules;
    report("through the flow", list, fonts.b.host.engine, fonts.chains.front()->get(), &flow_layout_fragment, repeats);
    return 0;
}

} // namespace glyve::list_bench
