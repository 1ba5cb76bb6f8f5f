/*
 * Checks scopes, bindings, modules, dictionaries, the color and dictionary type scopes, the
 * variable errors and array removal. Small helpers flatten ordered containers into vectors of
 * names, so one comparison covers both content and insertion order. Tests of markup methods fetch
 * the function from the type's scope with `method`, call it through a local `TestEngine` and read
 * either the value or the single error. The native functions in the middle serve as callbacks for
 * the dictionary methods.
 */
#include "glyve-library/src/foundations/scope.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/color_scope.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/module.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/ty.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::scope_test {
namespace {

using testing::args_of;
using testing::only_error;
using testing::TestEngine;

// Differs from the detached span that `scope_define` gives, so a test that finds it again knows it
// came from the argument, function or binding that was given it.
const Span kS1 = span_from_range(*FileId::from_raw(1), 0, 10);

// Keeps the map's order, which the tests compare; sorting here would hide a misplaced name.
std::vector<std::string> scope_names(const Scope& scope) {
    std::vector<std::string> names;
    for (const auto& entry : scope.map()) names.push_back(entry.key.to_string());
    return names;
}

std::vector<std::string> dict_keys(const Dict& dict) {
    std::vector<std::string> keys;
    for (const auto& entry : dict.map()) keys.push_back(entry.key.to_string());
    return keys;
}

// Keys should be distinct: a repeated one replaces the earlier value in place instead of adding an
// entry.
Dict dict_of(std::initializer_list<std::pair<std::string_view, int64_t>> entries) {
    Dict d;
    for (const auto& [k, v] : entries) dict_map_insert(d.make_mut(), Str(k), Value::integer(v));
    return d;
}

// `name` must be bound to a function in the type's scope.
const Func& method(const Type& type, std::string_view name) {
    const Binding* b = type_scope(type).get(name);
    EXPECT_NE(b, nullptr) << name;
    return b->value.func();
}

TEST(Scope, RebindingKeepsTheFirstPositionAndTheLaterValue) {
    Scope scope;
    scope_define(scope, "a", Value::integer(1));
    scope_define(scope, "b", Value::integer(2));
    // `again` refers to the binding stored in the map, so its span shows that the whole binding
    // was replaced and not just the value.
    Binding& again = scope_insert(scope, Str("a"), Binding(Value::integer(3), kS1));
    EXPECT_EQ(again.span, kS1);
    // Removing `a` and appending it again would give `b`, `a` here.
    EXPECT_EQ(scope_names(scope), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(scope.get("a")->value.as_int(), 3);
}

TEST(Binding, CloneUnderANewKindSharesTheValueAndCopiesTheNote) {
    const Content body = text_elem_packed(Str("x"));
    // Reads the content's reference count anew on each call, so the test can compare a difference
    // and need not know the absolute count.
    const auto count = [&] { return body.header().ref_count.load(); };
    Binding original(Value(body), Span::from_raw(0x0001'0000'0000'0007));
    original.category = Category::Text;
    original.deprecation = std::make_unique<Deprecation>(Deprecation{Str("use y"), Str("0.15.0")});
    const int64_t before = count();

    const Binding copy = value_entry_clone(original, BindingKind::CapturedByFunction);
    // One more reference means that the clone took a share of the content block; a deep copy would
    // leave the count as it was.
    EXPECT_EQ(count(), before + 1);
    EXPECT_TRUE(copy.value.content().shares_block_with(body));
    EXPECT_EQ(copy.span, original.span);
    EXPECT_EQ(copy.category, std::optional(Category::Text));
    EXPECT_EQ(copy.kind, BindingKind::CapturedByFunction);
    EXPECT_EQ(original.kind, BindingKind::Normal);
    ASSERT_TRUE(copy.deprecation);
    // Each binding owns its record through a `unique_ptr`, so the same address in both would mean
    // releasing it twice.
    EXPECT_NE(copy.deprecation.get(), original.deprecation.get());
    EXPECT_EQ(copy.deprecation->message.view(), "use y");
    EXPECT_EQ(copy.deprecation->until->view(), "0.15.0");
}

TEST(Module, BuiltInModulesShareTheEmptyContentAndHaveNoFile) {
    Scope scope;
    scope_define(scope, "x", Value::integer(1));
    // The scope is moved into the module, which is why `x` is read back through `m.body().scope`.
    const Module m = module_new("a-rather-long-module-name", std::move(scope));
    ASSERT_NE(m.name(), nullptr);
    EXPECT_EQ(m.name()->view(), "a-rather-long-module-name");
    EXPECT_FALSE(m.body().file.has_value());
    // Compares the block and not the content: an equal but separately allocated empty content
    // would fail.
    EXPECT_TRUE(m.body().content.shares_block_with(content_empty_static()));
    EXPECT_EQ(m.body().scope.get("x")->value.as_int(), 1);
}

TEST(Dict, InsertReplacesInPlaceAndTakeKeepsTheOrder) {
    Dict d = dict_of({{"a", 1}, {"b", 2}});
    // Replacing reports the existing slot, index 0, and hands back the old value 1. Appending `c`
    // below reports the new last slot, index 2, and no old value.
    auto replaced = dict_map_insert(d.make_mut(), Str("a"), Value::integer(10));
    EXPECT_EQ(replaced.index, 0u);
    ASSERT_TRUE(replaced.replaced.has_value());
    EXPECT_EQ(replaced.replaced->as_int(), 1);
    auto appended = dict_map_insert(d.make_mut(), Str("c"), Value::integer(3));
    EXPECT_EQ(appended.index, 2u);
    EXPECT_FALSE(appended.replaced.has_value());
    EXPECT_EQ(dict_keys(d), (std::vector<std::string>{"a", "b", "c"}));

    // Taking from a shared dictionary leaves the other holder's copy alone.
    const Dict other = d;
    // `d` and `other` hold the same entries here, so the removal has to work on a map of `d`'s
    // own. In `d`, `c` then moves from index 2 to 1; in `other` it stays at 2.
    HintedResult<Value> taken = dict_take(d, "b");
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->as_int(), 2);
    EXPECT_EQ(dict_keys(d), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(dict_keys(other), (std::vector<std::string>{"a", "b", "c"}));
    // Looks up a key behind the gap: a position left stale by the removal would miss `c` or find
    // another value.
    EXPECT_EQ(dict_get(d.map(), "c")->as_int(), 3);
    EXPECT_EQ(dict_get(d.map(), "b"), nullptr);
}

TEST(Dict, TakingAMissingKeyNamesItQuoted) {
    Dict empty;
    HintedResult<Value> r = dict_take(empty, "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error()[0].view(), "dictionary does not contain key \"x\"");
    Dict one = dict_of({{"a", 1}});
    EXPECT_FALSE(dict_take(one, "b"));
    // A failed take must leave the dictionary as it was.
    EXPECT_EQ(one.size(), 1u);
}

TEST(Dict, ShiftAndUnwrap) {
    Dict d = dict_of({{"a", 1}, {"b", 2}, {"c", 3}});
    // Takes out the entry at index 0. The two behind it move down by one, and the lookup of `c`
    // shows that keys are still found at their new positions.
    auto [key, value] = dict_shift_indices(dict_make_mut(d), 0);
    EXPECT_EQ(key.view(), "a");
    EXPECT_EQ(value.as_int(), 1);
    EXPECT_EQ(dict_get(d.map(), "c")->as_int(), 3);

    const Dict shared = d;
    // `shared` holds the same entries, so they cannot be moved out of `d`; they are copied, and
    // `shared` still has its two.
    OrderedMap<Value> copied = dict_unwrap_or_clone(d);
    EXPECT_EQ(copied.size(), 2u);
    EXPECT_EQ(shared.size(), 2u);
}

TEST(Dict, UnexpectedKeys) {
    const std::string_view ab[] = {"a", "b"};
    // Used with the leftover keys `x` and `y`. The function takes what is left in the dictionary
    // as unexpected without comparing it with the accepted names, so `x` shows up on both sides of
    // that message.
    const std::string_view none[] = {"x"};
    // `left` holds the keys nobody has taken, `accepted` the valid names if there are any to list,
    // and `message` the complete text. The rows cover how one, two and three names are joined, and
    // a key with a space in it.
    struct Case {
        std::vector<std::string_view> left;
        std::optional<std::span<const std::string_view>> accepted;
        std::string_view message;
    } cases[] = {
        {{"x"}, std::span<const std::string_view>(ab), "unexpected key \"x\", valid keys are \"a\" and \"b\""},
        {{"A", "B", "C"}, std::nullopt, "unexpected keys \"A\", \"B\", and \"C\""},
        {{"x", "y"}, std::span<const std::string_view>(none), "unexpected keys \"x\" and \"y\", valid keys are \"x\""},
        {{"a b"}, std::nullopt, "unexpected key \"a b\""},
    };
    for (const Case& c : cases) {
        Dict d;
        // The values are `none` because only the names reach the message.
        for (std::string_view k : c.left) dict_map_insert(d.make_mut(), Str(k), Value::none());
        Result<void, HintedString> r = dict_finish_unexpected_keys(d, c.accepted);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().size(), 1u);
        EXPECT_EQ(r.error()[0].view(), c.message);
    }
    // An empty dictionary succeeds even when valid names are given.
    EXPECT_TRUE(dict_finish_unexpected_keys(Dict(), std::span<const std::string_view>(ab)));
}

TEST(ColorScope, FortyBindingsInOrder) {
    const Scope& scope = type_scope(value_kind_type(ValueKind::Color));
    const std::vector<std::string> expected = {
        "black", "gray", "white", "silver", "navy", "blue", "aqua", "teal", "eastern", "purple",
        "fuchsia", "maroon", "red", "orange", "yellow", "olive", "green", "lime", "map", "luma",
        "oklab", "oklch", "linear-rgb", "rgb", "cmyk", "hsl", "hsv", "components", "space", "to-hex",
        "lighten", "darken", "saturate", "desaturate", "negate", "rotate", "mix", "transparentize", "opacify", "spot",
    };
    // A name added, dropped or moved fails this comparison, so a change to the color scope has to
    // change the list above too.
    EXPECT_EQ(scope_names(scope), expected);
    EXPECT_TRUE(scope.setting);
    EXPECT_FALSE(scope.category.has_value());

    const Color gray = scope.get("gray")->value.color();
    EXPECT_EQ(gray.space(), ProcessSpace::Luma);
    // The component is a float between 0 and 1. Scaling by 255 and rounding gives back the byte
    // without relying on an exact float.
    EXPECT_EQ(std::lround(gray.process().c[0] * 255.0f), 0xAA);
    EXPECT_EQ(color_to_hex(scope.get("red")->value.color()).view(), "#ff4136");
    EXPECT_EQ(color_to_hex(scope.get("navy")->value.color()).view(), "#001f3f");
    EXPECT_EQ(color_to_hex(scope.get("lime")->value.color()).view(), "#01ff70");
    // Types are compared by address here, so this has to be the very `kSpotColorantType` object.
    EXPECT_EQ(&scope.get("spot")->value.type(), &kSpotColorantType);
    EXPECT_EQ(scope.get("rgb")->value.func().as_native().name, "rgb");
    for (const auto& entry : scope.map()) {
        // These are the marks that `scope_define` leaves on a binding; an entry bound with a span,
        // another kind or a deprecation record fails here.
        EXPECT_TRUE(entry.value.span.is_detached());
        EXPECT_EQ(entry.value.kind, BindingKind::Normal);
        EXPECT_EQ(entry.value.deprecation, nullptr);
    }

    // The maps module is built once; the scope holds a share of it.
    const Module& map = scope.get("map")->value.module();
    EXPECT_TRUE(map.shares_body_with(color_maps_module()));
    EXPECT_EQ(map.name()->view(), "map");
}

TEST(ColorScope, MethodsAreTheRealRecords) {
    TestEngine t;
    const Func f = Func::native(*color_function("mix"));
    // Without colors there are no weights to give a positive sum, so the function itself fails.
    // The error carries `kS1`, the span of the argument list.
    SourceResult<Value> r = t.call(f, args_of({}, kS1));
    EXPECT_EQ(only_error(r), "sum of weights must be positive");
    EXPECT_EQ(r.error()[0].span, kS1);
}

// Test natives for the dictionary methods.
SourceResult<Value> double_wrapper(Engine&, Tracked<Context>, Args& args) {
    // `TRY` returns early when the argument is missing or no integer, and `args_finish` fails on
    // leftovers, so the result is computed only for exactly one integer.
    const int64_t v = TRY(args_expect<int64_t>(args, "value"));
    TRY(args_finish(args));
    return Value::integer(2 * v);
}
SourceResult<Value> is_odd_wrapper(Engine&, Tracked<Context>, Args& args) {
    const int64_t v = TRY(args_expect<int64_t>(args, "value"));
    TRY(args_finish(args));
    // Compared with 0 and not with 1, since `%` keeps the sign in C++: -3 % 2 is -1, and -3 is
    // odd.
    return Value::boolean(v % 2 != 0);
}
// Hands its argument back, so given to `filter` with integer values it is a test that answers no
// boolean.
SourceResult<Value> echo_wrapper(Engine&, Tracked<Context>, Args& args) {
    Value v = TRY(args_expect<Value>(args, "value"));
    TRY(args_finish(args));
    return v;
}
// `constinit` requires constant initialization, so these records do not depend on the order in
// which other static objects are set up.
constinit const NativeFunc kDouble{.name = "double", .wrapper = &double_wrapper};
constinit const NativeFunc kIsOdd{.name = "is-odd", .wrapper = &is_odd_wrapper};
constinit const NativeFunc kEcho{.name = "echo", .wrapper = &echo_wrapper};

TEST(DictType, ScopeOrder) {
    EXPECT_EQ(scope_names(type_scope(value_kind_type(ValueKind::Dict))),
              (std::vector<std::string>{"len", "at", "insert", "remove", "keys", "values", "pairs", "filter", "map"}));
    EXPECT_EQ(type_constructor(value_kind_type(ValueKind::Dict))->title, "Construct");
}

TEST(DictType, MapFilterPairs) {
    TestEngine t;
    const Type& type = value_kind_type(ValueKind::Dict);
    // The keys are not in alphabetical order, so a method that sorted them instead of following
    // insertion order would fail.
    const Dict d = dict_of({{"b", 1}, {"a", 2}, {"c", 3}});

    SourceResult<Value> mapped = t.call(method(type, "map"), args_of({arg_positional(Value(d)),
                                                                      arg_positional(Value(Func::native(kDouble)))}));
    ASSERT_TRUE(mapped) << only_error(mapped);
    EXPECT_EQ(dict_keys(mapped->dict()), (std::vector<std::string>{"b", "a", "c"}));
    // `c` held 3, and `double` makes it 6; mapping changes the values and leaves keys and order
    // alone.
    EXPECT_EQ(dict_get(mapped->dict().map(), "c")->as_int(), 6);

    SourceResult<Value> kept = t.call(method(type, "filter"), args_of({arg_positional(Value(d)),
                                                                       arg_positional(Value(Func::native(kIsOdd)))}));
    ASSERT_TRUE(kept) << only_error(kept);
    // 1 and 3 are odd, so only `a` with 2 is dropped; the others keep their relative order.
    EXPECT_EQ(dict_keys(kept->dict()), (std::vector<std::string>{"b", "c"}));

    // A test that does not answer a boolean fails at the test's span.
    SourceResult<Value> bad = t.call(method(type, "filter"), args_of({arg_positional(Value(d)),
                                                                      arg_positional(Value(Func::native(kEcho, kS1)))}));
    EXPECT_EQ(only_error(bad), "expected boolean, found integer");
    // Here `kS1` belongs to the function passed in and not to the argument list, so the test tells
    // the two places apart.
    EXPECT_EQ(bad.error()[0].span, kS1);

    SourceResult<Value> pairs = t.call(method(type, "pairs"), args_of({arg_positional(Value(d))}));
    ASSERT_TRUE(pairs) << only_error(pairs);
    ASSERT_EQ(pairs->array().size(), 3u);
    // Each pair is itself an array of two, first the key as a string and then the value, here "b"
    // and 1.
    const Array& first = pairs->array()[0].array();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].str().view(), "b");
    EXPECT_EQ(first[1].as_int(), 1);

    // `self` must be a dictionary.
    SourceResult<Value> not_dict = t.call(method(type, "pairs"), args_of({arg_positional(Value::integer(1), kS1)}));
    EXPECT_EQ(only_error(not_dict), "expected dictionary, found integer");
    EXPECT_EQ(not_dict.error()[0].span, kS1);
    // `self` is an ordinary first argument of the method, so leaving it out is reported as a
    // missing argument.
    EXPECT_EQ(only_error(t.call(method(type, "pairs"), args_of({}))), "missing argument: self");
}

} // namespace
} // namespace glyve::scope_test

