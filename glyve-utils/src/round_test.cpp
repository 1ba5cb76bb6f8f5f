/*
 * Checks decimal rounding, the NaN-free Scalar and the parsed compiler version. The rounding table
 * mixes ordinary ties with the limits at which a value comes back unchanged or as zero. The other
 * two tests cover Scalar's comparing and hashing, and that the version is a single shared object.
 */
#include "glyve-utils/src/round.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/scalar.hpp"
#include "glyve-utils/src/version.hpp"

namespace glyve {
namespace {

TEST(RoundWithPrecision, Table) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        int16_t digits;
        double expected;
    } cases[] = {
        {2.675, 2, 2.68},     {1234.5, -2, 1200.0}, {0.5, 0, 1.0},          {-0.5, 0, -1.0},
        {1e300, 3, 1e300},    {5.0, -400, 0.0},     {1.23456, 15, 1.23456}, {9007199254740993.0, 2, 9007199254740993.0},
        {-1250.0, -2, -1300}, {inf, 2, inf},        {0.125, 2, 0.13},       {1.5, -309, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(round_with_precision(c.value, c.digits), c.expected) << c.value << " " << c.digits;
    }
    // Equality treats -0.0 and 0.0 as the same and NaN as unequal to itself, so these two cases
    // cannot go in the table.
    EXPECT_TRUE(std::signbit(round_with_precision(-5.0, -400)));
    EXPECT_TRUE(std::isnan(round_with_precision(std::nan(""), 2)));
}

TEST(Scalar, NanBecomesZeroAndComparesAsNumbers) {
    const Scalar nan(std::nan(""));
    EXPECT_EQ(nan.get(), 0.0);
    EXPECT_EQ((Scalar(0.0) / Scalar(0.0)).get(), 0.0);
    EXPECT_LT(Scalar(1.0), Scalar(2.0));
    EXPECT_EQ(Scalar::max(Scalar(1.0), Scalar(3.0)).get(), 3.0);
    EXPECT_EQ(Scalar(-0.0), Scalar(0.0));

    // Equal scalars must hash equally, although the two zeros differ in their bits.
    Sip13Hasher128 a;
    Scalar(-0.0).hash(a);
    Sip13Hasher128 b;
    Scalar(0.0).hash(b);
    EXPECT_EQ(a.finish128(), b.finish128());
}

TEST(CompilerVersion, ParsedOnce) {
    const CompilerVersion& v = compiler_version();
    EXPECT_EQ(v.text, "0.15.1");
    EXPECT_EQ(v.major, 0u);
    EXPECT_EQ(v.minor, 15u);
    EXPECT_EQ(v.patch, 1u);
    EXPECT_EQ(&compiler_version(), &v);
}

} // namespace
} // namespace glyve
