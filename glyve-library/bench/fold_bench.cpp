// The folded reads of per-side settings against their figures:
//   - a folded `inset` read through 8 links of 8 entries, 4 of them
//     matching: 200 ns, no allocation;
//   - materialising all 13 stored fields of a shared block under a chain
//     that sets some of them: 2 us.
// Prints the medians with their figures and exits non-zero when one is
// missed. `--smoke` runs a few rounds and checks nothing, so that the tests
// keep it building and running. Figures are taken from a Release
// configuration:
//   cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -B build-release &&
//   ninja -C build-release fold_bench && build-release/bin/fold_bench
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/fold.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"

namespace glyve::fold_bench {

using bench::keep;
using bench::median;
using bench::ns_of;

Rel pt(double v) { return Rel{Ratio::zero(), Length{Abs::pt(v), Em::zero()}}; }

VELMO_BENCH_PROGRAM(fold_bench) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 3 : 15;
    const long scale = smoke ? 100 : 1;

    // The read matches element and index only, so any index of the block
    // stands for the inset; the other entries are properties of unrelated
    // indices. Links 1, 3, 5 and 7 each give one side.
    constexpr uint8_t kField = 0;
    std::vector<Styles> lists(8);
    for (std::size_t l = 0; l < lists.size(); ++l) {
        for (uint8_t e = 0; e < 8; ++e) {
            const bool match = l % 2 == 1 && e == 3;
            Sides<Rel> side;
            if (l == 1) side.left = pt(1);
            if (l == 3) side.top = pt(2);
            if (l == 5) side.right = pt(3);
            if (l == 7) side.bottom = pt(4);
            lists[l].push_back(StyleEntry(Property{&BlockElem::kElement, uint8_t(match ? kField : 40 + e),
                                                   match ? PropertyValue::of(side) : PropertyValue::of(true),
                                                   Span::detached()}));
        }
    }
    std::vector<StyleChain> links(8);
    links[0] = StyleChain(lists[0], nullptr);
    for (std::size_t l = 1; l < links.size(); ++l) links[l] = links[l - 1].chain(lists[l]);
    const StyleChain& chain = links.back();
    const Sides<Rel> expected{pt(1), pt(2), pt(3), pt(4)};
    if (style_get_folded_sides_rel(chain, BlockElem::kElement, kField, {}) != expected) {
        std::printf("the folded inset read gave the wrong sides\n");
        return 2;
    }

    std::size_t allocations = 0;
    const long n = 5'000'000 / scale;
    const double read_ns = median(rounds, [&] {
        const testing::AllocationCount count;
        const double ns = ns_of([&] {
            for (long i = 0; i < n; ++i) keep(style_get_folded_sides_rel(chain, BlockElem::kElement, kField, {}));
        });
        allocations += count.since();
        return ns / static_cast<double>(n);
    });

    // A shared block holding its inset and body; each round materialises a
    // copy, which makes it unique and reads the other fields through the
    // chain (a fill, an outer and an inner stroke, a spacing and a radius).
    Styles outer_rule, inner_rule;
    const auto push = [](Styles& list, uint8_t id, auto value) {
        list.push_back(StyleEntry(Property{&BlockElem::kElement, id, PropertyValue::of(std::move(value)),
                                           Span::detached()}));
    };
    Sides<SideStroke> outer_stroke;
    outer_stroke.left = SideStroke(Stroke{.thickness = Length{Abs::pt(1), Em::zero()}});
    Sides<SideStroke> inner_stroke;
    inner_stroke.left = SideStroke(Stroke{.paint = Paint::black()});
    push(outer_rule, 3, std::optional<Paint>(Paint::black()));
    push(outer_rule, kBlockStrokeField, outer_stroke);
    push(outer_rule, kBlockRadiusField, Corners<Rel>::splat(pt(2)));
    push(inner_rule, kBlockStrokeField, inner_stroke);
    push(inner_rule, kBlockAboveField, Smart<Spacing>::custom(Spacing::of_rel(pt(3))));
    const StyleChain block_outer(outer_rule, nullptr);
    const StyleChain block_chain(inner_rule, &block_outer);
    BlockElem::Fields fields;
    fields.inset = Sides<Rel>::splat(pt(1));
    fields.body = BlockBody(BlockInner::of_content(test::text("x")));
    const Content shared = content_new<BlockElem>(std::move(fields));
    const long m = 200'000 / scale;
    const double materialise_ns = median(rounds, [&] {
        return ns_of([&] {
                   for (long i = 0; i < m; ++i) {
                       Content copy = shared;
                       for (const ElementField& field : BlockElem::kElement.fields) field.materialize(copy, block_chain);
                       keep(copy);
                   }
               }) /
               static_cast<double>(m);
    });

    const bool met = bench::print_figures({
        {"folded inset read, 8x8 chain, 4 matches", read_ns, 200, "ns"},
        {"materialising the 13 block fields", materialise_ns / 1000.0, 2, "us"},
    });
    std::printf("allocations in the folded read: %zu\n", allocations);
    return smoke || (met && allocations == 0) ? 0 : 1;
}

} // namespace glyve::fold_bench