namespace glyve::scope_test {
namespace {

// Flattens the message and its hints, in that order, into plain strings, so that one comparison
// covers the whole error.
std::vector<std::string> texts(const HintedString& h) {
    std::vector<std::string> out;
    for (const Str& s : h) out.push_back(s.to_string());
    return out;
}

TEST(VariableErrors, MessagesAndHints) {
    using V = std::vector<std::string>;
    // Each row holds the complete expected list, so a surplus hint fails as much as a missing one.
    // The `true` row sets `in_global` to show that the literal hint goes first, and the accented
    // row shows that spacing goes by character and not by byte.
    const struct {
        HintedString got;
        V want;
    } rows[] = {
        {unknown_variable_error("foo"), V{"unknown variable: foo"}},
        {unknown_variable_error("a-b"),
         V{"unknown variable: a-b",
           "if you meant to use subtraction, try adding spaces around the minus sign: `a - b`"}},
        {unknown_variable_error("a-b-c"),
         V{"unknown variable: a-b-c",
           "if you meant to use subtraction, try adding spaces around the minus signs: `a - b - c`"}},
        {unknown_variable_error_hinted("true", true),
         V{"unknown variable: true", "if you meant to use a literal, try adding a hash before it: `#true`"}},
        {unknown_variable_error_hinted("rgb", true),
         V{"unknown variable: rgb", "`rgb` is not available directly in math, but is in the standard library",
           "to access `rgb` in code mode you can add a hash: `#rgb`",
           "or access `rgb` in math mode by using the `std` module: `std.rgb`"}},
        {unknown_variable_error_hinted("abc", false),
         V{"unknown variable: abc",
           "if you meant to display multiple letters as is, try adding spaces between each letter: `a b c`",
           "or if you meant to display this as text, try placing it in quotes: `\"abc\"`"}},
        {unknown_variable_error_hinted("\u00e9t\u00e9", false),
         V{"unknown variable: \u00e9t\u00e9",
           "if you meant to display multiple letters as is, try adding spaces between each letter: `\u00e9 t \u00e9`",
           "or if you meant to display this as text, try placing it in quotes: `\"\u00e9t\u00e9\"`"}},
        {cannot_mutate_constant_error("x"), V{"cannot mutate a constant: x"}},
    };
    for (const auto& row : rows) EXPECT_EQ(texts(row.got), row.want);
}

TEST(VariableErrors, InPlaceRemoveOnTheHeldArray) {
    Array xs;
    for (int64_t n : {1, 2, 3}) xs.push_back(Value::integer(n));
    const Array before = xs;

    // A negative index counts from the end: with three items, -1 means index 2, whose value is 3.
    Result<Value, Str> last = array_remove_or_default(xs, -1, std::nullopt);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->as_int(), 3);
    EXPECT_EQ(xs.size(), 2u);
    EXPECT_EQ(before.size(), 3u); // the other holder keeps its items

    Array full = before;
    // Index 3 is one past the last of three items, so nothing is removed and the default 9 comes
    // back.
    Result<Value, Str> fallback = array_remove_or_default(full, 3, Value::integer(9));
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->as_int(), 9);
    EXPECT_EQ(full.size(), 3u);

    // The same index without a default is an error that names index and length, and the array
    // again keeps its items.
    Result<Value, Str> missing = array_remove_or_default(full, 3, std::nullopt);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().view(), "array index out of bounds (index: 3, len: 3) and no default value was specified");
    EXPECT_EQ(full.size(), 3u);
}

} // namespace
} // namespace glyve::scope_test
