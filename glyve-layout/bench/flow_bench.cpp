// Flow layout against its figures, over test lines (one line per word):
//   - a memoised paragraph hit takes at most 2 µs;
//   - collecting 4,000 memoised paragraphs takes at most 10 ms on one core;
//   - 1,000 paragraphs that miss the cache, whose layouter works 50 µs each,
//     are collected at least 5 times faster on 8 threads than on 1 (with 2 to
//     8 cores the figure is scaled to the cores there are);
//   - a block child answered from its own cache cell takes at most 50 ns, and
//     from the memoised block layout behind it (the cell missing because the
//     region alternates) at most 2 µs, both on one core.
// Prints each figure and exits non-zero when one is missed. `--smoke` runs
// each measurement once on a few paragraphs and checks nothing.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "bench/multicall.hpp"
#include "glyve-layout/src/flow/child_cache.hpp"
#include "glyve-layout/src/flow/collect.hpp"
#include "glyve-layout/src/flow/paragraph.hpp"
#include "glyve-layout/src/flow/testing/test_lines.hpp"
#include "glyve-layout/src/inline/testing/child_list.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/model/par.hpp"
#include "glyve-realize/src/realize.hpp"
#include "glyve-utils/src/parallel.hpp"

namespace glyve::flow_bench {

using namespace glyve::bench;

// The test lines after 50 µs of work, as a paragraph that misses the cache
// costs in a real document.
SourceResult<Fragment> slow_lines(Engine& engine, std::span<const Pair> children, SplitLocator&, StyleChain, Size,
                                  bool, std::optional<ParPosition>, const ParConfigBase&) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
    while (std::chrono::steady_clock::now() < until) {
    }
    return testing::test_lines_of(engine, children);
}

struct Flow {
    testing::ChildList list;

    explicit Flow(std::size_t pars) {
        list.b.host.test.routines.realize = &realize;
        for (std::size_t p = 0; p < pars; ++p) {
            const std::string text = "alpha beta gamma " + std::to_string(p);
            list.add(content_new<ParElem>({std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                           std::nullopt, std::nullopt, content_new<TextElem>({Str(text)})}));
        }
    }
    std::size_t collect(FlowKind kind) {
        FlowArena arena;
        SplitLocator locator(locator_root());
        SourceResult<std::vector<FlowChild>> out = collect_flow_children(
            list.b.host.engine, arena, locator,
            FlowCollectInput{list.pairs, Size{Abs::pt(200), Abs::pt(800)}, false, kind});
        if (!out) {
            std::fprintf(stderr, "collection failed: %s\n", testing::only_error(out).c_str());
            std::exit(1);
        }
        return out->size();
    }
};

double paragraph_hit_ns(int rounds) {
    Flow flow(1);
    Engine& engine = flow.list.b.host.engine;
    const Pair& pair = flow.list.pairs.front();
    Locator locator = locator_root();
    const auto call = [&] {
        return layout_paragraph(*pair.content, engine.library, engine.world, engine.introspector, engine.traced,
                                engine.sink, route_track(engine.route), Tracked<Locator>(locator), pair.styles,
                                Size{Abs::pt(200), Abs::pt(800)}, false, ParPosition::FirstInContainer);
    };
    keep(call());
    const long ops = rounds > 1 ? 20000 : 10;
    return median_thread_ns_per_op(rounds, ops, [&](long n) {
        for (long i = 0; i < n; ++i) keep(call());
    });
}

double collect_memoised_ms(int rounds, std::size_t pars) {
    set_layout_threads_for_testing(1);
    Flow flow(pars);
    // The first pass fills the cache; the next ones let the allocator settle
    // on the sizes collection asks for.
    for (int warm = 0; warm < 3; ++warm) keep(flow.collect(FlowKind::Block));
    const double ns = median(rounds, [&] {
        const double start = thread_cpu_ns();
        keep(flow.collect(FlowKind::Block));
        return thread_cpu_ns() - start;
    });
    set_layout_threads_for_testing(0);
    return ns / 1e6;
}

