// Array transformations, aggregates, sorting, deduplication and `to-dict`,
// and the stable sort under comparisons that answer anything.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/sort.hpp"
#include "glyve-library/src/foundations/test_values.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/ty.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::array_transform_test {
namespace {

using test::arr;
using test::i;
using test::s;
using testing::TestEngine;

// Stands for the argument list as a whole in `call` below. The file id comes back as an optional
// that is dereferenced unchecked, so the raw id has to be one that `from_raw` accepts.
const Span kList = span_from_range(*FileId::from_raw(2), 100, 200);
Span at(uint32_t start) { return span_from_range(*FileId::from_raw(2), start, start + 1); }
Arg pos(Value v) { return arg_positional(std::move(v), at(1)); }
Arg named(std::string_view name, Value v) { return arg_named(name, std::move(v), at(50)); }

// Test callables: natives standing in for user functions.
int g_calls = 0;
// Counts its calls so that a test can see how many items were visited. The kind is tested before
// `as_int`, so a value that is not an integer answers false instead of being read as one.
SourceResult<Value> is_one_wrapper(Engine&, Tracked<Context>, Args& args) {
    ++g_calls;
    Value v = TRY(args_expect<Value>(args, "x"));
    return Value::boolean(v.is(ValueKind::Int) && v.as_int() == 1);
}
// Drops the arguments unread, so nothing is left over whatever number the caller passed. Its none
// result is what makes `any` report "expected boolean, found none".
SourceResult<Value> to_none_wrapper(Engine&, Tracked<Context>, Args& args) {
    args.items = {};
    return Value();
}
// Serves as the folding step of `reduce`: the two integers are taken in order, and (2, 1, 4, 3)
// folds to 4.
SourceResult<Value> max_wrapper(Engine&, Tracked<Context>, Args& args) {
    ++g_calls;
    const int64_t a = TRY(args_expect<int64_t>(args, "a"));
    const int64_t b = TRY(args_expect<int64_t>(args, "b"));
    return i(std::max(a, b));
}
// Yields the first element as a sort key. The array must not be empty, since index 0 is read
// without a check.
SourceResult<Value> first_wrapper(Engine&, Tracked<Context>, Args& args) {
    Array pair = TRY(args_expect<Array>(args, "x"));
    return pair[0];
}
// Builds a two-part key, so records are ordered by `a` and then by `b`. Both entries must exist,
// because the lookups are dereferenced directly. The records (2, 4), (1, 5), (2, 3) come out as
// (1, 5), (2, 3), (2, 4).
SourceResult<Value> ab_wrapper(Engine&, Tracked<Context>, Args& args) {
    Dict d = TRY(args_expect<Dict>(args, "x"));
    return arr({*d.get("a"), *d.get("b")});
}
SourceResult<Value> len_wrapper(Engine&, Tracked<Context>, Args& args) {
    Str text = TRY(args_expect<Str>(args, "x"));
    return i(static_cast<int64_t>(text.size()));
}
// Answers true on ties as well, unlike a strict "greater than". As a `by` function it gives
// descending order and leaves equal items as they were: "sorted" and "length" both have size 6 and
// keep their input order.
SourceResult<Value> geq_wrapper(Engine&, Tracked<Context>, Args& args) {
    const int64_t a = TRY(args_expect<int64_t>(args, "a"));
    const int64_t b = TRY(args_expect<int64_t>(args, "b"));
    return Value::boolean(a >= b);
}
SourceResult<Value> false_wrapper(Engine&, Tracked<Context>, Args& args) {
    args.items = {};
    return Value::boolean(false);
}
SourceResult<Value> true_wrapper(Engine&, Tracked<Context>, Args& args) {
    args.items = {};
    return Value::boolean(true);
}
SourceResult<Value> one_wrapper(Engine&, Tracked<Context>, Args& args) {
    args.items = {};
    return i(1);
}
// An identity key: the values compared stay the same, but the sort now has a key function, which
// changes the hint given when two values cannot be compared.
SourceResult<Value> same_wrapper(Engine&, Tracked<Context>, Args& args) { return TRY(args_expect<Value>(args, "x")); }
SourceResult<Value> trim_wrapper(Engine&, Tracked<Context>, Args& args) {
    Str text = TRY(args_expect<Str>(args, "x"));
    // The view points into `text`, so `text` has to stay alive until the result is built from it.
    // A string of spaces only shrinks to the empty view, which the emptiness tests in both loops
    // guard against.
    std::string_view v = text.view();
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return s(v);
}
// Fails on every call. It serves two purposes: where a result is still expected, as for `all` on
// an empty array, it proves that the callback was not run; elsewhere it shows that the callback's
// error reaches the caller.
SourceResult<Value> fail_wrapper(Engine&, Tracked<Context>, Args& args) {
    return err(hinted_error_at(args.span, hinted_from_message("boom")));
}

// These descriptors are constant-initialised, so they are ready before any dynamic initialisation
// runs. A new test callable needs a wrapper above and an entry here, and is then passed as a value
// through `fn`.
constinit const NativeFunc kIsOne{.name = "is_one", .wrapper = &is_one_wrapper};
constinit const NativeFunc kToNone{.name = "to_none", .wrapper = &to_none_wrapper};
constinit const NativeFunc kMax{.name = "max", .wrapper = &max_wrapper};
constinit const NativeFunc kFirst{.name = "first", .wrapper = &first_wrapper};
constinit const NativeFunc kAb{.name = "ab", .wrapper = &ab_wrapper};
constinit const NativeFunc kLen{.name = "len", .wrapper = &len_wrapper};
constinit const NativeFunc kGeq{.name = "geq", .wrapper = &geq_wrapper};
constinit const NativeFunc kFalse{.name = "false", .wrapper = &false_wrapper};
constinit const NativeFunc kTrue{.name = "true", .wrapper = &true_wrapper};
constinit const NativeFunc kOne{.name = "one", .wrapper = &one_wrapper};
constinit const NativeFunc kSame{.name = "same", .wrapper = &same_wrapper};
constinit const NativeFunc kTrim{.name = "trim", .wrapper = &trim_wrapper};
constinit const NativeFunc kFail{.name = "fail", .wrapper = &fail_wrapper};
const Span kFuncSpan = at(77);
Value fn(const NativeFunc& f) { return Value(Func::native(f, kFuncSpan)); }

// Finds the method in the scope of the array type and calls it with the receiver as the first
// positional argument. The lookup result is dereferenced unchecked, so `name` must be a defined
// method. Each call gets a fresh engine, so no engine state carries over from one case to the
// next.
SourceResult<Value> call(std::string_view name, std::initializer_list<Arg> items) {
    TestEngine t;
    return t.call(type_scope(value_kind_type(ValueKind::Array)).get(name)->value.func(), testing::args_of(items, kList));
}
// Flattens a result into one comparable string. A success becomes its repr; a failure becomes "!"
// and the message, then " | " before each hint. Only the first diagnostic is shown, so further
// ones would go unnoticed here.
std::string show(const SourceResult<Value>& r) {
    if (!r) {
        std::string out = "!" + r.error()[0].message.to_string();
        for (const Hint& h : r.error()[0].hints) out += " | " + h.text.to_string();
        return out;
    }
    return repr_value(*r).to_string();
}
Value ints(std::initializer_list<int64_t> xs) {
    Array a;
    for (int64_t x : xs) a.push_back(i(x));
    return Value::from_array(std::move(a));
}

// Pins both the set of names and the order in which the scope yields them, so adding, renaming or
// moving a method means editing this string. Each name is followed by a space, hence the one at
// the end.
TEST(ArrayScope, ThirtyThreeMethodsInOrder) {
    const Scope& scope = type_scope(value_kind_type(ValueKind::Array));
    std::string names;
    for (const auto& entry : scope.map()) names += entry.key.to_string() + " ";
    EXPECT_EQ(names, "len first last at push pop insert remove slice contains find position range filter map "
                     "enumerate zip fold sum product any all flatten rev split join intersperse chunks windows "
                     "sorted dedup to-dict reduce ");
}

// Every call runs while the table is being built, before the first comparison. The rows
// concentrate on edges: 8 items with window size 5 give 8 - 5 + 1 = 4 windows, and a window wider
// than the array gives none. Chunks of 3 leave (7, 8) over, which `exact` drops. Splitting an
// empty array still gives one empty part, and splitting (2) at 2 gives two.
TEST(ArrayTransform, Cases) {
    const Value eight = ints({1, 2, 3, 4, 5, 6, 7, 8});
    const Value abc = arr({s("a"), s("b"), s("c")});
    const struct {
        std::string got;
        std::string want;
    } cases[] = {
        {show(call("windows", {pos(eight), pos(i(5))})),
         "(\n  (1, 2, 3, 4, 5),\n  (2, 3, 4, 5, 6),\n  (3, 4, 5, 6, 7),\n  (4, 5, 6, 7, 8),\n)"},
        {show(call("windows", {pos(ints({1, 2})), pos(i(3))})), "()"},
        {show(call("windows", {pos(eight), pos(i(0))})), "!number must be positive"},
        {show(call("chunks", {pos(eight), pos(i(3))})), "((1, 2, 3), (4, 5, 6), (7, 8))"},
        {show(call("chunks", {pos(eight), pos(i(3)), named("exact", Value::boolean(true))})),
         "((1, 2, 3), (4, 5, 6))"},
        {show(call("chunks", {pos(ints({})), pos(i(3))})), "()"},
        {show(call("intersperse", {pos(arr({s("A"), s("B"), s("C")})), pos(s("-"))})),
         "(\"A\", \"-\", \"B\", \"-\", \"C\")"},
        {show(call("intersperse", {pos(ints({})), pos(s("-"))})), "()"},
        {show(call("join", {pos(abc), pos(s(", ")), named("last", s(" and "))})), "\"a, b and c\""},
        {show(call("join", {pos(arr({s("a"), s("b")})), pos(s(", ")), named("last", s(" and "))})),
         "\"a and b\""},
        {show(call("join", {pos(arr({s("a")})), pos(s(", ")), named("last", s(" and "))})), "\"a\""},
        {show(call("join", {pos(ints({}))})), "none"},
        {show(call("join", {pos(ints({})), named("default", s("x"))})), "\"x\""},
        {show(call("join", {pos(abc), pos(s(", ")), named("last", Value())})), "\"a, bc\""},
        {show(call("join", {pos(ints({1}))})), "1"},
        {show(call("join", {pos(ints({1, 2}))})), "!cannot join integer with integer"},
        {show(call("split", {pos(ints({1, 1, 2, 3, 2, 4, 5})), pos(i(2))})), "((1, 1), (3,), (4, 5))"},
        {show(call("split", {pos(ints({2})), pos(i(2))})), "((), ())"},
        {show(call("split", {pos(ints({})), pos(i(1))})), "((),)"},
        {show(call("rev", {pos(ints({1, 2, 3}))})), "(3, 2, 1)"},
        {show(call("flatten", {pos(arr({i(1), arr({i(2), arr({i(3), arr({i(4)})})}), arr({})}))})),
         "(1, 2, 3, 4)"},
        {show(call("all", {pos(ints({})), pos(fn(kFail))})), "true"},
        {show(call("any", {pos(ints({})), pos(fn(kFail))})), "false"},
        {show(call("any", {pos(ints({1, 2})), pos(fn(kToNone))})), "!expected boolean, found none"},
        {show(call("all", {pos(ints({1, 1})), pos(fn(kIsOne))})), "true"},
        {show(call("sum", {pos(ints({}))})), "!cannot calculate sum of empty array with no default"},
        {show(call("sum", {pos(ints({})), named("default", i(0))})), "0"},
        {show(call("sum", {pos(ints({1, 2})), named("default", i(100))})), "3"},
        {show(call("sum", {pos(arr({i(1), s("a")}))})), "!cannot add integer and string"},
        {show(call("product", {pos(ints({}))})), "!cannot calculate product of empty array with no default"},
        {show(call("product", {pos(ints({})), named("default", Value())})), "none"},
        {show(call("product", {pos(ints({2, 3, 4}))})), "24"},
        {show(call("reduce", {pos(ints({2, 1, 4, 3})), pos(fn(kMax))})), "4"},
        {show(call("reduce", {pos(ints({})), pos(fn(kMax))})), "none"},
        {show(call("reduce", {pos(ints({7})), pos(fn(kFail))})), "7"},
        {show(call("reduce", {pos(ints({7, 8})), pos(fn(kFail))})), "!boom"},
        {show(call("windows", {pos(i(1)), pos(i(1))})), "!expected array, found integer"},
        {show(call("windows", {pos(eight)})), "!missing argument: window-size"},
        {show(call("rev", {pos(eight), pos(i(1))})), "!unexpected argument"},
    };
    // A mismatch does not stop the loop, so one run reports all the rows that differ.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// In both calls the first item settles the answer: 1 makes `any` true and 2 makes `all` false. A
// version that visited the whole array would return the same values but count 2 calls, so the
// counter is the real check.
TEST(ArrayTransform, AnyStopsAtTheDecidingItem) {
    g_calls = 0;
    EXPECT_EQ(show(call("any", {pos(ints({1, 2})), pos(fn(kIsOne))})), "true");
    EXPECT_EQ(g_calls, 1);
    // The counter is global and keeps its value between calls, so it is cleared again before the
    // second measurement.
    g_calls = 0;
    EXPECT_EQ(show(call("all", {pos(ints({2, 1})), pos(fn(kIsOne))})), "false");
    EXPECT_EQ(g_calls, 1);
}

// Guards against flattening by one native call per level: at 100,000 levels such recursion could
// exhaust the stack.
TEST(ArrayTransform, DeepNestingFlattens) {
    Value v = arr({i(1)});
    for (int k = 0; k < 100'000; ++k) v = arr({v});
    EXPECT_EQ(show(call("flatten", {pos(v)})), "(1,)");
}

TEST(ArrayTransform, SharedSubArraysHitTheCap) {
    // 2^24 leaves from 24 levels of one shared pair.
    Value v = ints({1, 2});
    // Each round doubles the leaf count, so 2 leaves become 2 * 2^23 = 16,777,216, twice the cap
    // of 8,388,608. The limit therefore has to count the items produced, not the few arrays that
    // describe them.
    for (int k = 0; k < 23; ++k) v = arr({v, v});
    EXPECT_EQ(show(call("flatten", {pos(v)})), "!array would exceed the size limit of 8388608 items");
    Array many;
    // 6000 items with width 3000 give 3001 windows holding 9,003,000 items in total. The number of
    // windows alone is far below the cap, so this case passes only if the items inside them are
    // counted.
    for (int k = 0; k < 6000; ++k) many.push_back(i(k));
    const Value wide = Value::from_array(std::move(many));
    EXPECT_EQ(show(call("windows", {pos(wide), pos(i(3000))})),
              "!array would exceed the size limit of 8388608 items");
}

// The rows fix the meaning of `by`: true keeps a pair in its present order, so an always-true
// function leaves (1, 2, 3) alone and an always-false one reverses it. They also show that the
// hint depends on whether a key was given, that `dedup` keeps the first of equal items unchanged,
// and that a repeated key in `to-dict` keeps its first place but takes its last value.
TEST(ArraySort, Cases) {
    // Two items share the key 1, so the result shows stability: "a" must still come before "c"
    // once the item with key 0 has moved to the front.
    const Value pairs = arr({arr({i(1), s("a")}), arr({i(0), s("b")}), arr({i(1), s("c")})});
    const struct {
        std::string got;
        std::string want;
    } cases[] = {
        {show(call("sorted", {pos(ints({3, 1, 2}))})), "(1, 2, 3)"},
        {show(call("sorted", {pos(ints({}))})), "()"},
        {show(call("sorted", {pos(arr({test::dict({{"a", i(2)}, {"b", i(4)}}), test::dict({{"a", i(1)}, {"b", i(5)}}),
                                       test::dict({{"a", i(2)}, {"b", i(3)}})})),
                              named("key", fn(kAb))})),
         "((a: 1, b: 5), (a: 2, b: 3), (a: 2, b: 4))"},
        {show(call("sorted", {pos(pairs), named("key", fn(kFirst))})), "((0, \"b\"), (1, \"a\"), (1, \"c\"))"},
        {show(call("sorted", {pos(arr({s("sorted"), s("by"), s("decreasing"), s("length")})),
                              named("key", fn(kLen)), named("by", fn(kGeq))})),
         "(\"decreasing\", \"sorted\", \"length\", \"by\")"},
        {show(call("sorted", {pos(ints({1, 2, 3})), named("by", fn(kFalse))})), "(3, 2, 1)"},
        {show(call("sorted", {pos(ints({1, 2, 3})), named("by", fn(kTrue))})), "(1, 2, 3)"},
        {show(call("sorted", {pos(arr({i(1), s("a")}))})),
         "!cannot compare string and integer | consider choosing a `key` or defining the comparison with `by`"},
        {show(call("sorted", {pos(arr({i(1), s("a")})), named("key", fn(kSame))})),
         "!cannot compare string and integer | consider defining the comparison with `by` or choosing a "
         "different `key`"},
        {show(call("sorted", {pos(ints({2, 1})), named("by", fn(kOne))})),
         "!expected boolean from `by` function, got integer"},
        {show(call("sorted", {pos(ints({1, 2})), named("key", Value())})), "!expected function, found none"},
        {show(call("sorted", {pos(ints({2, 1})), named("key", fn(kFail))})), "!boom"},
        {show(call("dedup", {pos(ints({3, 3, 1, 2, 3}))})), "(3, 1, 2)"},
        {show(call("dedup", {pos(arr({s("apple"), s("banana"), s(" apple ")})), named("key", fn(kTrim))})),
         "(\"apple\", \"banana\")"},
        {show(call("dedup", {pos(ints({}))})), "()"},
        {show(call("dedup", {pos(ints({1, 2})), named("key", fn(kFail))})), "!boom"},
        {show(call("to-dict", {pos(arr({arr({s("apples"), i(2)}), arr({s("pears"), i(3)}), arr({s("apples"), i(5)})}))})),
         "(apples: 5, pears: 3)"},
        {show(call("to-dict", {pos(ints({1}))})), "!expected (str, any) pairs, found integer"},
        {show(call("to-dict", {pos(arr({arr({s("a"), i(1), i(2)})}))})),
         "!expected pairs of length 2, found length 3"},
        {show(call("to-dict", {pos(arr({arr({i(1), i(2)})}))})), "!expected key of type str, found integer"},
        {show(call("to-dict", {pos(ints({}))})), "(:)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Any answers give a permutation; consistent ones give the stable order.
TEST(ArraySort, PropertyAnyComparatorGivesAPermutation) {
    // The fixed seed makes runs repeatable. The comparator draws from this same generator in modes
    // 3 and 4, so a change in how many comparisons the sort makes also changes the inputs of later
    // rounds.
    std::mt19937 rng(16);
    for (int round = 0; round < 400; ++round) {
        // Gives sizes from 0 to 500, so empty and very short inputs are possible too.
        const std::size_t n = rng() % 501;
        std::vector<std::pair<int, int>> items(n);
        // The first field is the sort key, from 0 to 49, so any input longer than 50 items has
        // ties. The second is the original position, which identifies an item wherever it ends up.
        for (std::size_t k = 0; k < n; ++k) items[k] = {static_cast<int>(rng() % 50), static_cast<int>(k)};
        std::vector<std::pair<int, int>> sorted = items;
        // The 400 rounds are shared evenly, 80 for each of the five comparators.
        const int mode = round % 5;
        // Declared inside the loop, so a failure in one round does not affect the next.
        bool failed = false;
        auto less = [&](const std::pair<int, int>& a, const std::pair<int, int>& b) {
            switch (mode) {
            case 0: return a.first < b.first;
            // Claims that a precedes b and also that b precedes a, which is not a valid ordering.
            // Handing this to `std::sort` would be undefined behaviour; `stable_sort_by` has to
            // cope with it.
            case 1: return true;
            // Makes all items equivalent, which is still a consistent ordering.
            case 2: return false;
            // May answer differently when the same pair is asked about twice.
            case 3: return (rng() & 1) != 0;
            default:
                // Fails at random, then answers false, as after an error.
                if (failed || rng() % 50 == 0) {
                    // Latches for the rest of the round. Later comparisons leave at the first half
                    // of the condition and no longer draw a random number.
                    failed = true;
                    return false;
                }
                return a.first < b.first;
            }
        };
        stable_sort_by(std::span<std::pair<int, int>>(sorted), less);
        // Collects the original positions to check that the sort only moved items. After ordering
        // they must read 0 to n - 1: if item 0 had overwritten item 1 among three, they would read
        // 0, 0, 2 and fail at index 1.
        std::vector<int> seen;
        for (const auto& p : sorted) seen.push_back(p.second);
        std::sort(seen.begin(), seen.end());
        for (std::size_t k = 0; k < n; ++k) ASSERT_EQ(seen[k], static_cast<int>(k)) << "mode " << mode;
        // Only this mode is compared with an expected order; the others are held to the
        // permutation check alone.
        if (mode == 0) {
            // The stable order: by key, then by original position (the
            // second field), which a plain sort of the pairs gives.
            std::vector<std::pair<int, int>> expected = items;
            // The positions differ, so no two pairs are equal and the result is unique even though
            // `std::sort` is not stable. For example (5, 0), (3, 1), (5, 2) becomes (3, 1), (5,
            // 0), (5, 2).
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(sorted, expected);
        }
    }
}

} // namespace
} // namespace glyve::array_transform_test
