// Integer and float methods and `calc.abs`: the constructors' conversions,
// the text parsers, bit operations and byte conversions (against a table
// made with Python's struct module), and the absolute value.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "glyve-library/src/foundations/numbers.hpp"
#include "glyve-library/src/foundations/ops.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/ty.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::numbers_test {
namespace {

using test::dec;
using test::f;
using test::i;
using test::s;
using testing::TestEngine;

// Covers the whole argument list, while at() yields one-unit spans in the same file. Comparisons
// never depend on these positions, because show reads only the messages and hints of an error.
const Span kList = span_from_range(*FileId::from_raw(2), 100, 200);
Span at(uint32_t start) { return span_from_range(*FileId::from_raw(2), start, start + 1); }
Arg pos(Value v) { return arg_positional(std::move(v), at(1)); }
Arg named(std::string_view name, Value v) { return arg_named(name, std::move(v), at(50)); }

Value bytes(std::initializer_list<uint8_t> b) { return Value(Bytes::from_vector(std::vector<uint8_t>(b))); }

// Looks a method up in the type's scope, the table a script call would use, so the binding is
// tested along with the body. The name has to be bound there, since the lookup result is
// dereferenced without a check.
const Func& method(ValueKind kind, std::string_view name) {
    return type_scope(value_kind_type(kind)).get(name)->value.func();
}

// A new engine serves each call, so no case can see state left behind by an earlier one.
SourceResult<Value> run(const Func& func, std::initializer_list<Arg> items) {
    TestEngine t;
    return t.call(func, testing::args_of(items, kList));
}

// Folds both outcomes into one string, so a table row can expect a value or a failure alike. An
// error becomes "!" plus the first diagnostic's message, then each hint after " | "; a value
// becomes its repr. Further diagnostics are not shown, so a test that needs them must read the
// error itself.
std::string show(const SourceResult<Value>& r) {
    if (!r) {
        std::string out = "!" + r.error()[0].message.to_string();
        for (const Hint& hint : r.error()[0].hints) out += " | " + hint.text.to_string();
        return out;
    }
    return repr_value(*r).to_string();
}

// Constructors are wrapped as native functions and called through the engine, so argument errors
// such as a missing value are covered too.
std::string int_of(std::initializer_list<Arg> items) {
    return show(run(Func::native(int_constructor()), items));
}
std::string float_of(std::initializer_list<Arg> items) {
    return show(run(Func::native(float_constructor()), items));
}
// Methods are called unbound: the receiver is simply the first positional argument, so {−7} on
// "signum" means the signum of −7.
std::string on_int(std::string_view name, std::initializer_list<Arg> items) {
    return show(run(method(ValueKind::Int, name), items));
}
std::string on_float(std::string_view name, std::initializer_list<Arg> items) {
    return show(run(method(ValueKind::Float, name), items));
}

// Takes a 128-bit mantissa so that a case can hold 2^63 = 9223372036854775808, one more than the
// largest int64_t.
Value big_decimal(bool negative, unsigned __int128 m) { return Value(*Decimal::from_mantissa(m, negative, 0)); }

// Pins the edges of each conversion. Floats and decimals are cut toward zero, so 2.9 gives 2 and
// −2.9 gives −2, and NaN gives 0. The float −2^63 is refused although it would fit, while the
// decimal −2^63 is accepted. A base is allowed only with a string, and is checked to lie in 2 to
// 36.
TEST(IntConstruct, Cases) {
    // Shared by several rows; the " | " parts are the two hints, joined the way show joins them.
    const std::string too_large = "!integer value is too large | value does not fit into a signed 64-bit integer | "
                                  "try using a floating point number";
    // Text is judged from left to right, which decides the error. In 92233720368547758079x the
    // twentieth digit overflows before the x is reached, while in 9223372036854775807x the
    // nineteen digits still fit and the x is what fails. A lone minus counts as empty, but a lone
    // plus is an invalid digit, and "-+5" is −5 while "+-5" is refused.
    const struct {
        std::string got;
        std::string want;
    } cases[] = {
        {int_of({pos(f(2.9))}), "2"},
        {int_of({pos(f(-2.9))}), "-2"},
        {int_of({pos(f(NAN))}), "0"},
        {int_of({pos(f(INFINITY))}), "!number too large"},
        {int_of({pos(f(-INFINITY))}), "!number too large"},
        {int_of({pos(f(-9223372036854775808.0))}), "!number too large"},
        {int_of({pos(big_decimal(true, static_cast<unsigned __int128>(1) << 63))}), "-9223372036854775808"},
        {int_of({pos(big_decimal(false, static_cast<unsigned __int128>(1) << 63))}), "!number too large"},
        {int_of({pos(dec(-29, 1))}), "-2"},
        {int_of({pos(Value::boolean(true))}), "1"},
        {int_of({pos(s("27"))}), "27"},
        {int_of({pos(s("beef")), named("base", i(16))}), "48879"},
        {int_of({pos(s("BEEF")), named("base", i(16))}), "48879"},
        {int_of({pos(s("z")), named("base", i(16))}), "!string contains invalid digits for a base 16 integer"},
        {int_of({pos(s("z")), named("base", i(36))}), "35"},
        {int_of({pos(s("1.5"))}), "!string contains invalid digits"},
        {int_of({pos(s(" 5"))}), "!string contains invalid digits"},
        {int_of({pos(s(""))}), "!string must not be empty"},
        {int_of({pos(s("-"))}), "!string must not be empty"},
        {int_of({pos(s("\u2212"))}), "!string must not be empty"},
        {int_of({pos(s("+"))}), "!string contains invalid digits"},
        {int_of({pos(s("-+"))}), "!string contains invalid digits"},
        {int_of({pos(s("\u22125"))}), "-5"},
        {int_of({pos(s("-+5"))}), "-5"},
        {int_of({pos(s("+5"))}), "5"},
        {int_of({pos(s("+-5"))}), "!string contains invalid digits"},
        {int_of({pos(s("9223372036854775807"))}), "9223372036854775807"},
        {int_of({pos(s("9223372036854775808"))}), too_large},
        {int_of({pos(s("-9223372036854775808"))}), "-9223372036854775808"},
        {int_of({pos(s("-9223372036854775809"))}),
         "!integer value is too small | value does not fit into a signed 64-bit integer | try using a floating "
         "point number"},
        {int_of({pos(s("-99999999999999999999"))}), too_large},
        {int_of({pos(s("92233720368547758070"))}), too_large},
        {int_of({pos(s("9223372036854775807x"))}), "!string contains invalid digits"},
        {int_of({pos(s("92233720368547758079x"))}), too_large},
        {int_of({pos(s("922337203685477580x"))}), "!string contains invalid digits"},
        {int_of({pos(i(5)), named("base", i(10))}), "!base is only supported for strings"},
        {int_of({pos(s("5")), named("base", i(1))}), "!base must be between 2 and 36"},
        {int_of({pos(s("5")), named("base", i(37))}), "!base must be between 2 and 36"},
        {int_of({pos(test::pt(1))}), "!expected integer, boolean, float, decimal, or string, found length"},
        {int_of({}), "!missing argument: value"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row. All
    // calls have already happened by then, while the array was being built.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Covers bit operations on two's complement values and the byte conversions' argument checks. The
// byte contents have their own tests below, as the repr shown here gives only a length, for
// example bytes(8).
TEST(IntMethods, Cases) {
    // An arithmetic right shift fills with the sign, so −1 shifted by 100 stays −1 and 5 becomes
    // 0. A logical shift fills with zeros: −8 by 1 gives 9223372036854775804, and −1 by 64 gives
    // 0. Shifting 1 left by 63 reaches the sign bit and yields the smallest integer, whereas 64 is
    // an error. In from-bytes, 0x80 followed by seven zeros is 128 in the default little order,
    // but the smallest integer in big order.
    const struct {
        std::string got;
        std::string want;
    } cases[] = {
        {on_int("signum", {pos(i(-7))}), "-1"},
        {on_int("signum", {pos(i(0))}), "0"},
        {on_int("bit-not", {pos(i(5))}), "-6"},
        {on_int("bit-and", {pos(i(12)), pos(i(10))}), "8"},
        {on_int("bit-or", {pos(i(12)), pos(i(10))}), "14"},
        {on_int("bit-xor", {pos(i(-1)), pos(i(10))}), "-11"},
        {on_int("bit-and", {pos(i(1))}), "!missing argument: rhs"},
        {on_int("bit-rshift", {pos(i(-8)), pos(i(1))}), "-4"},
        {on_int("bit-rshift", {pos(i(-8)), pos(i(1)), named("logical", Value::boolean(true))}),
         "9223372036854775804"},
        {on_int("bit-rshift", {pos(i(-1)), pos(i(100))}), "-1"},
        {on_int("bit-rshift", {pos(i(5)), pos(i(100))}), "0"},
        {on_int("bit-rshift", {pos(i(-1)), pos(i(64)), named("logical", Value::boolean(true))}), "0"},
        {on_int("bit-lshift", {pos(i(1)), pos(i(63))}), "-9223372036854775808"},
        {on_int("bit-lshift", {pos(i(1)), pos(i(64))}), "!the result is too large"},
        {on_int("bit-lshift", {pos(i(1)), pos(i(-1))}), "!number must be at least zero"},
        {on_int("bit-lshift", {pos(i(1)), pos(i(int64_t{1} << 32))}), "!number too large"},
        {on_int("from-bytes", {pos(bytes({255}))}), "-1"},
        {on_int("from-bytes", {pos(bytes({255})), named("signed", Value::boolean(false))}), "255"},
        {on_int("from-bytes", {pos(bytes({0x80, 0, 0, 0, 0, 0, 0, 0}))}), "128"},
        {on_int("from-bytes", {pos(bytes({0x80, 0, 0, 0, 0, 0, 0, 0})), named("endian", s("big"))}),
         "-9223372036854775808"},
        {on_int("from-bytes", {pos(bytes({}))}), "0"},
        {on_int("from-bytes", {pos(bytes({1, 2, 3, 4, 5, 6, 7, 8, 9}))}),
         "!too many bytes to convert to a 64 bit number"},
        {on_int("to-bytes", {pos(i(10000)), named("endian", s("big"))}), "bytes(8)"},
        {on_int("to-bytes", {pos(i(1)), named("endian", s("Big"))}),
         "!expected \"big\" or \"little\""},
        {on_int("to-bytes", {pos(i(1)), named("size", i(-1))}), "!number must be at least zero"},
        {on_int("to-bytes", {pos(i(1)), named("size", i(int64_t{1} << 40))}),
         "!bytes would exceed the size limit of 256 MiB"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Needed because the repr of bytes hides their contents. A failed call is passed through show, so
// its message turns up in the comparison instead of crashing the test.
std::string hex_of(const SourceResult<Value>& r) {
    if (!r) return show(r);
    if (!r->is(ValueKind::Bytes)) return "<not bytes>";
    std::string out;
    static const char* digits = "0123456789abcdef";
    for (uint8_t b : r->bytes().data()) {
        // High half first, so byte 0x27 becomes "27" and the string reads in memory order.
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    // Empty bytes become "-", the same mark bytes_of_hex accepts, because an empty field would
    // vanish when a table line is split at white space.
    return out.empty() ? "-" : out;
}

TEST(IntMethods, ToBytesCases) {
    const Func& to = method(ValueKind::Int, "to-bytes");
    // 10000 is 0x2710, so the big order ends in 2710 and the little order starts with 1027.
    EXPECT_EQ(hex_of(run(to, {pos(i(10000)), named("endian", s("big"))})), "0000000000002710");
    EXPECT_EQ(hex_of(run(to, {pos(i(10000)), named("size", i(4))})), "10270000");
    // Bytes beyond the eighth are zero even for a negative number; the sign is not extended into
    // them.
    EXPECT_EQ(hex_of(run(to, {pos(i(-1)), named("size", i(10))})), "ffffffffffffffff0000");
    EXPECT_EQ(hex_of(run(to, {pos(i(-1)), named("size", i(2))})), "ffff");
    // Shrinking keeps the low-order bytes in either order: 256 is 0x0100, and its lowest byte is
    // 00.
    EXPECT_EQ(hex_of(run(to, {pos(i(256)), named("endian", s("big")), named("size", i(1))})), "00");
    EXPECT_EQ(hex_of(run(to, {pos(i(5)), named("size", i(0))})), "-");
}

// Reads the rows whose first character is `kind` and splits the rest into fields at white space. A
// file that cannot be opened gives no rows at all, which is why callers check the row count first.
std::vector<std::vector<std::string>> table_rows(char kind) {
    std::ifstream in(std::string(GLYVE_FOUNDATIONS_TESTDATA) + "/number_table.txt");
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] != kind) continue;
        // Skips the kind letter and the separator after it; a matching line must therefore hold at
        // least two characters, or substr throws.
        std::istringstream words(line.substr(2));
        std::vector<std::string> row;
        std::string w;
        while (words >> w) row.push_back(w);
        rows.push_back(std::move(row));
    }
    return rows;
}

Value bytes_of_hex(const std::string& hex) {
    std::vector<uint8_t> out;
    if (hex != "-") {
        // Two hex digits make one byte, so "1027" becomes 0x10, 0x27.
        for (std::size_t k = 0; k + 1 < hex.size(); k += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(k, 2), nullptr, 16)));
    }
    return Value(Bytes::from_vector(std::move(out)));
}

// Compares both directions with the table. An 'i' row holds the number, the size, then the little
// and big order bytes; a 'b' row holds the bytes, the signed flag, then the numbers read in little
// and big order.
TEST(IntMethods, BytesAgreeWithTheTable) {
    const Func& to = method(ValueKind::Int, "to-bytes");
    const Func& from = method(ValueKind::Int, "from-bytes");
    const auto to_rows = table_rows('i');
    // Without this check a missing or emptied table would leave the loops with nothing to do, and
    // the test would pass.
    ASSERT_GT(to_rows.size(), 100u);
    for (const auto& r : to_rows) {
        const Value x = i(std::stoll(r[0]));
        const Value size = i(std::stoll(r[1]));
        EXPECT_EQ(hex_of(run(to, {pos(x), named("size", size)})), r[2]) << r[0] << " " << r[1];
        EXPECT_EQ(hex_of(run(to, {pos(x), named("size", size), named("endian", s("big"))})), r[3]) << r[0];
    }
    const auto from_rows = table_rows('b');
    ASSERT_GT(from_rows.size(), 100u);
    for (const auto& r : from_rows) {
        const Value sig = Value::boolean(r[1] == "1");
        EXPECT_EQ(show(run(from, {pos(bytes_of_hex(r[0])), named("signed", sig)})), r[2]) << r[0];
        EXPECT_EQ(show(run(from, {pos(bytes_of_hex(r[0])), named("signed", sig), named("endian", s("big"))})), r[3])
            << r[0];
    }
}

// Covers each accepted source type and the text grammar. 2^53 + 1 has no exact double and rounds
// to the even neighbour 9007199254740992. White space, underscores, hex and a second sign are
// refused, and the message repeats the text as it was given, including U+2212. Text out of range
// is no error: 1e400 gives infinity.
TEST(FloatConstruct, Cases) {
    const struct {
        std::string got;
        std::string want;
    } cases[] = {
        {float_of({pos(Value::boolean(false))}), "0.0"},
        {float_of({pos(Value::boolean(true))}), "1.0"},
        {float_of({pos(i(4))}), "4.0"},
        {float_of({pos(test::ratio(0.4))}), "0.4"},
        {float_of({pos(i((int64_t{1} << 53) + 1))}), "9007199254740992.0"},
        {float_of({pos(s("2.7"))}), "2.7"},
        {float_of({pos(s("1e5"))}), "100000.0"},
        {float_of({pos(s("inf"))}), "float.inf"},
        {float_of({pos(s("INF"))}), "float.inf"},
        {float_of({pos(s("Infinity"))}), "float.inf"},
        {float_of({pos(s("nan"))}), "float.nan"},
        {float_of({pos(s("\u22121.5"))}), "-1.5"},
        {float_of({pos(s("1e\u22123"))}), "0.001"},
        {float_of({pos(s(" 1"))}), "!invalid float:  1"},
        {float_of({pos(s("1x"))}), "!invalid float: 1x"},
        {float_of({pos(s(""))}), "!invalid float: "},
        {float_of({pos(s("\u2212x"))}), "!invalid float: \u2212x"},
        {float_of({pos(s("+-1.5"))}), "!invalid float: +-1.5"},
        {float_of({pos(s("nan(1)"))}), "!invalid float: nan(1)"},
        {float_of({pos(s("1_0"))}), "!invalid float: 1_0"},
        {float_of({pos(s("0x10"))}), "!invalid float: 0x10"},
        {float_of({pos(s("1e400"))}), "float.inf"},
        {float_of({pos(dec(1, 1))}), "0.1"},
        {float_of({pos(dec(-3, 0))}), "-3.0"},
        {float_of({pos(test::pt(2))}),
         "!expected float, boolean, integer, decimal, ratio, or string, found length"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Tests the parser directly, without the constructor. A 't' row holds the text and the expected
// double as the hex of its 64 bits.
TEST(FloatConstruct, TextsAgreeWithTheTable) {
    const auto rows = table_rows('t');
    ASSERT_GT(rows.size(), 50u);
    for (const auto& r : rows) {
        const std::optional<double> v = parse_float_text(r[0]);
        // Has to stop the test on failure, because the next line dereferences the result.
        ASSERT_TRUE(v) << r[0];
        // Comparing bits tells −0.0 from 0.0 and lets a NaN equal itself, neither of which a
        // comparison of doubles would do.
        EXPECT_EQ(std::bit_cast<uint64_t>(*v), std::stoull(r[1], nullptr, 16)) << r[0];
    }
}

// The sign comes from the sign bit, so −0.0 gives −1.0 and 0.0 gives 1.0, unlike the integer
// signum, where 0 stays 0. Integers are accepted where a float is expected. A bad `endian` is
// reported ahead of a bad length, as the row with five bytes and "middle" shows.
TEST(FloatMethods, Cases) {
    auto bits_of = [](const std::string& shown) { return shown; };
    const struct {
        std::string got;
        std::string want;
    } cases[] = {
        {on_float("signum", {pos(f(-0.0))}), "-1.0"},
        {on_float("signum", {pos(f(0.0))}), "1.0"},
        {on_float("signum", {pos(f(-INFINITY))}), "-1.0"},
        {on_float("signum", {pos(f(-NAN))}), "float.nan"},
        {on_float("signum", {pos(i(-5))}), "-1.0"},
        {on_float("is-nan", {pos(i(5))}), "false"},
        {on_float("is-infinite", {pos(f(NAN))}), "false"},
        {on_float("is-infinite", {pos(f(INFINITY))}), "true"},
        {on_float("is-nan", {pos(s("a"))}), "!expected float, found string"},
        {on_float("to-bytes", {pos(f(1)), named("size", i(2))}), "!size must be either 4 or 8"},
        {on_float("to-bytes", {pos(f(1)), named("size", i(-1))}), "!number must be at least zero"},
        {on_float("from-bytes", {pos(bytes({0, 0, 0, 0, 0, 0, 240, 63}))}), "1.0"},
        {on_float("from-bytes", {pos(bytes({63, 240, 0, 0, 0, 0, 0, 0})), named("endian", s("big"))}), "1.0"},
        {on_float("from-bytes", {pos(bytes({1, 2, 3, 4, 5}))}), "!bytes must have a length of 4 or 8"},
        {on_float("from-bytes", {pos(bytes({1, 2, 3, 4, 5})), named("endian", s("middle"))}),
         "!expected \"big\" or \"little\""},
        {on_float("from-bytes", {}), "!missing argument: bytes"},
    };
    for (const auto& c : cases) EXPECT_EQ(bits_of(c.got), c.want);
    // The signum of any NaN is the one quiet NaN.
    SourceResult<Value> nan = run(method(ValueKind::Float, "signum"),
                                  {pos(f(std::bit_cast<double>(uint64_t{0xFFF0000000000001})))});
    ASSERT_TRUE(nan);
    // The input is a negative NaN with a payload bit set; the result must have neither, just the
    // plain quiet NaN pattern.
    EXPECT_EQ(std::bit_cast<uint64_t>(nan->as_float()), 0x7FF8000000000000u);
    const Scope& scope = type_scope(value_kind_type(ValueKind::Float));
    // The constant `nan` in the float scope must carry the same bits, so that both sources of NaN
    // are indistinguishable.
    EXPECT_EQ(std::bit_cast<uint64_t>(scope.get("nan")->value.as_float()), 0x7FF8000000000000u);
}

// An 'f' row holds the bits of a double, its eight bytes in little and big order, then its
// four-byte form in both orders.
TEST(FloatMethods, BytesAgreeWithTheTable) {
    const Func& to = method(ValueKind::Float, "to-bytes");
    const Func& from = method(ValueKind::Float, "from-bytes");
    EXPECT_EQ(hex_of(run(to, {pos(f(1))})), "000000000000f03f");
    EXPECT_EQ(hex_of(run(to, {pos(f(1)), named("endian", s("big"))})), "3ff0000000000000");
    EXPECT_EQ(hex_of(run(to, {pos(f(1)), named("size", i(4))})), "0000803f");
    // Four bytes mean a narrowing to single precision: 0.1 comes back as 0.10000000149011612, the
    // nearest such value widened again.
    SourceResult<Value> back = run(from, {pos(*run(to, {pos(f(0.1)), named("size", i(4))}))});
    EXPECT_EQ(show(back), "0.10000000149011612");
    const auto rows = table_rows('f');
    ASSERT_GT(rows.size(), 50u);
    for (const auto& r : rows) {
        // The table stores bit patterns and not decimal text, so signed zeros and NaN payloads
        // reach the conversion unchanged.
        const Value x = f(std::bit_cast<double>(std::stoull(r[0], nullptr, 16)));
        EXPECT_EQ(hex_of(run(to, {pos(x)})), r[1]) << r[0];
        EXPECT_EQ(hex_of(run(to, {pos(x), named("endian", s("big"))})), r[2]) << r[0];
        EXPECT_EQ(hex_of(run(to, {pos(x), named("size", i(4))})), r[3]) << r[0];
        EXPECT_EQ(hex_of(run(to, {pos(x), named("size", i(4)), named("endian", s("big"))})), r[4]) << r[0];
        // Eight bytes must survive the round trip bit for bit; the four-byte form is left out
        // here, since narrowing can lose digits.
        SourceResult<Value> round = run(from, {pos(bytes_of_hex(r[1]))});
        ASSERT_TRUE(round);
        EXPECT_EQ(std::bit_cast<uint64_t>(round->as_float()), std::stoull(r[0], nullptr, 16));
    }
}

TEST(CalcAbs, Cases) {
    const Func abs = Func::native(calc_abs_native());
    auto of = [&](std::initializer_list<Arg> items) { return show(run(abs, items)); };
    const struct {
        std::string got;
        std::string want;
    } cases[] = {
        {of({pos(i(-5))}), "5"},
        {of({pos(i(INT64_MIN))}), "!the result is too large"},
        {of({pos(i(INT64_MAX))}), "9223372036854775807"},
        {of({pos(f(-INFINITY))}), "float.inf"},
        {of({pos(f(NAN))}), "float.nan"},
        {of({pos(*ops_sub(test::pt(5), Value(Length{Abs::pt(56.692913385826778), Em::zero()})))}), "51.69pt"},
        {of({pos(test::em(-3))}), "3em"},
        {of({pos(*ops_sub(test::pt(2), test::em(3)))}), "!cannot take absolute value of this length"},
        {of({pos(test::pt(0))}), "0pt"},
        {of({pos(test::deg(-90))}), "90deg"},
        {of({pos(test::ratio(-0.5))}), "50%"},
        {of({pos(Value(Fraction::of(2)))}), "2fr"},
        {of({pos(dec(-1500, 3))}), "decimal(\"1.500\")"},
        {of({pos(s("a"))}),
         "!expected integer, float, length, angle, ratio, fraction, or decimal, found string"},
        {of({}), "!missing argument: value"},
        {of({pos(i(-5)), pos(i(1))}), "!unexpected argument"},
        // Leftovers are refused before the body runs, a wrong type before both.
        {of({pos(i(INT64_MIN)), pos(i(1))}), "!unexpected argument"},
        {of({pos(s("a")), pos(i(1))}),
         "!expected integer, float, length, angle, ratio, fraction, or decimal, found string"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    SourceResult<Value> zero = run(abs, {pos(f(-0.0))});
    ASSERT_TRUE(zero);
    // A check with == would miss a kept minus sign, since −0.0 equals 0.0.
    EXPECT_FALSE(std::signbit(zero->as_float()));
}

} // namespace
} // namespace glyve::numbers_test
