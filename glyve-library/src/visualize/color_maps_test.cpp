/*
 * Checks the shared colour map module: its names and their order, the exactness of its colours,
 * and that threads racing to build it all get the same object.
 */
#include "glyve-library/src/visualize/color_maps.hpp"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/color_scope.hpp"
#include "glyve-library/src/foundations/module.hpp"
#include "glyve-library/src/visualize/color_ctor.hpp"

// A namespace of its own: batched compiles share one translation unit.
namespace glyve::color_maps_test {

// The comparison in the first test is ordered, so adding, dropping or moving a map means editing
// this list as well.
constexpr std::array<std::string_view, 15> kOrder = {"turbo",   "cividis", "rainbow",  "spectral", "viridis",
                                                     "inferno", "magma",   "plasma",   "rocket",   "mako",
                                                     "coolwarm", "vlag",   "icefire",  "flare",    "crest"};

TEST(ColorMaps, FifteenNamesInOrder) {
    const Scope& scope = color_maps_module().body().scope;
    std::vector<std::string_view> names;
    for (const auto& entry : scope) names.push_back(entry.key.view());
    EXPECT_EQ(names, std::vector<std::string_view>(kOrder.begin(), kOrder.end()));
}

TEST(ColorMaps, EveryEntryIsAnOpaqueEightBitSrgbColour) {
    for (const auto& entry : color_maps_module().body().scope) {
        SCOPED_TRACE(entry.key.to_string());
        const Array& colors = entry.value.value.array();
        for (std::size_t i = 0; i < colors.size(); ++i) {
            const Color& c = colors[i].color();
            ASSERT_EQ(c.space(), ProcessSpace::Rgb);
            const ProcessColor p = c.process();
            EXPECT_EQ(p.c[3], 1.0f);
            for (int k = 0; k < 3; ++k) {
                const float scaled = p.c[k] * 255.0f;
                // Adding 0.5 and truncating rounds to the nearest byte. A channel of 0.5 would
                // scale to 127.5, round to 128 and fail, since 128 / 255 is not 0.5.
                const float byte = static_cast<float>(static_cast<int>(scaled + 0.5f));
                EXPECT_EQ(p.c[k], byte / 255.0f) << "entry " << i;
            }
            // Back through the hex form, unchanged.
            Result<ProcessColor, std::string_view> back = parse_hex_color(color_to_hex(c).view());
            // Asserted rather than expected, because the next line dereferences the result.
            ASSERT_TRUE(back);
            EXPECT_EQ(back->c, p.c) << "entry " << i;
        }
    }
}

TEST(ColorMaps, ConcurrentFirstUseSharesOneModule) {
    std::array<const Module*, 8> seen{};
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it. Threads write to separate slots,
    // so no lock is needed, and the joins come before the first read.
    for (std::size_t t = 0; t < seen.size(); ++t) threads.emplace_back([&seen, t] { seen[t] = &color_maps_module(); });
    for (std::thread& t : threads) t.join();
    for (const Module* m : seen) EXPECT_EQ(m, seen[0]);
    // The arrays are shared, not rebuilt, by every read.
    const Value& a = seen[0]->body().scope.get("turbo")->value;
    const Value& b = color_maps_module().body().scope.get("turbo")->value;
    // Compares element addresses, since equal contents would not show that the storage is shared.
    EXPECT_EQ(&a.array()[0], &b.array()[0]);
}

} // namespace glyve::color_maps_test
