/*
 * Runs a table of texts through `parse_f64`, covering plain numbers, both ends of the range and
 * malformed input.
 */
#include "glyve-utils/src/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace glyve {
namespace {

TEST(NumberText, ParseF64) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string_view text;
        std::optional<double> expected;
    } cases[] = {
        {"1.5", 1.5},       {"+2", 2.0},        {"-0.25", -0.25}, {"1e5", 1e5},       {"12.", 12.0},
        {"1e999", inf},     {"-1e999", -inf},   {"1e-999", 0.0},  {"-0.0001e-999", -0.0},
        {"123456789012345678901234567890e300", inf},
        {"", std::nullopt}, {"+", std::nullopt}, {"+-1", std::nullopt}, {"--1", std::nullopt},
        {"1.5x", std::nullopt}, {" 1", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<double> got = parse_f64(c.text);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
        // Both sides are empty here, and there is no value to dereference.
        if (!got) continue;
        EXPECT_EQ(*got, *c.expected) << c.text;
        // -0.0 == 0.0 holds, so the sign of an underflowed negative needs its own check.
        EXPECT_EQ(std::signbit(*got), std::signbit(*c.expected)) << c.text;
    }
}

} // namespace
} // namespace glyve
