// The cached layout of a flow's block children: a hit in the child's own
// cell (figure: 50 ns) and a hit in the memoised block layout behind it,
// the cell missing because the region alternates (figure: 2 µs), both on
// one core. Prints its figures; exits non-zero when a median is above its
// figure. `--smoke` runs a few rounds and checks nothing.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "glyve-layout/src/flow/child_cache.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/layout/container.hpp"

using namespace glyve;

namespace {

SourceResult<Frame> bench_body(const Content&, Engine&, Locator&, const StyleChain&, const LayoutRegion& region) {
    Frame frame = frame_new(Size{region.size.width, Abs::pt(10)});
    frame_push(frame, Point::zero(), Shape{LineGeometry{Point{Abs::pt(1), Abs::zero()}}});
    return frame;
}

template <class F>
double median_ns_per_op(int rounds, int ops, F&& run) {
    std::vector<double> samples;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        run(ops);
        const auto end = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::nano>(end - start).count() / ops);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 3 : 15;
    const int ops = smoke ? 1000 : 100000;

    testing::TestEngine t;
    BlockElem::Fields fields{};
    fields.width = Smart<Rel>::custom(Rel{Ratio::of(1), Length{}});
    fields.fill = BlockFill(Paint::black());
    fields.inset = Sides<Rel>::splat(Rel{Ratio::zero(), Length{Abs::pt(5), Em::zero()}});
    fields.body = BlockBody(BlockInner::of_single(BlockSingleCallback{content_empty_static(), &bench_body}));
    const Content block = content_new<BlockElem>(std::move(fields));
    FlowBlock child{{}, false, false, std::nullopt, &block, StyleChain(), locator_root(), {}};
    const LayoutRegion regions[2] = {LayoutRegion{Size{Abs::pt(400), Abs::pt(600)}, {true, false}},
                                     LayoutRegion{Size{Abs::pt(300), Abs::pt(600)}, {true, false}}};

    std::size_t guard = 0;
    const double cell_ns = median_ns_per_op(rounds, ops, [&](int n) {
        for (int i = 0; i < n; ++i) guard += frame_items(layout_single_block_memoized(child, t.engine, regions[0]).value()).size();
    });
    const double memo_ns = median_ns_per_op(rounds, ops, [&](int n) {
        for (int i = 0; i < n; ++i)
            guard += frame_items(layout_single_block_memoized(child, t.engine, regions[i & 1]).value()).size();
    });

    std::printf("flow child cell hit: %.1f ns (figure 50 ns)\n", cell_ns);
    std::printf("memoised block hit: %.0f ns (figure 2000 ns)\n", memo_ns);
    if (guard == 0) return 2;
    if (smoke) return 0;
    return cell_ns <= 50 && memo_ns <= 2000 ? 0 : 1;
}
