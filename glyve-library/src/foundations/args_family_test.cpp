// The take-and-cast family by target type: the casts' messages, where the
// failures point, and the tagged results of the option members.
#include <gtest/gtest.h>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/test_values.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::args_family_test {
namespace {

using testing::args_of;
using testing::only_error;

// Gives each start number its own one-unit span in file 1, so a test can state the place an error
// should point at as a plain number.
Span at_span(uint32_t start) { return span_from_range(*FileId::from_raw(1), start, start + 1); }
// Covers 100 to 200, clear of the value and argument spans used below (the highest is 12 + 50 =
// 62), so an error at the list cannot be mistaken for one at an item.
const Span kList = span_from_range(*FileId::from_raw(1), 100, 200);

// `arg_positional` sets both spans to the same place, so the argument span is moved 50 along
// afterwards. With `at` = 7 the value sits at 7 and the whole argument at 57, which lets a test
// tell which of the two an error used.
Arg pos(Value v, uint32_t at = 1) {
    Arg a = arg_positional(std::move(v), at_span(at));
    a.span = at_span(at + 50);
    return a;
}
// Same spacing as `pos`. Items built with the default `at` share their spans, so a test that
// checks a place must pass its own number.
Arg named(std::string_view name, Value v, uint32_t at = 1) {
    Arg a = arg_named(name, std::move(v), at_span(at));
    a.span = at_span(at + 50);
    return a;
}
Value sym(std::string_view text) { return Value(Symbol::single(text)); }

// Each row puts one value at span 7 in a fresh list and sends it to the taker chosen by `what`. A
// failure must land on 7, the value, and not on 57, the argument.
TEST(ArgsFamily, RequiredPositionalCastMessagesSitOnTheValue) {
    struct Row {
        const char* what;
        Value given;
        std::string expected; // the error, or "" for success
    };
    // The u32 rows sit on both edges: 4294967295 (2^32 - 1) passes, one more is too large, and -1
    // gets a message of its own. For the nonzero count, 0 fails and 1 is the smallest accepted
    // value.
    const Row rows[] = {
        {"u32", test::i(-1), "number must be at least zero"},
        {"u32", test::i(4294967296), "number too large"},
        {"u32", test::i(4294967295), ""},
        {"u32", test::s("1"), "expected integer, found string"},
        {"nonzero", test::i(0), "number must be positive"},
        {"nonzero", test::i(1), ""},
        {"float", test::s("x"), "expected float, found string"},
        {"angle", test::i(1), "expected angle, found integer"},
        {"str", test::i(1), "expected string, found integer"},
    };
    for (const Row& row : rows) {
        Args args = args_of({pos(row.given, 7)}, kList);
        const std::string what = row.what;
        std::string got;
        Span where = Span::detached();
        // Generic because the takers return results of different types. It reduces each to a
        // message, empty on success, and the first error's span.
        auto note = [&](const auto& r) {
            got = r ? "" : only_error(r);
            if (!r) where = r.error()[0].span;
        };
        // A new `what` needs its own branch here: the last `else` sends every other name to the
        // string taker.
        if (what == "u32") note(args_expect_u32(args, "value"));
        else if (what == "nonzero") note(args_expect_nonzero_usize(args, "count"));
        else if (what == "float") note(args_take_float(args, "x"));
        else if (what == "angle") note(args_take_angle(args, "angle"));
        else note(args_expect_str(args, "text"));
        EXPECT_EQ(got, row.expected) << row.what;
        // On success `where` is still detached, so the place is compared just for rows that expect
        // an error.
        if (!row.expected.empty()) {
            EXPECT_EQ(where, at_span(7)) << row.what;
        }
    }
}

TEST(ArgsFamily, TakeFloatWidensIntegers) {
    Args args = args_of({pos(test::i(3))});
    SourceResult<double> x = args_take_float(args, "x");
    ASSERT_TRUE(x);
    EXPECT_EQ(*x, 3.0);
    // An empty list has no item to point at, so the missing parameter is reported at the list's
    // own span.
    Args none = args_of({}, kList);
    SourceResult<double> missing = args_take_float(none, "x");
    EXPECT_EQ(only_error(missing), "missing argument: x");
    EXPECT_EQ(missing.error()[0].span, kList);
}

// The count is of Unicode scalar values, not bytes or visible characters. The arrow takes three
// bytes in UTF-8 but is one scalar value and passes; "e" followed by U+0301 displays as one
// character but is two scalar values and fails.
TEST(ArgsFamily, CharFromValueCountsScalarValues) {
    struct Row {
        Value given;
        std::string expected;
    };
    const Row rows[] = {
        {test::s("a"), ""},
        {sym("→"), ""},
        {test::s(""), "expected exactly one character"},
        {test::s("ab"), "expected exactly one character"},
        {test::s("e\u0301"), "expected exactly one character"},
        {test::i(1), "expected string, found integer"},
    };
    for (const Row& row : rows) {
        // This cast works on a bare value and yields a hinted message without a span, so there is
        // no place to compare.
        HintedResult<char32_t> c = char_from_value(row.given);
        EXPECT_EQ(c ? "" : c.error()[0].to_string(), row.expected);
    }
    EXPECT_EQ(*char_from_value(sym("→")), U'→');
}

TEST(ArgsFamily, NamedIntegersLastWinsAndRangesAreChecked) {
    Args args = args_of({named("size", test::i(1)), named("size", test::i(2))});
    SourceResult<std::optional<int64_t>> size = args_named_i64(args, "size");
    ASSERT_TRUE(size);
    EXPECT_EQ(**size, 2);
    // Both occurrences are gone although just the second one counted; otherwise the first would
    // later fail as an unexpected argument.
    EXPECT_TRUE(args.items.empty());

    // A valid later occurrence does not rescue a bad earlier one: the string at 4 ends the call
    // before the 2 at 9 is looked at.
    Args bad = args_of({named("size", test::s("a"), 4), named("size", test::i(2), 9)});
    SourceResult<std::optional<int64_t>> failed = args_named_i64(bad, "size");
    EXPECT_EQ(only_error(failed), "expected integer, found string");
    EXPECT_EQ(failed.error()[0].span, at_span(4));

    // The two unsigned forms differ in their lower bound and message: `args_named_usize` rejects
    // -1 as below zero, while `args_named_positive_int` already rejects 0.
    Args negative = args_of({named("n", test::i(-1))});
    EXPECT_EQ(only_error(args_named_usize(negative, "n")), "number must be at least zero");
    Args zero = args_of({named("n", test::i(0))});
    EXPECT_EQ(only_error(args_named_positive_int(zero, "n")), "number must be positive");

    Args base = args_of({named("base", test::i(16), 12)});
    SourceResult<std::optional<Spanned<int64_t>>> b = args_named_base(base);
    ASSERT_TRUE(b && b->has_value());
    EXPECT_EQ((*b)->value, 16);
    // The span travels with the value so that a caller can report a base outside its range at this
    // argument, after the cast has succeeded.
    EXPECT_EQ((*b)->span, at_span(12));
}

TEST(ArgsFamily, OptionMembersTellNoneFromAbsent) {
    Args args = args_of({named("key", Value::none())});
    SourceResult<OptionStrArg> given = args_named_option_str(args, "key");
    ASSERT_TRUE(given);
    EXPECT_EQ(given->given, ArgGiven::None);
    // The first call removed the item, so the same name on the same list now reads as Absent. This
    // is the difference from an explicit none that the tag exists to keep.
    SourceResult<OptionStrArg> absent = args_named_option_str(args, "key");
    EXPECT_EQ(absent->given, ArgGiven::Absent);
    Args text = args_of({named("key", sym("x"))});
    SourceResult<OptionStrArg> str = args_named_option_str(text, "key");
    EXPECT_EQ(str->given, ArgGiven::Value);
    EXPECT_EQ(str->text.view(), "x");
    Args wrong = args_of({named("key", test::i(1))});
    EXPECT_EQ(only_error(args_named_option_str(wrong, "key")), "expected string or none, found integer");

    // Auto is accepted by the smart form alone. The plain form, tested below with the same value,
    // rejects it, and its message lists content and none without auto.
    Args smart = args_of({named("b", Value::auto_())});
    EXPECT_EQ(args_named_smart_option_content(smart, "b")->given, ArgGiven::Auto);
    Args body = args_of({named("b", test::s("hi"))});
    SourceResult<OptionContentArg> content = args_named_option_content(body, "b");
    ASSERT_TRUE(content);
    EXPECT_EQ(content->given, ArgGiven::Value);
    EXPECT_TRUE(content->content.has_value());
    Args auto_in_plain = args_of({named("b", Value::auto_())});
    EXPECT_EQ(only_error(args_named_option_content(auto_in_plain, "b")), "expected content or none, found auto");
    Args bad = args_of({named("b", test::i(1))});
    EXPECT_EQ(only_error(args_named_smart_option_content(bad, "b")),
              "expected content, none, or auto, found integer");
}

TEST(ArgsFamily, EatFormsLeaveNamedItemsAndReportNothingMissing) {
    // The named item stands first, so the integer is found by skipping it, not by taking index 0.
    Args args = args_of({named("a", test::i(1)), pos(test::i(2))});
    SourceResult<std::optional<int64_t>> first = args_eat_int(args);
    ASSERT_TRUE(first);
    EXPECT_EQ(**first, 2);
    ASSERT_EQ(args.items.size(), 1u);
    EXPECT_EQ(args.items[0].name->view(), "a");
    // One named item is left, yet an optional positional taker succeeds with an empty optional
    // instead of failing.
    EXPECT_FALSE(args_eat_bytes(args)->has_value());
    Args message = args_of({named("message", sym("m"))});
    EXPECT_EQ(assert_args_take(message, "message")->value().view(), "m");
}


// The nested optional has three outcomes: an empty outer one for an absent name, an empty inner
// one for an explicit none, and a number. Merging the two levels would lose the difference between
// the first two.
TEST(ArgsFamily, NamedOptionalNonzero) {
    Args zero = args_of({named("depth", test::i(0), 7)});
    SourceResult<std::optional<std::optional<std::size_t>>> r = named_opt_nonzero_arg(zero, "depth");
    EXPECT_EQ(only_error(r), "number must be positive");
    EXPECT_EQ(r.error()[0].span, at_span(7));

    Args none = args_of({named("depth", Value::none())});
    // The outer optional is engaged here and holds an empty inner one; the absent case below
    // compares against an empty outer one.
    EXPECT_EQ(*named_opt_nonzero_arg(none, "depth"), std::optional<std::optional<std::size_t>>(std::optional<std::size_t>()));
    Args absent = args_of({});
    EXPECT_EQ(*named_opt_nonzero_arg(absent, "depth"), std::nullopt);

    Args two = args_of({named("depth", test::i(2)), named("depth", test::i(5))});
    EXPECT_EQ(*named_opt_nonzero_arg(two, "depth"), std::optional<std::optional<std::size_t>>(std::size_t{5}));
    EXPECT_EQ(two.items.size(), 0u);

    // The first failing occurrence ends the call; the later one stays.
    Args bad_first = args_of({named("depth", Value(Str("x")), 3), named("depth", test::i(5), 9)});
    EXPECT_EQ(only_error(named_opt_nonzero_arg(bad_first, "depth")), "expected integer or none, found string");
    // The failing "x" was removed before its cast ran, so of two items just the 5 remains.
    ASSERT_EQ(bad_first.items.size(), 1u);
    EXPECT_EQ(bad_first.items[0].value.as_int(), 5);
}

} // namespace
} // namespace glyve::args_family_test