double collect_missing_ms(int rounds, std::size_t pars, std::size_t threads) {
    set_layout_threads_for_testing(threads);
    Flow flow(pars);
    const double ns = median(rounds, [&] {
        memo::clear();
        return ns_of([&] { keep(flow.collect(FlowKind::Page)); });
    });
    set_layout_threads_for_testing(0);
    return ns / 1e6;
}

SourceResult<Frame> block_bench_body(const Content&, Engine&, Locator&, const StyleChain&,
                                     const LayoutRegion& region) {
    Frame frame = frame_new(Size{region.size.width, Abs::pt(10)});
    frame_push(frame, Point::zero(), Shape{LineGeometry{Point{Abs::pt(1), Abs::zero()}}});
    return frame;
}

// A filled, inset block whose body is a single-region callback: the cell
// hit (same region every call) and the memoised hit (regions alternating).
std::pair<double, double> block_hits_ns(int rounds) {
    testing::TestEngine t;
    BlockElem::Fields fields{};
    fields.width = Smart<Rel>::custom(Rel{Ratio::of(1), Length{}});
    fields.fill = BlockFill(Paint::black());
    fields.inset = Sides<Rel>::splat(Rel{Ratio::zero(), Length{Abs::pt(5), Em::zero()}});
    fields.body = BlockBody(BlockInner::of_single(BlockSingleCallback{content_empty_static(), &block_bench_body}));
    const Content block = content_new<BlockElem>(std::move(fields));
    FlowBlock child{{}, false, false, std::nullopt, &block, StyleChain(), locator_root(), {}};
    const LayoutRegion regions[2] = {LayoutRegion{Size{Abs::pt(400), Abs::pt(600)}, {true, false}},
                                     LayoutRegion{Size{Abs::pt(300), Abs::pt(600)}, {true, false}}};
    const long ops = rounds > 1 ? 100000 : 1000;
    const double cell = median_thread_ns_per_op(rounds, ops, [&](long n) {
        for (long i = 0; i < n; ++i) keep(layout_single_block_memoized(child, t.engine, regions[0]));
    });
    const double memoised = median_thread_ns_per_op(rounds, ops, [&](long n) {
        for (long i = 0; i < n; ++i) keep(layout_single_block_memoized(child, t.engine, regions[i & 1]));
    });
    return {cell, memoised};
}

VELMO_BENCH_PROGRAM(flow_bench) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 1 : 7;
    testing::TestLinesScope lines;

    std::vector<Figure> figures;
    figures.push_back({"memoised paragraph hit", paragraph_hit_ns(rounds) / 1000.0, smoke ? -1 : 2.0, "us"});
    // A first document of the same size settles the allocator as a running
    // editor has it: until a large block has been freed once, glibc hands
    // every round's child lists back to the system and faults them in anew.
    const std::size_t memoised = smoke ? 40 : 4000;
    keep(collect_memoised_ms(1, memoised));
    figures.push_back(
        {"collect 4000 memoised paragraphs", collect_memoised_ms(rounds, memoised), smoke ? -1 : 10.0, "ms"});

    set_inline_layout_for_testing(InlineLayoutFns{&slow_lines, nullptr});
    const std::size_t missing = smoke ? 32 : 1000;
    const double one = collect_missing_ms(rounds, missing, 1);
    const double eight = collect_missing_ms(rounds, missing, 8);
    const unsigned cores = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    // Five times on eight cores; fewer cores are held to the same share.
    const double wanted = 5.0 * cores / 8.0;
    figures.push_back({"1000 missing paragraphs, 1 thread", one, -1, "ms"});
    figures.push_back({"1000 missing paragraphs, 8 threads", eight, -1, "ms"});
    figures.push_back({"speed-up of 8 threads over 1", one / eight, smoke ? -1 : wanted, "x", true});

    const auto [cell_ns, block_ns] = block_hits_ns(rounds);
    figures.push_back({"block child cell hit", cell_ns, smoke ? -1 : 50.0, "ns"});
    figures.push_back({"memoised block hit", block_ns / 1000.0, smoke ? -1 : 2.0, "us"});
    return print_figures(figures) ? 0 : 1;
}

} // namespace glyve::flow_bench
