// The layout values' hot paths against their figures:
//   - `resolve_length` of a length with an em part through 8 links of 8
//     entries: 100 ns, no allocation;
//   - 10,000 three-item soft frames pushed into one parent: 2 ms; printed
//     beside it, the same pushes into a list made ready beforehand and the
//     cost of the fresh pages the growing list takes (on a virtual machine
//     about 20 µs a page, which alone exceeds the figure);
//   - reading a list's cached hash: 20 ns.
// Prints each median with its figure and exits non-zero when one is missed.
// `--smoke` runs a few rounds and checks nothing, so that the tests keep it
// building and running. Figures are taken from a Release configuration:
//   cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -B build-release &&
//   ninja -C build-release layout_values_bench && build-release/bin/layout_values_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/mman.h>

#include "bench/multicall.hpp"
#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/layout/font_size.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"
#include "glyve-library/bench/bench_figures.hpp"

namespace glyve::layout_values_bench {

using namespace glyve::bench;

// A negative limit: a measurement printed beside the figure above it, not checked.
// A doubling list's buffers on its way to `items` entries of `size` bytes,
// without the list: each mapped afresh (as the allocator does for large
// buffers), written whole, and the one before it released. What the system
// charges for the fresh memory of a growing list.
double fresh_buffers_ns(std::size_t items, std::size_t size) {
    return ns_of([&] {
        void* previous = nullptr;
        std::size_t previous_bytes = 0;
        for (std::size_t capacity = 1; capacity / 2 < items; capacity *= 2) {
            const std::size_t bytes = capacity * size;
            void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) return;
            std::memset(p, 1, bytes);
            keep(*static_cast<char*>(p));
            if (previous) munmap(previous, previous_bytes);
            previous = p;
            previous_bytes = bytes;
        }
        if (previous) munmap(previous, previous_bytes);
    });
}

FrameItem text_item() {
    return TextItem{Font(Hash128{1, 2}),
                    Abs::pt(10),
                    *Paint::from_value(Value(Color(ProcessColor::rgb(0, 0, 0)))),
                    std::nullopt,
                    Lang{},
                    std::nullopt,
                    Str("a"),
                    {}};
}

VELMO_BENCH_PROGRAM(layout_values_bench) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int rounds = smoke ? 3 : 15;
    const long scale = smoke ? 100 : 1;
    std::vector<Figure> figures;
    std::size_t allocations = 0;

    // 8 links of 8 entries: the outermost holds the text size, the others
    // properties of unrelated fields.
    std::vector<Styles> lists(8);
    for (std::size_t l = 0; l < lists.size(); ++l) {
        for (uint8_t e = 0; e < 8; ++e) {
            const bool size = l == 0 && e == 0;
            lists[l].push_back(StyleEntry(Property{&TextElem::kElement, size ? kTextSizeField : uint8_t(40 + e),
                                                   size ? PropertyValue::of(TextSize{Length{Abs::pt(10), Em::zero()}})
                                                        : PropertyValue::of(true),
                                                   Span::detached()}));
        }
    }
    std::vector<StyleChain> links(8);
    links[0] = StyleChain(lists[0], nullptr);
    for (std::size_t l = 1; l < links.size(); ++l) links[l] = links[l - 1].chain(lists[l]);
    const StyleChain& chain = links.back();
    const Length amount{Abs::pt(1), Em::of(1.5)};
    if (resolve_length(chain, amount).to_pt() != 16.0) {
        std::printf("resolve_length gave the wrong value\n");
        return 2;
    }
    {
        const long n = 5'000'000 / scale;
        figures.push_back({"resolve_length with em, 8x8 chain", median(rounds, [&] {
                               const testing::AllocationCount count;
                               const double ns = ns_of([&] {
                                   for (long i = 0; i < n; ++i) keep(resolve_length(chain, amount));
                               });
                               allocations += count.since();
                               return ns / static_cast<double>(n);
                           }),
                           100, "ns"});
    }

    // Soft children of three items each, pushed into one parent: each is
    // inlined (at most five items), the children's lists moved. The parent's
    // list grows from nothing, so its growth takes fresh pages from the
    // system each round; beside the figure, the same pushes into a list
    // reserved and written beforehand (the frame code alone), and the floor
    // the machine sets: writing as many fresh bytes as the growth does.
    {
        const int children = 10'000 / static_cast<int>(scale);
        const std::size_t total = static_cast<std::size_t>(children) * 3 + 1;
        std::size_t items = 0;
        auto pushes_ms = [&](bool warm) {
            std::vector<Frame> batch;
            batch.reserve(children);
            for (int c = 0; c < children; ++c) {
                Frame child = frame_new(Size{Abs::pt(10), Abs::pt(10)});
                for (int i = 0; i < 3; ++i) frame_push(child, Point{Abs::pt(i), Abs::zero()}, text_item());
                batch.push_back(std::move(child));
            }
            Frame parent = frame_new(Size{Abs::pt(100), Abs::pt(100)});
            if (warm) {
                std::vector<PositionedItem>& list = frame_items_make_mut(parent);
                list.reserve(total);
                list.resize(total, PositionedItem{Point::zero(), text_item()});
                list.clear();
            }
            frame_push(parent, Point::zero(), text_item());
            const double ns = ns_of([&] {
                for (Frame& child : batch) frame_push_frame(parent, Point{Abs::pt(1), Abs::pt(2)}, std::move(child));
            });
            items = frame_items(parent).size();
            return ns / 1e6 * (10'000.0 / children);
        };
        figures.push_back({"10,000 three-item soft frames pushed", median(rounds, [&] { return pushes_ms(false); }), 2,
                           "ms"});
        if (items != total) {
            std::printf("the children were not inlined\n");
            return 2;
        }
        figures.push_back({"  the same into a reserved, written list", median(rounds, [&] { return pushes_ms(true); }),
                           -1, "ms"});
        std::size_t fresh = 0;
        for (std::size_t capacity = 1; capacity / 2 < total; capacity *= 2) fresh += capacity * sizeof(PositionedItem);
        static char floor_name[64];
        std::snprintf(floor_name, sizeof floor_name, "  floor: %.1f MB of fresh list buffers",
                      static_cast<double>(fresh) / 1e6);
        figures.push_back({floor_name, median(rounds, [&] {
                               return fresh_buffers_ns(total, sizeof(PositionedItem)) / 1e6 * (10'000.0 / children);
                           }),
                           -1, "ms"});
    }

    // A cached hash read: the slot is filled once, then only read.
    {
        Frame f = frame_new(Size{Abs::pt(10), Abs::pt(10)});
        for (int i = 0; i < 100; ++i) frame_push(f, Point{Abs::pt(i), Abs::zero()}, text_item());
        keep(frame_items_hash(*f.items));
        const long n = 20'000'000 / scale;
        figures.push_back({"cached item-list hash read", median(rounds, [&] {
                               return ns_of([&] {
                                          for (long i = 0; i < n; ++i) keep(frame_items_hash(*f.items));
                                      }) /
                                      static_cast<double>(n);
                           }),
                           20, "ns"});
    }

    const bool ok = print_figures(figures) && allocations == 0;
    std::printf("allocations in resolve_length: %zu\n", allocations);
    return smoke || ok ? 0 : 1;
}

} // namespace glyve::layout_values_bench
