/*
 * Drives the builder by hand with the event calls a reader would make, then checks the finished
 * value by its kind, its content or its printed form. The cases cover number limits, date-time
 * maps, repeated keys, nesting and shared values. A fresh builder is used for each document, so no
 * case depends on what another left behind.
 */
#include "glyve-library/src/loading/value_builder.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/repr.hpp"

namespace glyve {
namespace {

std::string repr(const Value& v) { return repr_value(v).to_string(); }

// A one-entry map under the date-time key holding `text`.
Value toml_datetime(std::string_view text) {
    // Goes through the public events, so the conversion under test is the one that runs when the
    // map closes.
    ValueBuilder b;
    b.begin_map();
    b.key(kTomlDatetimeKey);
    b.str(text);
    b.end_map();
    return b.finish();
}

TEST(ValueBuilder, IntegersOutsideTheSignedRangeBecomeFloats) {
    const struct {
        uint64_t u;
        const char* repr;
    } rows[] = {
        {9223372036854775807ULL, "9223372036854775807"},
        {9223372036854775808ULL, "9.223372036854776e18"},
        {18446744073709551615ULL, "1.8446744073709552e19"},
    };
    for (const auto& row : rows) {
        ValueBuilder b;
        b.u64(row.u);
        const Value v = b.finish();
        EXPECT_EQ(repr(v), row.repr) << row.u;
    }
    // The nearest double of 2^64 - 1 is 2^64 itself.
    ValueBuilder top;
    top.u64(18446744073709551615ULL);
    EXPECT_EQ(top.finish().as_float(), 18446744073709551616.0);
    ValueBuilder b;
    // This is -2^64, below the signed 64-bit minimum, so it must turn into a float.
    b.i128(-(static_cast<__int128>(1) << 64));
    EXPECT_EQ(b.finish().kind(), ValueKind::Float);
    ValueBuilder c;
    // The lowest signed 64-bit value, still an integer. It is written as a subtraction because
    // 9223372036854775808 does not fit a signed literal.
    c.i128(-9223372036854775807LL - 1);
    EXPECT_EQ(c.finish().kind(), ValueKind::Int);
}

TEST(ValueBuilder, DatetimeMaps) {
    const struct {
        const char* text;
        std::optional<Datetime> expected; // none: the dictionary stays
    } rows[] = {
        {"2024-02-29", Datetime::date(2024, 2, 29)},
        {"1979-05-27T07:32:00Z", Datetime::datetime(1979, 5, 27, 7, 32, 0)},
        {"1979-05-27T07:32:00", Datetime::datetime(1979, 5, 27, 7, 32, 0)},
        {"07:32:00", Datetime::time(7, 32, 0)},
        {"1979-05-27T07:32:00.999Z", std::nullopt},
        {"1979-05-27T07:32:00-07:00", std::nullopt},
        {"1979-05-27 07:32:00", std::nullopt},
        {"2023-02-29", std::nullopt},
        {"1979-05-27T24:00:00", std::nullopt},
        {"1979-13-01", std::nullopt},
        {"7:32:00", std::nullopt},
    };
    for (const auto& row : rows) {
        const Value v = toml_datetime(row.text);
        if (row.expected) {
            // The kind is asserted first, so a row that was not converted stops the test before
            // its date-time is read.
            ASSERT_EQ(v.kind(), ValueKind::Datetime) << row.text;
            EXPECT_EQ(v.datetime(), *row.expected) << row.text;
        } else {
            ASSERT_EQ(v.kind(), ValueKind::Dict) << row.text;
            EXPECT_EQ(v.dict().get(kTomlDatetimeKey)->str().view(), row.text);
        }
    }
    // A second key, or a value that is no string, keeps the dictionary.
    ValueBuilder b;
    b.begin_map();
    b.key(kTomlDatetimeKey);
    b.str("2024-02-29");
    b.key("x");
    b.i64(1);
    b.end_map();
    EXPECT_EQ(b.finish().kind(), ValueKind::Dict);
    ValueBuilder c;
    c.begin_map();
    c.key(kTomlDatetimeKey);
    c.i64(1);
    c.end_map();
    EXPECT_EQ(c.finish().kind(), ValueKind::Dict);
}

TEST(ValueBuilder, RepeatedKeysKeepTheirFirstPlace) {
    ValueBuilder b;
    b.begin_map();
    b.key("a");
    b.i64(1);
    b.key("b");
    b.i64(2);
    // The second "a" overwrites 1 with 3 but stays ahead of "b", which therefore keeps index 1.
    b.key("a");
    b.i64(3);
    b.end_map();
    const Value v = b.finish();
    EXPECT_EQ(repr(v), "(a: 3, b: 2)");
    EXPECT_EQ(dict_get_index(v.dict(), "b"), std::optional<std::size_t>(1));
    EXPECT_EQ(dict_get_index(v.dict(), "c"), std::nullopt);
}

TEST(ValueBuilder, NestingAndEmptyContainers) {
    ValueBuilder b;
    b.begin_seq();
    b.begin_map();
    b.end_map();
    b.begin_seq();
    b.end_seq();
    b.null();
    b.boolean(true);
    b.f64(1.5);
    b.bytes(Bytes::from_str(Str("x")));
    // The inner map and sequence are closed already, leaving just the outer sequence open.
    EXPECT_EQ(b.depth(), 1u);
    b.end_seq();
    EXPECT_EQ(repr(b.finish()), "((:), (), none, true, 1.5, bytes(1))");
    // Deep nesting lives on the heap.
    ValueBuilder deep;
    // Each begin adds a stack entry rather than a nested call, so 100000 levels do not use up the
    // call stack while building.
    for (int i = 0; i < 100000; ++i) deep.begin_seq();
    for (int i = 0; i < 100000; ++i) deep.end_seq();
    EXPECT_EQ(deep.finish().kind(), ValueKind::Array);
}

TEST(ValueBuilder, SharedEndsHandBackTheValue) {
    ValueBuilder b;
    b.begin_seq();
    b.begin_seq();
    b.i64(1);
    // Ending the inner sequence already adds it to the outer one; passing it to value afterwards
    // adds it again, hence two equal items.
    const Value inner = b.end_seq_shared();
    b.value(inner);
    b.end_seq();
    EXPECT_EQ(repr(b.finish()), "((1,), (1,))");
}

} // namespace
} // namespace glyve
