// Durations, bytes and versions through their natives, as markup calls them.
#include <gtest/gtest.h>

#include <limits>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/scope.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/foundations/ty.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::data_values_test {
namespace {

using test::arr;
using test::i;
using test::s;
using testing::args_of;
using testing::only_error;
using testing::TestEngine;

// Covers a single position, so arguments given different start values can be told apart when a
// test checks which one an error points at.
Span at_span(uint32_t start) { return span_from_range(*FileId::from_raw(1), start, start + 1); }
// Stands for the span of the whole argument list. It lies far from the small offsets the tests
// give to single arguments, so an error on the call cannot be mistaken for an error on one
// argument.
const Span kList = span_from_range(*FileId::from_raw(1), 100, 200);

// Arguments share offset 1 unless a test passes its own, so a test that checks a span has to set
// `at` to something distinctive.
Arg pos(Value v, uint32_t at = 1) { return arg_positional(std::move(v), at_span(at)); }
Arg named(std::string_view name, Value v, uint32_t at = 1) { return arg_named(name, std::move(v), at_span(at)); }

// Calls `kind`'s constructor, or its method `method`, with the items.
SourceResult<Value> call(ValueKind kind, std::string_view method, std::initializer_list<Arg> items) {
    // The engine lives just for this one call, so no engine state carries over from one table row
    // to the next.
    TestEngine t;
    const Type& type = value_kind_type(kind);
    // An empty method name selects the constructor. Any other name must exist in the type's scope,
    // because the lookup result is dereferenced without a check.
    Func f = method.empty() ? Func::native(*type_constructor(type)) : type_scope(type).get(method)->value.func();
    return t.call(f, args_of(items, kList));
}

// Folds success and failure into one string, so a single `expected` column can hold either a repr
// or an error message.
std::string repr(const SourceResult<Value>& r) { return r ? repr_value(*r).to_string() : "error: " + only_error(r); }

// ---------------------------------------------------------------------------
// Durations

TEST(Duration, ConstructAndRepr) {
    const auto D = ValueKind::Duration;
    struct Row {
        // The list's backing array lives as long as the row because the rows are initialised as
        // plain aggregates. With a constructor on Row, the array would die at the end of the
        // initialiser and leave the list dangling.
        std::initializer_list<Arg> items;
        std::string expected;
    };
    // The units are added up and the sum is then split again from the largest unit down: one day
    // minus one hour is 86400 - 3600 = 82800 seconds, shown as 23 hours. A name given twice keeps
    // the last value. The two range rows overflow in different places, one when weeks are turned
    // into seconds, the other when 60 is added to the largest second count.
    const Row rows[] = {
        {{}, "duration()"},
        {{named("seconds", i(90))}, "duration(minutes: 1, seconds: 30)"},
        {{named("weeks", i(1)), named("seconds", i(1))}, "duration(weeks: 1, seconds: 1)"},
        {{named("days", i(1)), named("hours", i(-1))}, "duration(hours: 23)"},
        {{named("seconds", i(1)), named("seconds", i(5))}, "duration(seconds: 5)"},
        {{named("hours", test::f(1.5))}, "error: expected integer, found float"},
        {{pos(i(1))}, "error: unexpected argument"},
        {{named("weeks", i(int64_t{1} << 62))}, "error: duration is out of range"},
        {{named("seconds", i(std::numeric_limits<int64_t>::max())), named("minutes", i(1))},
         "error: duration is out of range"},
    };
    for (const Row& row : rows) EXPECT_EQ(repr(call(D, "", row.items)), row.expected);

    // An overflow is reported on the whole argument list, whereas a value of the wrong type, as in
    // the second call, is reported on the argument itself.
    SourceResult<Value> huge = call(D, "", {named("weeks", i(int64_t{1} << 62))});
    EXPECT_EQ(huge.error()[0].span, kList);
    SourceResult<Value> bad = call(D, "", {named("hours", test::f(1.5), 9)});
    EXPECT_EQ(bad.error()[0].span, at_span(9));
}

// Each method gives the full length in its unit as a float, not the part left over from larger
// units: 84 hours is three and a half days, yet `hours` must give 84 and not 12. Exact comparison
// works here because the expected values are whole numbers or halves, which a double holds
// exactly.
TEST(Duration, ConversionsAreTheWholeSpanInTheUnit) {
    const auto D = ValueKind::Duration;
    struct Row {
        Duration d;
        std::string_view method;
        double expected;
    };
    const Row rows[] = {
        {Duration(), "seconds", 0.0},         {Duration(), "weeks", 0.0},
        {Duration::from_seconds(36 * 3600), "days", 1.5},
        {Duration::from_seconds(604800), "seconds", 604800.0},
        {Duration::from_seconds(84 * 3600), "hours", 84.0},
        {Duration::from_seconds(-2 * 86400), "days", -2.0},
        {Duration::from_seconds(-90 * 60), "hours", -1.5},
        {Duration::from_seconds(90), "minutes", 1.5},
        {Duration::from_seconds(604800), "weeks", 1.0},
    };
    for (const Row& row : rows) {
        SourceResult<Value> r = call(D, row.method, {pos(Value(row.d))});
        ASSERT_TRUE(r) << row.method;
        EXPECT_EQ(r->as_float(), row.expected) << row.method;
    }
    // The receiver is an ordinary first parameter named `self`, so leaving it out or passing
    // another type gives the usual argument errors.
    EXPECT_EQ(only_error(call(D, "seconds", {})), "missing argument: self");
    EXPECT_EQ(only_error(call(D, "seconds", {pos(i(5))})), "expected duration, found integer");
}

TEST(Duration, TypeRecordAndScopeOrder) {
    const Type& type = value_kind_type(ValueKind::Duration);
    EXPECT_EQ(type.docs, "Represents a positive or negative span of time.");
    // Comparing a whole vector pins the order of the methods as well as their names, and fails if
    // a method is added.
    std::vector<std::string> names;
    for (const auto& entry : type_scope(type).map()) names.push_back(std::string(entry.key.view()));
    EXPECT_EQ(names, (std::vector<std::string>{"seconds", "minutes", "hours", "days", "weeks"}));
    const NativeFunc& construct = *type_constructor(type);
    const NativeFuncData& data = native_func_data(construct);
    // Has to be an ASSERT: the lines below index into `params` and must not run if there are fewer
    // entries.
    ASSERT_EQ(data.params.size(), 5u);
    EXPECT_EQ(data.params[4].name, "weeks");
    // A unit can be passed by name but not by position, and may be left out, in which case it
    // counts as 0. This is why a bare `1` is an unexpected argument in the construction test.
    EXPECT_TRUE(data.params[0].named && !data.params[0].positional && !data.params[0].required);
    EXPECT_EQ(data.params[0].default_value().as_int(), 0);
    EXPECT_EQ(param_identifier(construct, data.params[2]), "Duration::construct::hours");
}

// ---------------------------------------------------------------------------
// Bytes

Value bytes_of(std::initializer_list<uint8_t> b) { return Value(Bytes::from_span(std::vector<uint8_t>(b))); }

// The size counts UTF-8 bytes, not characters, so "é" gives 2. Array items must be integers from 0
// to 255 with both ends allowed; a float is refused even when it is whole, as 1.0 shows.
TEST(Bytes, Construct) {
    const auto B = ValueKind::Bytes;
    SourceResult<Value> e_acute = call(B, "", {pos(s("é"))});
    ASSERT_TRUE(e_acute);
    EXPECT_EQ(e_acute->bytes().size(), 2u);
    EXPECT_TRUE(call(B, "", {pos(arr({}))})->bytes().empty());
    EXPECT_EQ(call(B, "", {pos(arr({i(0), i(255)}))})->bytes().data()[1], 255);
    struct Row {
        Value given;
        std::string expected;
    };
    const Row rows[] = {
        {arr({i(256)}), "number must be between 0 and 255"},
        {arr({i(-1)}), "number must be between 0 and 255"},
        {arr({test::f(1.0)}), "expected integer, found float"},
        {i(1), "expected string, array, or bytes, found integer"},
    };
    for (const Row& row : rows) {
        SourceResult<Value> r = call(B, "", {pos(row.given, 5)});
        EXPECT_EQ(only_error(r), row.expected);
        // EXPECT_EQ does not end the test, so the error is read only when the call did fail.
        if (!r) {
            EXPECT_EQ(r.error()[0].span, at_span(5));
        }
    }
    EXPECT_EQ(only_error(call(B, "", {})), "missing argument: value");
    // bytes(bytes) is the same block.
    Value four = bytes_of({1, 2, 3, 4});
    EXPECT_TRUE(call(B, "", {pos(four)})->bytes().same_body(four.bytes()));
}

TEST(Bytes, AtAndSlice) {
    const auto B = ValueKind::Bytes;
    const Value four = bytes_of({10, 11, 12, 13});
    struct Row {
        std::string_view method;
        std::initializer_list<Arg> rest;
        std::string expected; // the repr, or "error: ..."
    };
    // Negative indices count from the end: with 4 bytes, -4 becomes 0 and -5 is out of bounds. A
    // slice may start at the length itself and is then empty, but not beyond it. A `count` is
    // added to the start to get the end, so start 1 with count 10 fails on index 11. An end before
    // the start gives empty bytes rather than an error. The smallest integer must appear in the
    // message exactly as it was passed.
    const Row rows[] = {
        {"len", {}, "4"},
        {"at", {pos(i(3))}, "13"},
        {"at", {pos(i(-4))}, "10"},
        {"at", {pos(i(4))}, "error: byte index out of bounds (index: 4, len: 4) and no default value was specified"},
        {"at", {pos(i(-5))}, "error: byte index out of bounds (index: -5, len: 4) and no default value was specified"},
        {"at", {pos(i(4)), named("default", Value::none())}, "none"},
        {"slice", {pos(i(4))}, "bytes(0)"},
        {"slice", {pos(i(5))}, "error: byte index out of bounds (index: 5, len: 4)"},
        {"slice", {pos(i(-1))}, "bytes(1)"},
        {"slice", {pos(i(3)), pos(i(1))}, "bytes(0)"},
        {"slice", {pos(i(1)), named("count", i(10))}, "error: byte index out of bounds (index: 11, len: 4)"},
        {"slice", {pos(i(2)), named("count", i(-1))}, "bytes(0)"},
        {"slice", {pos(i(0)), pos(Value::none())}, "bytes(4)"},
        {"slice", {pos(i(0)), pos(s("x"))}, "error: expected integer or none, found string"},
        {"slice", {pos(i(std::numeric_limits<int64_t>::min()))},
         "error: byte index out of bounds (index: -9223372036854775808, len: 4)"},
    };
    for (const Row& row : rows) {
        // Each row lists just the arguments after the receiver, so `four` is put in front at run
        // time. `call` takes an initializer_list, which cannot be extended like that, hence the
        // hand-built Args below.
        std::vector<Arg> items{pos(four)};
        for (const Arg& a : row.rest) items.push_back(a);
        TestEngine t;
        Args args;
        // Gives the call a known span for the out-of-bounds check after the call.
        args.span = kList;
        for (Arg& a : items) args.items.push_back(std::move(a));
        Func f = type_scope(value_kind_type(B)).get(row.method)->value.func();
        SourceResult<Value> r = t.call(f, std::move(args));
        EXPECT_EQ(repr(r), row.expected) << row.method;
        // The word "index" picks out the out-of-bounds rows, whose error belongs to the call. The
        // row with a string as the end is a type error and is left out of this check.
        if (!r && row.expected.find("index") != std::string::npos) {
            EXPECT_EQ(r.error()[0].span, kList);
        }
    }
    // Returns a Bytes by value, since `auto` drops references; a reference into the temporary
    // result would dangle once the lambda returns.
    auto slice = [&](std::initializer_list<Arg> rest) {
        Args args;
        args.items.push_back(pos(four));
        for (const Arg& a : rest) args.items.push_back(a);
        TestEngine t;
        return t.call(type_scope(value_kind_type(B)).get("slice")->value.func(), std::move(args))->bytes();
    };
    // Start 1 with count 2 is the same slice as start 1 with end 3.
    EXPECT_EQ(slice({pos(i(1)), named("count", i(2))}), slice({pos(i(1)), pos(i(3))}));
    // When both an end and a count are given, the end wins: the slice stops at 2 and the count of
    // 3 has no effect.
    EXPECT_EQ(slice({pos(i(1)), pos(i(2)), named("count", i(3))}), slice({pos(i(1)), pos(i(2))}));
    // Start 0 plus count -1 gives an end of -1, which is then read from the back as 3.
    EXPECT_EQ(slice({pos(i(0)), named("count", i(-1))}), slice({pos(i(0)), pos(i(3))}));
    EXPECT_EQ(slice({pos(i(-1))}).data()[0], 13);
}

TEST(Bytes, StringBytesShareTheBufferAndHashLikeArrayBytes) {
    const Str text("twenty bytes of text");
    ASSERT_EQ(text.size(), 20u);
    SourceResult<Value> from_str = call(ValueKind::Bytes, "", {pos(Value(text))});
    ASSERT_TRUE(from_str);
    // Equal addresses prove that no copy was made. Both sides are cast to void pointers because
    // one points to bytes and the other to chars.
    EXPECT_EQ(static_cast<const void*>(from_str->bytes().data().data()), static_cast<const void*>(text.view().data()));
    std::vector<Value> items;
    // Plain char may be signed, so going through unsigned char keeps each item within the 0 to 255
    // that the constructor accepts.
    for (char c : text.view()) items.push_back(i(static_cast<unsigned char>(c)));
    Array array;
    for (Value& v : items) array.push_back(std::move(v));
    SourceResult<Value> from_array = call(ValueKind::Bytes, "", {pos(Value::from_array(std::move(array)))});
    ASSERT_TRUE(from_array);
    // Makes sure the two values really are stored in different ways; otherwise the equality and
    // hash checks below would prove little. Equal values must hash alike whatever their storage,
    // or hashed lookups would miss them.
    EXPECT_NE(from_str->bytes().kind_id(), from_array->bytes().kind_id());
    EXPECT_TRUE(value_eq(*from_str, *from_array));
    EXPECT_EQ(hash_value128(*from_str), hash_value128(*from_array));
    EXPECT_FALSE(value_eq(*from_str, bytes_of({1})));
}

TEST(Bytes, TextView) {
    struct Row {
        std::vector<uint8_t> bytes;
        std::optional<Utf8Error> error;
    };
    // The first number of an error counts the valid bytes before the fault. The second is the
    // length of the bad sequence, or empty when the input stops in the middle of a character, as
    // after 'a', 0xC3. In the last row 0xE2, 0x82 is a good start that 'x' cuts short, so the
    // length is 2.
    const Row rows[] = {
        {{0xC3, 0xA9}, std::nullopt},
        {{0xFF}, Utf8Error{0, 1}},
        {{'a', 0xC3}, Utf8Error{1, std::nullopt}},
        {{0xE0, 0x80, 0x80}, Utf8Error{0, 1}}, // overlong
        {{0xED, 0xA0, 0x80}, Utf8Error{0, 1}}, // surrogate
        {{0xF4, 0x90, 0x80, 0x80}, Utf8Error{0, 1}},
        {{0xE2, 0x82, 'x'}, Utf8Error{0, 2}},
    };
    for (const Row& row : rows) {
        // The Bytes is a temporary that is gone after this statement, so the test looks at success
        // or the error and does not read the characters through the view.
        Result<std::string_view, Utf8Error> text = Bytes::from_span(row.bytes).text();
        if (row.error) {
            ASSERT_FALSE(text);
            EXPECT_EQ(text.error(), *row.error);
        } else {
            ASSERT_TRUE(text);
        }
    }
}

// ---------------------------------------------------------------------------
// Versions

TEST(Version, ConstructFlattensOneLevelAndReportsEveryBadArgument) {
    const auto V = ValueKind::Version;
    SourceResult<Value> empty = call(V, "", {});
    ASSERT_TRUE(empty);
    // Missing components count as zero when versions are compared, so no components, 0 and 0.0.0
    // are all equal. The display still shows just what was given, here nothing.
    EXPECT_TRUE(value_eq(*empty, *call(V, "", {pos(i(0))})));
    EXPECT_TRUE(value_eq(*empty, *call(V, "", {pos(i(0)), pos(i(0)), pos(i(0))})));
    EXPECT_EQ(version_display(empty->version()), "");
    // An array argument is spliced in among the plain integers, giving 1, 2, 3. An array inside an
    // array is refused by the next check.
    EXPECT_TRUE(value_eq(*call(V, "", {pos(arr({i(1), i(2)})), pos(i(3))}), test::ver({1, 2, 3})));
    EXPECT_EQ(only_error(call(V, "", {pos(arr({arr({i(1)})}))})), "expected integer, found array");
    EXPECT_EQ(only_error(call(V, "", {pos(s("1"))})), "expected integer or array, found string");

    // Both arguments are bad and both must be reported, in order and each at its own span.
    // 4294967296 is 2^32, one more than an unsigned 32-bit component can hold.
    SourceResult<Value> two = call(V, "", {pos(i(-1), 3), pos(i(4294967296), 8)});
    ASSERT_FALSE(two);
    ASSERT_EQ(two.error().size(), 2u);
    EXPECT_EQ(two.error()[0].message.view(), "number must be at least zero");
    EXPECT_EQ(two.error()[0].span, at_span(3));
    EXPECT_EQ(two.error()[1].message.view(), "number too large");
    EXPECT_EQ(two.error()[1].span, at_span(8));

    SourceResult<Value> one_zero = call(V, "", {pos(i(1)), pos(i(0))});
    EXPECT_EQ(version_display(one_zero->version()), "1.0");
    EXPECT_TRUE(value_eq(*one_zero, test::ver({1})));
}

TEST(Version, At) {
    const Value v = test::ver({1, 2});
    struct Row {
        int64_t index;
        std::string expected;
    };
    // An index past the end reads as 0, in line with the equality rule for missing components.
    // Negative indices count back from the components actually given, so with two of them -1 is
    // the last and -3 is an error.
    const Row rows[] = {
        {5, "0"},
        {-1, "2"},
        {0, "1"},
        {-3, "error: component index out of bounds (index: -3, len: 2)"},
        {std::numeric_limits<int64_t>::min(), "error: component index out of bounds (index: -9223372036854775808, len: 2)"},
    };
    for (const Row& row : rows) EXPECT_EQ(repr(call(ValueKind::Version, "at", {pos(v), pos(i(row.index))})), row.expected);
    EXPECT_EQ(only_error(call(ValueKind::Version, "at", {pos(v)})), "missing argument: index");
}

} // namespace
} // namespace glyve::data_values_test
