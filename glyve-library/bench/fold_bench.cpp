// The folded reads of per-side settings against their figure:
//   - a folded `inset` read through 8 links of 8 entries, 4 of them
//     matching: 200 ns, no allocation.
// Prints the median with its figure and exits non-zero when it is missed.
// `--smoke` runs a few rounds and checks nothing, so that the tests keep it
// building and running. Figures are taken from a Release configuration:
//   cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -B build-release &&
//   ninja -C build-release fold_bench && build-release/bin/fold_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/fold.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"

using namespace glyve;

namespace {

template <class T>
void keep(const T& v) {
    asm volatile("" : : "g"(&v) : "memory");
}

template <class F>
double ns_of(F&& body) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count();
}

template <class F>
double median(int rounds, F&& run) {
    std::vector<double> samples;
    for (int r = 0; r < rounds; ++r) samples.push_back(run());
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

Rel pt(double v) { return Rel{Ratio::zero(), Length{Abs::pt(v), Em::zero()}}; }

} // namespace

int main(int argc, char** argv) {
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

    const bool met = read_ns <= 200;
    std::printf("%-40s %10.2f ns (figure 200 ns)%s\n", "folded inset read, 8x8 chain, 4 matches", read_ns,
                met ? "" : "  MISSED");
    std::printf("allocations in the folded read: %zu\n", allocations);
    return smoke || (met && allocations == 0) ? 0 : 1;
}
