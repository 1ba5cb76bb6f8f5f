// Arrays (element access, `range`, iteration) and dictionaries (order
// invariants, the natives, `dict_remove`).

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::collections_test {
namespace {

using test::arr;
using test::i;
using test::s;
using testing::only_error;
using testing::TestEngine;

// The span of the whole argument list. It overlaps none of the one-unit spans used for arguments,
// so an error placed here is about the call as a whole.
const Span kList = span_from_range(*FileId::from_raw(2), 100, 200);
// Distinct start positions let a test tell which argument an error points at.
Span at(uint32_t start) { return span_from_range(*FileId::from_raw(2), start, start + 1); }
// Arguments share position 1 unless told otherwise, so a test that checks spans must pass its own
// position.
Arg pos(Value v, uint32_t where = 1) { return arg_positional(std::move(v), at(where)); }
Arg named(std::string_view name, Value v, uint32_t where = 50) { return arg_named(name, std::move(v), at(where)); }

// Looks the method up in the scope of the given type and calls it with the receiver as first
// positional argument. The lookup result is dereferenced unchecked, so the name must exist in that
// scope. Each call gets a fresh engine.
SourceResult<Value> call_in(ValueKind kind, std::string_view name, std::initializer_list<Arg> items) {
    TestEngine t;
    return t.call(type_scope(value_kind_type(kind)).get(name)->value.func(), testing::args_of(items, kList));
}
SourceResult<Value> call(std::string_view name, std::initializer_list<Arg> items) {
    return call_in(ValueKind::Array, name, items);
}
// Folds success and failure into one string, so a table row can expect either. Errors are wrapped
// as "<error: ...>" to keep them apart from printed values.
std::string repr(const SourceResult<Value>& r) {
    return r ? repr_value(*r).to_string() : "<error: " + only_error(r) + ">";
}

TEST(ArrayAccess, Cases) {
    const Value xs = arr({i(1), i(2), i(3)});
    const Value ab = arr({i(1), i(2)});
    const Value four = arr({i(1), i(2), i(3), i(4)});
    struct Case {
        std::string_view method;
        // An initializer_list does not own its items. They stay alive here because the table is
        // initialised directly from braces; a Case built in a function and returned would refer to
        // dead items.
        std::initializer_list<Arg> args;
        std::string expected;
    };
    // Negative indices count from the end: with three items -1 becomes 2 and -3 becomes 0, while
    // -4 falls outside, and the message keeps the index as given. Insert also accepts the length
    // itself, which appends. For slice, a count of -1 from 0 gives the end -1, which is 3 of 4,
    // hence (1, 2, 3); an end before the start gives an empty array, and an end of none counts as
    // not given.
    const Case cases[] = {
        {"at", {pos(xs), pos(i(-1))}, "3"},
        {"at", {pos(xs), pos(i(-3))}, "1"},
        {"at", {pos(xs), pos(i(-4))},
         "<error: array index out of bounds (index: -4, len: 3) and no default value was specified>"},
        {"at", {pos(xs), pos(i(3))},
         "<error: array index out of bounds (index: 3, len: 3) and no default value was specified>"},
        {"at", {pos(xs), pos(i(5)), named("default", Value())}, "none"},
        {"first", {pos(arr({})), named("default", i(0))}, "0"},
        {"first", {pos(arr({}))}, "<error: array is empty>"},
        {"pop", {pos(arr({}))}, "<error: array is empty>"},
        {"pop", {pos(xs)}, "3"},
        {"insert", {pos(ab), pos(i(2)), pos(i(9))}, "none"},
        {"insert", {pos(ab), pos(i(3)), pos(i(9))}, "<error: array index out of bounds (index: 3, len: 2)>"},
        {"remove", {pos(xs), pos(i(-1))}, "3"},
        {"remove", {pos(xs), pos(i(7)), named("default", i(0))}, "0"},
        {"slice", {pos(four), pos(i(1)), named("count", i(2))}, "(2, 3)"},
        {"slice", {pos(four), pos(i(-2))}, "(3, 4)"},
        {"slice", {pos(four), pos(i(3)), pos(i(1))}, "()"},
        {"slice", {pos(four), pos(i(0)), pos(i(5))}, "<error: array index out of bounds (index: 5, len: 4)>"},
        {"slice", {pos(four), pos(i(0)), pos(Value()), named("count", i(2))}, "(1, 2)"},
        {"slice", {pos(four), pos(i(0)), pos(i(2)), named("count", i(1))},
         "<error: `end` and `count` are mutually exclusive>"},
        {"slice", {pos(four), pos(i(0)), named("count", i(-1))}, "(1, 2, 3)"},
        {"contains", {pos(xs), pos(i(4))}, "false"},
        {"contains", {pos(arr({})), pos(Value())}, "false"},
        {"contains", {pos(xs), pos(Value::float64(2.0))}, "true"},
        {"len", {pos(i(1), 7)}, "<error: expected array, found integer>"},
    };
    // The rows share their arrays, so a native that changed its caller's array would upset later
    // rows: after the pop of 3 from the shared array, remove at -1 must still return 3.
    for (const Case& c : cases) EXPECT_EQ(repr(call(c.method, c.args)), c.expected) << c.method;

    // The native works on its own copy: the caller's array stays as it was.
    EXPECT_EQ(repr(call("push", {pos(ab), pos(i(4))})), "none");
    EXPECT_EQ(repr_value(ab).view(), "(1, 2)");
    Array direct = ab.array();
    // This one works in place on the array passed to it. Index -1 resolves to 1 in an array of
    // two, so 9 lands before the last item.
    ASSERT_TRUE(array_insert_value(direct, -1, i(9)));
    EXPECT_EQ(repr_value(Value::from_array(direct)).view(), "(1, 9, 2)");
}

TEST(ArrayAccess, Constructor) {
    TestEngine t;
    const Func ctor = Func::native(array_constructor());
    // Bytes become integers: "h" is 104 and "i" is 105.
    EXPECT_EQ(repr(t.call(ctor, testing::args_of({pos(Value(Bytes::from_span(std::span<const uint8_t>(
                                                   reinterpret_cast<const uint8_t*>("hi"), 2))))}))),
              "(104, 105)");
    EXPECT_EQ(repr(t.call(ctor, testing::args_of({pos(test::ver({1, 2}))}))), "(1, 2)");
    EXPECT_EQ(repr(t.call(ctor, testing::args_of({pos(i(1))}))),
              "<error: expected array, bytes, or version, found integer>");
}

TEST(ArrayRange, Cases) {
    struct Case {
        std::initializer_list<Arg> args;
        std::string expected;
    };
    // A single positional argument is the end, with the start at 0. The end is excluded, so with
    // step 4 an end of 20 stops at 16 while 21 still yields 20. The rows near INT64_MAX check that
    // stepping past the last item does not overflow: from INT64_MAX - 2 a step of 5 has no
    // representable successor, so one item remains. A step that points away from the end gives an
    // empty array.
    const Case cases[] = {
        {{pos(i(5))}, "(0, 1, 2, 3, 4)"},
        {{pos(i(2)), pos(i(5))}, "(2, 3, 4)"},
        {{pos(i(20)), named("step", i(4))}, "(0, 4, 8, 12, 16)"},
        {{pos(i(21)), named("step", i(4))}, "(0, 4, 8, 12, 16, 20)"},
        {{pos(i(5)), pos(i(2)), named("step", i(-1))}, "(5, 4, 3)"},
        {{pos(i(0)), named("inclusive", Value::boolean(true))}, "(0,)"},
        {{pos(i(3)), pos(i(3))}, "()"},
        {{pos(i(1)), named("step", i(0))}, "<error: number must not be zero>"},
        {{pos(i(INT64_MAX - 1)), pos(i(INT64_MAX)), named("inclusive", Value::boolean(true))},
         "(9223372036854775806, 9223372036854775807)"},
        {{pos(i(INT64_MAX - 2)), pos(i(INT64_MAX)), named("step", i(5)), named("inclusive", Value::boolean(true))},
         "(9223372036854775805,)"},
        {{pos(i(INT64_MIN)), pos(i(INT64_MIN + 1)), named("step", i(-3)), named("inclusive", Value::boolean(true))},
         "()"},
        {{}, "<error: missing argument: end>"},
    };
    TestEngine t;
    const Func range = Func::native(array_range_native());
    for (const Case& c : cases) EXPECT_EQ(repr(t.call(range, testing::args_of(c.args, kList))), c.expected);

    SourceResult<Value> zero = t.call(range, testing::args_of({pos(i(1)), named("step", i(0), 60)}, kList));
    // A bad step is reported at the step argument, not at the argument list.
    EXPECT_EQ(zero.error()[0].span, at(60));
    // Counting starts before the call. A range of 2^40 items must be refused from its computed
    // length; building items first would need far more than the 64 allocations allowed below.
    testing::AllocationCount count;
    SourceResult<Value> huge = t.call(range, testing::args_of({pos(i(0)), pos(i(int64_t{1} << 40))}, kList));
    EXPECT_EQ(only_error(huge), "array would exceed the size limit of 8388608 items");
    EXPECT_EQ(huge.error()[0].span, kList);
    EXPECT_LT(count.since(), 64u);
}

// Test callables: natives standing in for user functions.
SourceResult<Value> add_wrapper(Engine&, Tracked<Context>, Args& args) {
    // TRY returns from the wrapper on an error, so a wrong argument type becomes the result of the
    // call.
    const int64_t a = TRY(args_expect<int64_t>(args, "a"));
    const int64_t b = TRY(args_expect<int64_t>(args, "b"));
    TRY(args_finish(args));
    return i(a + b);
}
// A global, because a native is a plain function pointer and cannot carry state. Every test that
// passes kEven raises it, so reset it right before measuring.
int g_even_calls = 0;
SourceResult<Value> even_wrapper(Engine&, Tracked<Context>, Args& args) {
    ++g_even_calls;
    const int64_t a = TRY(args_expect<int64_t>(args, "a"));
    TRY(args_finish(args));
    return Value::boolean(a % 2 == 0);
}
// Returns its argument untouched: an identity for map, and for filter or position a predicate that
// wrongly yields an integer.
SourceResult<Value> same_wrapper(Engine&, Tracked<Context>, Args& args) { return TRY(args_expect<Value>(args, "a")); }
constinit const NativeFunc kAdd{.name = "add", .wrapper = &add_wrapper};
constinit const NativeFunc kEven{.name = "even", .wrapper = &even_wrapper};
constinit const NativeFunc kSame{.name = "same", .wrapper = &same_wrapper};
// Differs from the argument spans, so an error blamed on the callback can be recognised.
const Span kFuncSpan = at(77);
Value fn(const NativeFunc& f) { return Value(Func::native(f, kFuncSpan)); }

TEST(ArrayIteration, Cases) {
    const Value xs = arr({i(1), i(2), i(3), i(4)});
    struct Case {
        std::string_view method;
        std::initializer_list<Arg> args;
        std::string expected;
    };
    // Fold of 1 to 4 from 0 gives 10, and an empty array returns the initial value. Enumerate from
    // INT64_MAX has no index for the second item and must fail rather than wrap. Zip stops at the
    // shortest array, so lengths 3, 1 and 2 give one tuple; with exact set, a differing length is
    // an error, and a lone array gives one-item tuples.
    const Case cases[] = {
        {"fold", {pos(xs), pos(i(0)), pos(fn(kAdd))}, "10"},
        {"fold", {pos(arr({})), pos(i(5)), pos(fn(kAdd))}, "5"},
        {"map", {pos(xs), pos(fn(kSame))}, "(1, 2, 3, 4)"},
        {"filter", {pos(xs), pos(fn(kEven))}, "(2, 4)"},
        {"filter", {pos(xs), pos(fn(kSame))}, "<error: expected boolean, found integer>"},
        {"find", {pos(arr({})), pos(fn(kEven))}, "none"},
        {"find", {pos(xs), pos(fn(kEven))}, "2"},
        {"enumerate", {pos(arr({s("A"), s("B"), s("C")})), named("start", i(1))},
         "((1, \"A\"), (2, \"B\"), (3, \"C\"))"},
        {"enumerate", {pos(arr({i(1), i(2)})), named("start", i(INT64_MAX))}, "<error: array index is too large>"},
        {"zip", {pos(arr({i(1), i(2)})), pos(arr({s("A"), s("B")})), pos(arr({i(10), i(20)}))},
         "((1, \"A\", 10), (2, \"B\", 20))"},
        {"zip", {pos(arr({i(1), i(2)})), pos(arr({i(1), i(2), i(3)}))}, "((1, 1), (2, 2))"},
        {"zip", {pos(arr({i(1), i(2)})), pos(arr({i(1), i(2), i(3)})), named("exact", Value::boolean(true))},
         "<error: second array has different length (3) from first array (2)>"},
        {"zip", {pos(arr({i(1), i(2), i(3)})), pos(arr({i(1)})), pos(arr({i(1), i(2)}))}, "((1, 1, 1),)"},
        {"zip", {pos(arr({i(1), i(2)})), named("exact", Value::boolean(true))}, "((1,), (2,))"},
    };
    for (const Case& c : cases) EXPECT_EQ(repr(call(c.method, c.args)), c.expected) << c.method;

    // The table above has already called the predicate.
    g_even_calls = 0;
    EXPECT_EQ(repr(call("position", {pos(arr({i(1), i(7), i(4), i(6), i(9)})), pos(fn(kEven))})), "2");
    // The items 1, 7 and 4 are tested and 4 matches, so 6 and 9 must not reach the predicate.
    EXPECT_EQ(g_even_calls, 3);
    SourceResult<Value> bad = call("position", {pos(xs), pos(fn(kSame))});
    // A predicate result of the wrong type is reported where the function is, not at the argument
    // list.
    EXPECT_EQ(bad.error()[0].span, kFuncSpan);

    // Both bad arguments must be reported in one go, each at its own span, instead of stopping at
    // the first.
    SourceResult<Value> both = call("zip", {pos(arr({i(1), i(2)})), pos(i(3), 5), pos(i(4), 6), pos(arr({i(5), i(6)}))});
    ASSERT_FALSE(both);
    ASSERT_EQ(both.error().size(), 2u);
    EXPECT_EQ(both.error()[0].span, at(5));
    EXPECT_EQ(both.error()[1].span, at(6));
    EXPECT_EQ(both.error()[1].message.view(), "expected array, found integer");
    // The lengths are 1, 0, 1 and 2. The second and fourth arrays differ from the first, so there
    // are two errors and the matching one at 6 gets none. With more than two arrays the message
    // says "array" instead of "second array".
    SourceResult<Value> lengths = call("zip", {pos(arr({i(1)})), pos(arr({}), 5), pos(arr({i(1)}), 6),
                                               pos(arr({i(1), i(2)}), 7), named("exact", Value::boolean(true))});
    ASSERT_EQ(lengths.error().size(), 2u);
    EXPECT_EQ(lengths.error()[1].message.view(), "array has different length (2) from first array (1)");
    EXPECT_EQ(lengths.error()[1].span, at(7));
}

SourceResult<Value> dcall(std::string_view name, std::initializer_list<Arg> items) {
    return call_in(ValueKind::Dict, name, items);
}

TEST(Dictionary, Methods) {
    const Value ab = test::dict({{"a", i(1)}, {"b", i(2)}});
    struct Case {
        std::string_view method;
        std::initializer_list<Arg> args;
        std::string expected;
    };
    // Missing keys are quoted in the message as string literals, so quotes and backslashes come
    // out escaped. A default of none still counts as given and is returned instead of an error.
    const Case cases[] = {
        {"at", {pos(test::dict({{"a", i(1)}})), pos(s("b"))},
         "<error: dictionary does not contain key \"b\" and no default value was specified>"},
        {"remove", {pos(test::dict({{"a", i(1)}})), pos(s("b"))}, "<error: dictionary does not contain key \"b\">"},
        {"at", {pos(ab), pos(s("q\"\\"))},
         "<error: dictionary does not contain key \"q\\\"\\\\\" and no default value was specified>"},
        {"at", {pos(ab), pos(s("x")), named("default", Value())}, "none"},
        {"remove", {pos(ab), pos(s("x")), named("default", Value())}, "none"},
        {"remove", {pos(ab), pos(s("a")), named("default", i(0))}, "1"},
        {"keys", {pos(test::dict({}))}, "()"},
        {"len", {pos(test::dict({}))}, "0"},
        {"pairs", {pos(ab)}, "((\"a\", 1), (\"b\", 2))"},
        {"values", {pos(ab)}, "(1, 2)"},
        {"filter", {pos(test::dict({{"a", i(0)}, {"b", i(1)}, {"c", i(2)}})), pos(fn(kEven))}, "(a: 0, c: 2)"},
        {"filter", {pos(ab), pos(fn(kSame))}, "<error: expected boolean, found integer>"},
        {"map", {pos(ab), pos(fn(kSame))}, "(a: 1, b: 2)"},
        {"insert", {pos(ab), pos(s("c")), pos(i(3))}, "none"},
        {"at", {pos(ab), pos(i(1), 9)}, "<error: expected string, found integer>"},
    };
    for (const Case& c : cases) EXPECT_EQ(repr(dcall(c.method, c.args)), c.expected) << c.method;
    // The rows above removed "a" from this dictionary and inserted "c"; neither change may reach
    // the caller's value.
    EXPECT_EQ(repr_value(ab).view(), "(a: 1, b: 2)");

    Scope scope;
    // Defined in reverse alphabetical order, so the check below tells definition order from sorted
    // order.
    scope_define(scope, "zeta", i(1));
    scope_define(scope, "alpha", i(2));
    TestEngine t;
    const Func ctor = Func::native(dict_constructor());
    EXPECT_EQ(repr(t.call(ctor, testing::args_of({pos(Value(module_new("m", scope)))}))), "(zeta: 1, alpha: 2)");
    EXPECT_EQ(repr(t.call(ctor, testing::args_of({pos(i(1))}))), "<error: expected module, found integer>");
}

TEST(Dictionary, OrderMatchesAnInsertionOrderedMap) {
    // A random trace of inserts, replacements and removals against a plain
    // model of Python's dict: new keys at the end, replaced ones in place.
    std::mt19937 rng(15);
    Dict d;
    std::vector<std::pair<std::string, int64_t>> model;
    for (int step = 0; step < 4000; ++step) {
        // Just 40 keys for 4000 steps, so replacements and removals of present keys happen often.
        const std::string key = "k" + std::to_string(rng() % 40);
        auto it = std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == key; });
        if (rng() % 3 == 0) {
            // Without a default, removing an absent key is an error, so success must agree with
            // the model's lookup.
            Result<Value, Str> removed = dict_remove(d, key, std::nullopt);
            EXPECT_EQ(static_cast<bool>(removed), it != model.end());
            if (it != model.end()) model.erase(it);
        } else {
            // The step number is the value, so the final comparison also shows which write to a
            // key came last.
            dict_map_insert(dict_make_mut(d), Str(key), i(step));
            if (it != model.end()) it->second = step;
            else model.emplace_back(key, step);
        }
    }
    // Stops the test on a size mismatch, which keeps model[k] in range in the loop below.
    ASSERT_EQ(d.size(), model.size());
    std::size_t k = 0;
    for (const auto& entry : d.map()) {
        EXPECT_EQ(entry.key.view(), model[k].first);
        EXPECT_EQ(entry.value.as_int(), model[k].second);
        ++k;
    }
}

} // namespace
} // namespace glyve::collections_test
