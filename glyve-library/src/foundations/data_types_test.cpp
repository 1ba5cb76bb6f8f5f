/*
 * Pins down the value types for versions, bytes, decimals, durations and dates: how they compare,
 * print and store their parts, and which inputs they reject. Each test stands alone and builds its
 * values from literals, with tables where many inputs share one check. Two tests also count
 * allocations to show that empty values take no heap memory.
 */
#include <gtest/gtest.h>

#include "glyve-library/src/foundations/bytes.hpp"
#include "glyve-library/src/foundations/datetime.hpp"
#include "glyve-library/src/foundations/decimal.hpp"
#include "glyve-library/src/foundations/duration.hpp"
#include "glyve-library/src/foundations/version.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"

namespace glyve {
namespace {

TEST(Version, EmptyAllocatesNothingAndCopiesAreIndependent) {
    // Starts counting before the first value is made, so the construction and the copy are both
    // covered.
    testing::AllocationCount count;
    Version empty;
    Version copy = empty;
    EXPECT_EQ(count.since(), 0u);
    EXPECT_EQ(copy, Version({0, 0}));

    Version a{1, 2, 3};
    Version b = a;
    EXPECT_TRUE(a.shares_storage_with(b));
    // Writing to one copy must detach it from the shared storage; otherwise `a` would also read
    // 1.9.3.
    b.set(1, 9);
    EXPECT_EQ(version_display(a), "1.2.3");
    EXPECT_EQ(version_display(b), "1.9.3");
    EXPECT_EQ(a.minor(), 2u);
    // Reading past the last component gives 0, in line with missing components comparing as zeros.
    EXPECT_EQ(a.at(7), 0u);
}

TEST(Version, TrailingZerosCompareEqualButDisplay) {
    // Equality ignores trailing zeros but the display does not, so equal versions can print
    // differently.
    EXPECT_EQ(Version({0, 8}), Version({0, 8, 0}));
    EXPECT_LT(Version({0, 8}), Version({0, 8, 1}));
    EXPECT_GT(Version({1}), Version({0, 99, 99}));
    EXPECT_EQ(version_display(Version({1, 0})), "1.0");
    EXPECT_EQ(version_display(Version()), "");
}

TEST(Bytes, SharedBodyWithCachedHash) {
    std::vector<uint8_t> raw = {1, 2, 3};
    const Bytes a = Bytes::from_vector(raw);
    const Bytes b = Bytes::from_span(raw);
    const Bytes c = Bytes::from_str(Str("\x01\x02\x03"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_NE(a, Bytes::from_vector({1, 2, 4}));
    EXPECT_EQ(a.size(), 3u);

    // Fixes the hash input as the length followed by the raw bytes, so the value depends on
    // content and not on which factory made the object.
    Sip13Hasher128 h;
    h.write_len(3);
    h.write(raw.data(), raw.size());
    EXPECT_EQ(a.hash128(), h.finish128());
    EXPECT_EQ(a.hash128(), c.hash128());

    testing::AllocationCount count;
    const Bytes empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty, Bytes::from_vector({}));
    EXPECT_EQ(count.since(), 0u);
}

TEST(Decimal, PlainText) {
    struct Case {
        uint32_t lo, mid, hi;
        bool negative;
        uint32_t scale;
        std::string_view text;
    } cases[] = {
        {150, 0, 0, false, 2, "1.50"},
        {1, 0, 0, false, 3, "0.001"},
        {15, 0, 0, true, 1, "-1.5"},
        {0, 0, 0, false, 2, "0.00"},
        {0, 0, 0, true, 0, "0"},
        {0xffffffff, 0xffffffff, 0xffffffff, false, 0, "79228162514264337593543950335"},
        {0xffffffff, 0xffffffff, 0xffffffff, true, 28, "-7.9228162514264337593543950335"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decimal::from_parts(c.lo, c.mid, c.hi, c.negative, c.scale)->plain_text(), c.text);
    }
    // 28 is the largest scale accepted.
    EXPECT_FALSE(Decimal::from_parts(1, 0, 0, false, 29));
    EXPECT_EQ(Decimal::from_i64(-42).plain_text(), "-42");
}

TEST(Decimal, ComparisonIgnoresScale) {
    auto d = [](uint32_t lo, uint32_t mid, uint32_t hi, bool neg, uint32_t scale) {
        return *Decimal::from_parts(lo, mid, hi, neg, scale);
    };
    // Same digits at different scales, so comparing the stored integers alone would wrongly call
    // them equal.
    const Decimal max = d(0xffffffff, 0xffffffff, 0xffffffff, false, 0);
    const Decimal max_scaled = d(0xffffffff, 0xffffffff, 0xffffffff, false, 28); // 7.92...
    struct Case {
        Decimal a, b;
        std::strong_ordering expected;
    } cases[] = {
        {d(15, 0, 0, false, 1), d(150, 0, 0, false, 2), std::strong_ordering::equal},
        {max, max_scaled, std::strong_ordering::greater},
        {max_scaled, d(8, 0, 0, false, 0), std::strong_ordering::less},
        {max_scaled, d(7, 0, 0, false, 0), std::strong_ordering::greater},
        {d(15, 0, 0, true, 1), d(14, 0, 0, true, 1), std::strong_ordering::less},
        {d(0, 0, 0, true, 3), d(0, 0, 0, false, 0), std::strong_ordering::equal},
        {d(1, 0, 0, true, 28), d(0, 0, 0, false, 0), std::strong_ordering::less},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decimal_compare(c.a, c.b), c.expected) << c.a.plain_text() << " vs " << c.b.plain_text();
        // Comparing 0 with an ordering reverses it, so this checks that swapping the operands
        // flips the result.
        EXPECT_EQ(decimal_compare(c.b, c.a), 0 <=> c.expected);
    }
    // Equal in value, but 1.5 and 1.50 differ in digits and scale.
    EXPECT_FALSE(d(15, 0, 0, false, 1).same_stored_form(d(150, 0, 0, false, 2)));
}

TEST(Duration, PartsShareTheirSign) {
    struct Case {
        int64_t seconds, nanos;
        int64_t want_seconds;
        int32_t want_nanos;
    } cases[] = {
        {1, 500'000'000, 1, 500'000'000}, {1, -500'000'000, 0, 500'000'000}, {-1, 500'000'000, 0, -500'000'000},
        {0, -2'500'000'000, -2, -500'000'000}, {-3, -1'000'000'000, -4, 0},
    };
    for (const Case& c : cases) {
        const Duration d = *Duration::from_parts(c.seconds, c.nanos);
        EXPECT_EQ(d.seconds(), c.want_seconds) << c.seconds << " " << c.nanos;
        EXPECT_EQ(d.nanoseconds(), c.want_nanos) << c.seconds << " " << c.nanos;
    }
    // The extra full second would carry past the largest 64-bit value, so no duration results.
    EXPECT_FALSE(Duration::from_parts(INT64_MAX, 1'000'000'000));
    EXPECT_LT(*Duration::from_parts(-1, 0), *Duration::from_parts(0, -1));
}

TEST(Datetime, RangesAndKinds) {
    // 2024 is a leap year; 1900 divides by 100 but not by 400, and 2000 divides by 400.
    EXPECT_TRUE(Datetime::date(2024, 2, 29));
    EXPECT_FALSE(Datetime::date(2023, 2, 29));
    EXPECT_FALSE(Datetime::date(1900, 2, 29));
    EXPECT_TRUE(Datetime::date(2000, 2, 29));
    EXPECT_FALSE(Datetime::date(10000, 1, 1));
    EXPECT_TRUE(Datetime::date(-9999, 12, 31));
    EXPECT_FALSE(Datetime::time(24, 0, 0));
    // Second 60 is refused, so leap seconds cannot be expressed.
    EXPECT_FALSE(Datetime::time(23, 59, 60));
    const auto dt = Datetime::datetime(2024, 6, 1, 12, 30, 15, 5);
    ASSERT_TRUE(dt);
    EXPECT_EQ(dt->kind(), DatetimeKind::Datetime);
    EXPECT_EQ(dt->nanosecond(), 5u);
    EXPECT_NE(*dt, *Datetime::datetime(2024, 6, 1, 12, 30, 15, 6));
    // A value holding only a time reads as year 0.
    EXPECT_EQ(Datetime::time(1, 2, 3)->year(), 0);
}

} // namespace
} // namespace glyve
