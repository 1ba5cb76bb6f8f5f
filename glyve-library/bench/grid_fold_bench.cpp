// The table stroke reads against their figures:
//   - a folded table `stroke` read (the chain's field-8 properties folded
//     onto the table's default) through 8 links of 8 entries, 4 of them
//     matching: 300 ns;
//   - `resolve_shared_stroke` of a 1em stroke under a chain that sets the
//     text size: 100 ns.
// Prints the medians with their figures and exits non-zero when one is
// missed. `--smoke` runs a few rounds and checks nothing, so that the tests
// keep it building and running. Figures are taken from a Release
// configuration:
//   cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -B build-release &&
//   ninja -C build-release grid_fold_bench && build-release/bin/grid_fold_bench
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/multicall.hpp"
#include "glyve-library/bench/bench_figures.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/layout/grid/cell_setting.hpp"
#include "glyve-library/src/model/placeholders.hpp"

namespace glyve::grid_fold_bench {

using bench::keep;
using bench::median;
using bench::ns_of;

OptSharedStroke<Stroke> thickness(double pt) {
    return share_stroke(Stroke{.thickness = Length{Abs::pt(pt), Em::zero()}});
}

VELMO_BENCH_PROGRAM(grid_fold_bench) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 3 : 15;
    const long scale = smoke ? 100 : 1;

    // Links 1, 3, 5 and 7 each give one side a stroke; the other entries
    // are table properties of other fields.
    std::vector<Styles> lists(8);
    for (std::size_t l = 0; l < lists.size(); ++l) {
        for (uint8_t e = 0; e < 8; ++e) {
            const bool match = l % 2 == 1 && e == 3;
            if (!match) {
                lists[l].push_back(StyleEntry(
                    Property{&TableElem::kElement, uint8_t(40 + e), PropertyValue::of(true), Span::detached()}));
                continue;
            }
            StrokeSides sides;
            if (l == 1) sides.left = thickness(1);
            if (l == 3) sides.top = thickness(2);
            if (l == 5) sides.right = thickness(3);
            if (l == 7) sides.bottom = thickness(4);
            table_style_push_stroke(lists[l], CellStrokeSetting(std::in_place_index<0>, std::move(sides)));
        }
    }
    std::vector<StyleChain> links(8);
    links[0] = StyleChain(lists[0], nullptr);
    for (std::size_t l = 1; l < links.size(); ++l) links[l] = links[l - 1].chain(lists[l]);
    const StyleChain& chain = links.back();
    {
        const CellStrokeSetting got = table_stroke_resolve(std::nullopt, chain);
        const StrokeSides& sides = std::get<0>(got);
        if (!sides.left || !sides.bottom || (*sides.bottom)->stroke.thickness != Length{Abs::pt(4), Em::zero()}) {
            std::printf("the folded stroke read gave the wrong sides\n");
            return 2;
        }
    }

    const long n = 2'000'000 / scale;
    const double read_ns = median(rounds, [&] {
        return ns_of([&] {
                   for (long i = 0; i < n; ++i) keep(table_stroke_resolve(std::nullopt, chain));
               }) /
               static_cast<double>(n);
    });

    Styles size;
    size.push_back(StyleEntry(Property{&TextElem::kElement, kTextSizeField,
                                       PropertyValue::of(TextSize{Length{Abs::pt(12), Em::zero()}}),
                                       Span::detached()}));
    const StyleChain sized(size, nullptr);
    const OptSharedStroke<Stroke> em = share_stroke(Stroke{.thickness = Length{Abs::zero(), Em::of(1)}});
    if (resolve_shared_stroke(em, sized)->stroke.thickness != Abs::pt(12)) {
        std::printf("the resolved stroke has the wrong thickness\n");
        return 2;
    }
    const long m = 5'000'000 / scale;
    const double resolve_ns = median(rounds, [&] {
        return ns_of([&] {
                   for (long i = 0; i < m; ++i) keep(resolve_shared_stroke(em, sized));
               }) /
               static_cast<double>(m);
    });

    const bool met = bench::print_figures({
        {"folded table stroke read, 8x8, 4 matches", read_ns, 300, "ns"},
        {"resolve_shared_stroke of 1em", resolve_ns, 100, "ns"},
    });
    return smoke || met ? 0 : 1;
}

} // namespace glyve::grid_fold_bench
