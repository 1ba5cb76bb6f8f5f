// Decimals: the arithmetic against the committed reference table, the
// parser, the float conversion, the texts, and the constructor.
#include "glyve-library/src/foundations/decimal.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/decimal_scope.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/number_display.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"

namespace glyve {
namespace {

using testing::args_of;
using testing::only_error;

// One reference case: the operation name, both operands as decimal text, and the expected plain
// text, which is "err" where the operation gives no result. For comparisons the expected text is
// "-1", "0" or "1".
struct OpRow {
    const char* op;
    const char* a;
    const char* b;
    const char* expected;
};
// The same .inc file feeds this array and kFloatRows. The macro defined around each include
// selects the rows, so it must be undefined again before the file is included a second time.
constexpr OpRow kOpRows[] = {
#define DECIMAL_OP_ROWS
#include "glyve-library/src/foundations/decimal_table.inc"
#undef DECIMAL_OP_ROWS
};

// The input is kept as a bit pattern, so the test converts exactly the intended double and does
// not depend on how a literal would be rounded.
struct FloatRow {
    uint64_t bits;
    const char* expected;
};
constexpr FloatRow kFloatRows[] = {
#define DECIMAL_FLOAT_ROWS
#include "glyve-library/src/foundations/decimal_table.inc"
#undef DECIMAL_FLOAT_ROWS
};

Decimal parse(std::string_view text) {
    std::optional<Decimal> d = decimal_parse(text);
    EXPECT_TRUE(d) << text;
    return d.value_or(Decimal());
}

// Folds success and failure into one string, which lets a table hold both outcomes in a single
// expected column.
std::string shown(const std::optional<Decimal>& d) { return d ? d->plain_text() : "err"; }

TEST(DecimalArithmetic, MatchesTheReferenceTable) {
    int failures = 0;
    for (const OpRow& row : kOpRows) {
        const Decimal a = parse(row.a);
        const Decimal b = parse(row.b);
        const std::string op = row.op;
        std::string got;
        // Any operation name not matched here falls through to the last branch, which turns the
        // ordering into "-1", "0" or "1".
        if (op == "add") got = shown(decimal_add(a, b));
        else if (op == "sub") got = shown(decimal_sub(a, b));
        else if (op == "mul") got = shown(decimal_mul(a, b));
        else if (op == "div") got = shown(decimal_div(a, b));
        else if (op == "rem") got = shown(decimal_rem(a, b));
        else got = std::to_string(static_cast<int>((decimal_compare(a, b) <=> 0) == 0 ? 0 : (decimal_compare(a, b) < 0 ? -1 : 1)));
        // The counter rises only on a mismatch, since the right side of the condition is skipped
        // otherwise. The first ten mismatches are printed in full; the final check still shows the
        // total.
        if (got != row.expected && ++failures <= 10) {
            ADD_FAILURE() << row.op << " " << row.a << " " << row.b << ": " << got << " != " << row.expected;
        }
    }
    EXPECT_EQ(failures, 0);
}

// Exact quotients drop their trailing zeros in steps of 16, 8, 4, 2 and 1
// digits, never below the natural scale.
TEST(DecimalArithmetic, ExactQuotientsKeepTheSmallestExactScale) {
    // 1.00 / 1 keeps both zeros, while 10 / 0.5 gives 20 with no fraction at all. 1 / 1024 needs
    // ten fractional digits and must lose just the zeros beyond them.
    const struct {
        const char* a;
        const char* b;
        const char* expected;
    } rows[] = {
        {"1", "1", "1"},           {"1.00", "1", "1.00"},        {"1", "8", "0.125"},
        {"10", "0.5", "20"},       {"0.1", "0.25", "0.4"},       {"-98765.4321", "12.5", "-7901.234568"},
        {"1", "1024", "0.0009765625"}, {"3", "0.0000000000000000000000000001", "30000000000000000000000000000"},
        {"0.0000000000000000000000000001", "1", "0.0000000000000000000000000001"},
        {"1", "0.0000000000000000000000000002", "5000000000000000000000000000"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(shown(decimal_div(parse(row.a), parse(row.b))), row.expected) << row.a << " / " << row.b;
    }
}

TEST(DecimalArithmetic, FloatConversionFollowsTheSteps) {
    for (const FloatRow& row : kFloatRows) {
        EXPECT_EQ(shown(decimal_from_f64(std::bit_cast<double>(row.bits))), row.expected) << std::hex << row.bits;
    }
    // NaN has no decimal value, so the conversion must give an empty result.
    EXPECT_EQ(shown(decimal_from_f64(std::numeric_limits<double>::quiet_NaN())), "err");
}

TEST(DecimalArithmetic, WholeNumbersRoundingAndPowers) {
    EXPECT_EQ(decimal_trunc(parse("-1.75")).plain_text(), "-1");
    // Floor goes toward negative infinity, so -1.25 becomes -2, whereas truncation above only
    // drops the fraction and moves -1.75 toward zero.
    EXPECT_EQ(decimal_floor(parse("-1.25")).plain_text(), "-2");
    EXPECT_EQ(decimal_ceil(parse("1.25")).plain_text(), "2");
    // Rounding -0.5 up leaves a zero, which must be written without a minus sign.
    EXPECT_EQ(decimal_ceil(parse("-0.5")).plain_text(), "0");
    // Ties go away from zero: 2.345 gives 2.35 and -2.5 gives -3, where rounding ties to even
    // would give 2.34 and -2.
    EXPECT_EQ(decimal_round(parse("2.345"), 2).plain_text(), "2.35");
    EXPECT_EQ(decimal_round(parse("-2.5"), 0).plain_text(), "-3");
    // Asking for more digits than the value has does not pad it with zeros.
    EXPECT_EQ(decimal_round(parse("1.5"), 3).plain_text(), "1.5");
    EXPECT_EQ(decimal_fract(parse("-1.25")).plain_text(), "-0.25");
    EXPECT_EQ(decimal_abs(parse("-3")).plain_text(), "3");
    // Rescaling keeps the mantissa: the value changes.
    EXPECT_EQ(shown(decimal_rescale_up(parse("15"), 1)), "1.5");
    // 1.5 already has one fractional digit, so a target scale of 0 would be a step down and is
    // refused.
    EXPECT_EQ(shown(decimal_rescale_up(parse("1.5"), 0)), "err");
    // 10^28 is the largest power of ten that fits; 10^29 is above the maximum of about 7.9 *
    // 10^28. The power function below meets the same limit.
    EXPECT_EQ(shown(decimal_pow10(28)), "10000000000000000000000000000");
    EXPECT_EQ(shown(decimal_pow10(29)), "err");
    EXPECT_EQ(shown(decimal_pow(parse("1.5"), 2)), "2.25");
    EXPECT_EQ(shown(decimal_pow(parse("2"), -2)), "0.25");
    EXPECT_EQ(shown(decimal_pow(parse("10"), 29)), "err");
    EXPECT_EQ(shown(decimal_pow(parse("7"), 0)), "1");
    // The lowest int64_t converts although its magnitude is one more than the largest positive
    // int64_t; the same magnitude without the sign does not fit.
    EXPECT_EQ(decimal_to_i64(parse("-9223372036854775808")), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(decimal_to_i64(parse("9223372036854775808")), std::nullopt);
    // The value must be whole, but its scale does not matter: 2.50 is refused and 2.00 gives 2.
    EXPECT_EQ(decimal_to_i64(parse("2.50")), std::nullopt);
    EXPECT_EQ(decimal_to_i64(parse("2.00")), 2);
    EXPECT_EQ(decimal_to_f64(parse("0.1")), 0.1);
    // Comparison goes by value, so neither trailing zeros nor the sign of a zero makes a
    // difference.
    EXPECT_EQ(decimal_compare(parse("1.5"), parse("1.50")), std::strong_ordering::equal);
    EXPECT_EQ(decimal_compare(parse("-0"), parse("0.00")), std::strong_ordering::equal);
}

TEST(DecimalParse, PlainNotationOnly) {
    struct Row {
        const char* text;
        const char* expected; // plain text, or "err"
    };
    // An underscore is accepted once a digit has come before it, even next to the point, so "1_.5"
    // and "1._5" pass while "_1" and "._5" fail. The long rows check both limits: the smallest
    // step and the largest whole number pass, and one place or one unit further fails.
    const Row rows[] = {
        {"1.50", "1.50"},       {"-1.5", "-1.5"},   {"+2", "2"},         {"1_000", "1000"},
        {"1.", "1"},            {".5", "0.5"},      {"1_.5", "1.5"},     {"1._5", "1.5"},
        {"3.141592653", "3.141592653"},
        {"1e5", "err"},         {"1.5.2", "err"},   {"1 5", "err"},      {"", "err"},
        {"-", "err"},           {"_1", "err"},      {"-_1", "err"},      {"._5", "err"},
        {".", "err"},           {"+-1", "err"},     {"1-", "err"},
        {"0.0000000000000000000000000001", "0.0000000000000000000000000001"},
        {"0.00000000000000000000000000001", "err"},
        {"79228162514264337593543950335", "79228162514264337593543950335"},
        {"79228162514264337593543950336", "err"},
        {"-9223372036854775808", "-9223372036854775808"},
    };
    for (const Row& row : rows) EXPECT_EQ(shown(decimal_parse(row.text)), row.expected) << row.text;
}

TEST(DecimalText, DisplayAndRepr) {
    EXPECT_EQ(decimal_display(parse("1.50")), "1.50");
    // Display text uses the typographic minus U+2212, while the representation below keeps the
    // ASCII hyphen inside its quotes. Both keep trailing zeros.
    EXPECT_EQ(decimal_display(parse("-1.5")), "\u22121.5");
    EXPECT_EQ(decimal_display(parse("-0.0")), "0.0");
    EXPECT_EQ(repr_value(Value(parse("-1.5"))).view(), "decimal(\"-1.5\")");
    EXPECT_EQ(repr_value(Value(parse("1.50"))).view(), "decimal(\"1.50\")");
}

// Calls the constructor through an engine with one positional argument, so argument checks and
// casts run along with the conversion. Each call has its own engine.
SourceResult<Value> construct(Value v, Span span = Span::detached()) {
    testing::TestEngine t;
    return t.call(Func::native(decimal_constructor()), args_of({arg_positional(std::move(v), span)}));
}

TEST(DecimalConstruct, ByKind) {
    struct Row {
        Value given;
        std::string expected; // plain text, or the error
    };
    // Strings may use U+2212 as the minus sign, and an error repeats the string as it was given.
    // The double nearest to 1e28 lies slightly below it, so its exact digits appear; 8e28 is above
    // the decimal maximum and fails.
    const Row rows[] = {
        {Value(Str("\u22121.25")), "-1.25"},
        {Value(Str("1.50")), "1.50"},
        {Value(Symbol::single("7")), "7"},
        {Value::boolean(true), "1"},
        {Value::boolean(false), "0"},
        {Value::integer(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {Value::float64(0.5), "0.5"},
        {Value::float64(1e28), "9999999999999999583119736832"},
        {Value(Str("1e5")), "invalid decimal: 1e5"},
        {Value(Str("\u22121e5")), "invalid decimal: \u22121e5"},
        {Value::float64(8e28), "float is not a valid decimal: 8e28"},
        {Value::float64(std::numeric_limits<double>::quiet_NaN()), "float is not a valid decimal: float.nan"},
        {Value::auto_(), "expected decimal, integer, boolean, float, or string, found auto"},
    };
    for (const Row& row : rows) {
        SourceResult<Value> r = construct(row.given);
        EXPECT_EQ(r ? r->decimal().plain_text() : only_error(r), row.expected);
    }
    testing::TestEngine t;
    // A second positional argument is left over once the value has been taken and must be
    // reported, not ignored.
    SourceResult<Value> two = t.call(Func::native(decimal_constructor()),
                                     args_of({arg_positional(Value::integer(1)), arg_positional(Value::integer(2))}));
    EXPECT_EQ(only_error(two), "unexpected argument");
    SourceResult<Value> none = t.call(Func::native(decimal_constructor()), args_of({}));
    EXPECT_EQ(only_error(none), "missing argument: value");
}

// ---------------------------------------------------------------------------
// Number display

TEST(NumberDisplay, IntegersInBases) {
    EXPECT_EQ(format_int_with_base(0, 2).view(), "0");
    EXPECT_EQ(format_int_with_base(255, 16).view(), "ff");
    EXPECT_EQ(format_int_with_base(-255, 16).view(), "\u2212ff");
    EXPECT_EQ(format_int_with_base(35, 36).view(), "z");
    // The magnitude 2^63 does not fit in int64_t, so plain negation would overflow. The text is
    // the minus sign, which takes three bytes in UTF-8, and 64 binary digits: 67 bytes.
    const Str min = format_int_with_base(std::numeric_limits<int64_t>::min(), 2);
    EXPECT_EQ(min.size(), 67u);
    EXPECT_EQ(min.view(), "\u22121" + std::string(63, '0'));
    // Digits and letters together give 36 symbols, so base 37 must raise a fault. The ADD_FAILURE
    // line is reached only if nothing is thrown.
    try {
        (void)format_int_with_base(1, 37);
        ADD_FAILURE() << "no fault";
    } catch (const EngineFault& fault) {
        EXPECT_EQ(fault.text(), "from_digit: radix is too high (maximum 36)");
    }
}

TEST(NumberDisplay, FloatsArePlainAndShortest) {
    struct Row {
        double x;
        std::string expected;
    };
    // No row may use an exponent: 1e21 is written with all its zeros, and the smallest subnormal
    // with 323 zeros before its 5. Negative zero loses its sign, and 0.1 + 0.2 needs 17
    // significant digits to be told from 0.3.
    const Row rows[] = {
        {-0.0, "0"},
        {-1.5, "\u22121.5"},
        {100.0, "100"},
        {1e-7, "0.0000001"},
        {1e21, "1" + std::string(21, '0')},
        {0.1 + 0.2, "0.30000000000000004"},
        {5e-324, "0." + std::string(323, '0') + "5"},
        {std::numeric_limits<double>::infinity(), "\u221e"},
        {-std::numeric_limits<double>::infinity(), "\u2212\u221e"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    };
    for (const Row& row : rows) EXPECT_EQ(format_float(row.x).view(), row.expected);
}

TEST(NumberDisplay, BytesAsText) {
    // The byte 0xFF never occurs in valid UTF-8, so the conversion must give nothing; the two
    // bytes below form one valid character.
    const uint8_t bad[] = {0xFF};
    EXPECT_FALSE(str_from_bytes_utf8(Bytes::from_span(bad)));
    const uint8_t e_acute[] = {0xC3, 0xA9};
    EXPECT_EQ(str_from_bytes_utf8(Bytes::from_span(e_acute))->view(), "é");
}

} // namespace
} // namespace glyve
