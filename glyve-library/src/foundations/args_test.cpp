/*
 * Exercises the argument-list operations directly on hand-built lists, then through native
 * functions run by a `TestEngine`. The direct tests check which items an operation removes, the
 * order of those that stay and the span an error carries. The engine tests call whole functions:
 * the sequence and styled constructors, the constructor and methods of the arguments type, and the
 * spot color tint. For a method, the list under test is itself a value, passed as the first
 * positional item of a second, outer list. The helpers keep value, argument and list spans apart,
 * so comparing a span shows which of the three was used.
 */
#include "glyve-library/src/foundations/args.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/color.hpp"
#include "glyve-library/src/foundations/color_scope.hpp"
#include "glyve-library/src/foundations/dict.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-utils/src/testing/alloc_counter.hpp"

namespace glyve {
namespace {

using testing::AllocationCount;
using testing::args_of;
using testing::only_error;
using testing::TestEngine;

Span at_span(uint32_t start) { return span_from_range(*FileId::from_raw(1), start, start + 1); }
// Starts above each item span used here (the largest `at` is 10, giving 60 for the argument), so
// list errors stand out.
const Span kList = span_from_range(*FileId::from_raw(1), 100, 200);

// The value is at `at` and the whole argument at `at + 50`. The later assignment is needed because
// `arg_positional` gives both spans the same place.
Arg pos(Value v, uint32_t at) {
    Arg a = arg_positional(std::move(v), at_span(at));
    a.span = at_span(at + 50);
    return a;
}
// Spaced like `pos`: a named item at 7 has its value at 7 and its argument, name included, at 57.
Arg named(std::string_view name, Value v, uint32_t at) {
    Arg a = arg_named(name, std::move(v), at_span(at));
    a.span = at_span(at + 50);
    return a;
}
Value i(int64_t v) { return Value::integer(v); }

// The positional 9 between the two `x` items must survive: removing by name closes the gaps around
// it without taking it.
TEST(ArgsNamed, LastOccurrenceWinsAndAllAreRemoved) {
    Args args = args_of({named("x", i(1), 1), pos(i(9), 2), named("x", i(2), 3)});
    SourceResult<std::optional<int64_t>> x = args_named<int64_t>(args, "x");
    ASSERT_TRUE(x);
    EXPECT_EQ(x->value(), 2);
    ASSERT_EQ(args.items.size(), 1u);
    EXPECT_FALSE(args.items[0].name);
    // A name that does not occur is a success holding an empty optional, not an error.
    EXPECT_FALSE(args_named<int64_t>(args, "y")->has_value());
}

// The first `x` is taken out before its cast is tried, so the failure leaves one item, the valid
// one at 3.
TEST(ArgsNamed, AWrongFirstOccurrenceFailsAtItsValue) {
    Args args = args_of({named("x", Value("no"), 1), named("x", i(2), 3)});
    SourceResult<std::optional<int64_t>> x = args_named<int64_t>(args, "x");
    EXPECT_EQ(only_error(x), "expected integer, found string");
    EXPECT_EQ(x.error()[0].span, at_span(1));
    // The later occurrence stays for the finish to report.
    EXPECT_EQ(args.items.size(), 1u);
}

TEST(ArgsFinish, ReportsTheFirstLeftoverAtItsArgumentSpan) {
    Args two = args_of({pos(i(1), 1), pos(i(2), 2)}, kList);
    SourceResult<void> r = args_finish(two);
    EXPECT_EQ(only_error(r), "unexpected argument");
    // 51 is 1 + 50: a leftover is reported over its whole argument, unlike a cast failure. The
    // second leftover, at 52, gets no error of its own.
    EXPECT_EQ(r.error()[0].span, at_span(51));
    // Finishing empties the list even when it fails, so a leftover cannot be reported twice.
    EXPECT_TRUE(two.items.empty());

    Args one = args_of({named("x", i(1), 1)});
    EXPECT_EQ(only_error(args_finish(one)), "unexpected argument: x");
    Args none = args_of({});
    EXPECT_TRUE(args_finish(none));
}

TEST(ArgsExpect, MissingAndPositionalGivenByName) {
    // Nothing positional is left to take, but a named item carries the parameter's name, so the
    // error explains that instead of calling it missing. It points at 57, the whole argument,
    // since the name is what has to go.
    Args named_body = args_of({named("body", Value("b"), 7)}, kList);
    SourceResult<Content> r = args_expect_content(named_body);
    EXPECT_EQ(only_error(r), "the argument `body` is positional");
    EXPECT_EQ(r.error()[0].span, at_span(57));
    ASSERT_EQ(r.error()[0].hints.size(), 1u);
    EXPECT_EQ(r.error()[0].hints[0].text.view(), "try removing `body:`");

    Args empty = args_of({}, kList);
    SourceResult<Content> missing = args_expect_content(empty);
    EXPECT_EQ(only_error(missing), "missing argument: body");
    EXPECT_EQ(missing.error()[0].span, kList);

    // An item is present but of the wrong type, so this is a cast failure at the value span 4 and
    // not a missing argument.
    Args wrong = args_of({pos(i(5), 4)});
    SourceResult<Content> cast = args_expect_content(wrong);
    EXPECT_EQ(only_error(cast), "expected content, found integer");
    EXPECT_EQ(cast.error()[0].span, at_span(4));
}

// Three removals from a shared list must cost one allocation: the first copies the list, and the
// next two work on the copy, which has no other holder.
TEST(ArgsEat, TakesTheFirstPositionalAndCopiesASharedListOnce) {
    Args args = args_of({named("n", i(0), 1), pos(i(1), 2), pos(i(2), 3), pos(i(3), 4)});
    // Keeps a second holder of the same storage alive. Without it the list would not be shared and
    // the copy would not be tested.
    const Args other = args;
    // Counting starts after both lists exist, so the allocations made to build them are left out.
    AllocationCount count;
    for (int64_t want = 1; want <= 3; ++want) {
        SourceResult<std::optional<int64_t>> v = args_eat<int64_t>(args);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->value(), want);
    }
    EXPECT_EQ(count.since(), 1u);
    // The item left is named, so the positional taker finds nothing and leaves it in place.
    EXPECT_FALSE(args_eat<int64_t>(args)->has_value());
    EXPECT_EQ(args.items.size(), 1u);
    // The other holder still has all four items, so the removals did not reach through the shared
    // storage.
    EXPECT_EQ(other.items.size(), 4u);
}

TEST(ArgsFind, TakesTheFirstPositionalOfItsTypeWhereverItStands) {
    // The named string comes first and the integer 1 second, and both must be passed over: the one
    // because it has a name, the other because it does not cast to a string. "second" would fit
    // too, but the search stops at the first match.
    Args args = args_of({named("s", Value("named"), 1), pos(i(1), 2), pos(Value("first"), 3), pos(i(2), 4),
                         pos(Value("second"), 5)});
    SourceResult<std::optional<Spanned<Str>>> s = args_find_spanned<Str>(args);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->has_value());
    EXPECT_EQ((*s)->value.view(), "first");
    EXPECT_EQ((*s)->span, at_span(3));
    // The rest keep their order.
    ASSERT_EQ(args.items.size(), 4u);
    // With the item at 3 gone, indexes 1 to 3 hold the values from 2, 4 and 5. Index 0 is still
    // the named string.
    EXPECT_EQ(args.items[1].value_span, at_span(2));
    EXPECT_EQ(args.items[2].value_span, at_span(4));
    EXPECT_EQ(args.items[3].value_span, at_span(5));

    // The sole boolean is named, so the search finds no match and must leave both items in the
    // list.
    Args ints = args_of({named("b", Value::boolean(true), 1), pos(i(1), 2)});
    EXPECT_FALSE(args_find<bool>(ints)->has_value());
    EXPECT_EQ(ints.items.size(), 2u);
}

// The positional values sit at 1, 3 and 5 with named items between them. The two integers fail and
// both errors are returned in item order; "a" casts, but its result is dropped with the failure.
TEST(ArgsAllContent, CollectsEveryFailureAndKeepsNamedItems) {
    Args args = args_of({pos(Value("a"), 1), named("n", i(0), 2), pos(i(1), 3), named("m", i(0), 4), pos(i(2), 5)});
    SourceResult<CowVec<Content>> r = args_all_content(args);
    ASSERT_FALSE(r);
    ASSERT_EQ(r.error().size(), 2u);
    EXPECT_EQ(r.error()[0].span, at_span(3));
    EXPECT_EQ(r.error()[1].span, at_span(5));
    EXPECT_EQ(r.error()[1].message.view(), "expected content, found integer");
    // The positional items are gone even though the call failed, because they are all taken out
    // before the first cast.
    ASSERT_EQ(args.items.size(), 2u);
    EXPECT_EQ(args.items[0].name->view(), "n");
    EXPECT_EQ(args.items[1].name->view(), "m");

    // None casts to content as well, so it counts as a second child and is not skipped.
    Args good = args_of({pos(Value("a"), 1), pos(Value::none(), 2)});
    SourceResult<CowVec<Content>> ok = args_all_content(good);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->size(), 2u);
    EXPECT_TRUE(good.items.empty());
}

TEST(ArgsExpectChildren, ABadItemFailsAtTheArrayArgument) {
    Array items;
    items.push_back(Value("a"));
    items.push_back(i(1));
    // The items inside the array have no spans of their own, so the bad integer is reported at 6,
    // the value span of the array argument.
    Args args = args_of({pos(Value::from_array(items), 6)}, kList);
    SourceResult<CowVec<Content>> r = args_expect_children(args);
    EXPECT_EQ(only_error(r), "expected content, found integer");
    EXPECT_EQ(r.error()[0].span, at_span(6));
    Args none = args_of({}, kList);
    EXPECT_EQ(only_error(args_expect_children(none)), "missing argument: children");
}

TEST(StructuralConstructors, SequenceAndStyled) {
    TestEngine t;
    Array items;
    items.push_back(Value("a"));
    items.push_back(Value("b"));
    SourceResult<Value> seq = t.call(Func::element(SequenceElem::kElement), args_of({pos(Value::from_array(items), 1)}));
    ASSERT_TRUE(seq) << only_error(seq);
    EXPECT_EQ(content_fields<SequenceElem>(seq->content()).children.size(), 2u);
    // The argument had a span but the content built from it is detached; the constructor does not
    // pass the span on.
    EXPECT_TRUE(seq->content().span().is_detached());

    const Func styled = Func::element(StyledElem::kElement);
    SourceResult<Value> ok = t.call(styled, args_of({pos(Value("x"), 1), pos(Value::from_styles(Styles()), 2)}));
    ASSERT_TRUE(ok) << only_error(ok);
    EXPECT_TRUE(content_is<StyledElem>(ok->content()));
    // The parameters are taken in order, body and then styles, so the 3 in second place is cast as
    // styles and fails at its own value span.
    SourceResult<Value> bad = t.call(styled, args_of({pos(Value("x"), 1), pos(i(3), 2)}));
    EXPECT_EQ(only_error(bad), "expected styles, found integer");
    EXPECT_EQ(bad.error()[0].span, at_span(2));
    EXPECT_EQ(only_error(t.call(styled, args_of({pos(Value("x"), 1)}))), "missing argument: styles");
    // Both parameters are satisfied here, so the third item is left for the finishing step to
    // reject.
    SourceResult<Value> extra = t.call(styled, args_of({pos(Value("x"), 1), pos(Value::from_styles(Styles()), 2),
                                                        pos(i(3), 3)}));
    EXPECT_EQ(only_error(extra), "unexpected argument");
}

// The arguments type, called through its scope.
const Func& method(std::string_view name) {
    // `name` must be in the scope, because the entry found is dereferenced without a check.
    return type_scope(value_kind_type(ValueKind::Args)).get(name)->value.func();
}

// Passes `self` as the first positional item, the way a method receives its receiver, and appends
// `more` behind it. Items of `self` are therefore data, while those in `more` are the call's real
// arguments.
SourceResult<Value> call_method(TestEngine& t, std::string_view name, const Args& self, std::initializer_list<Arg> more) {
    Args args = args_of({arg_positional(Value::from_args(self))}, kList);
    for (const Arg& a : more) args.items.push_back(a);
    return t.call(method(name), std::move(args));
}

TEST(ArgsType, ScopeOrderAndConstructor) {
    std::vector<std::string> names;
    for (const auto& entry : type_scope(value_kind_type(ValueKind::Args)).map()) names.push_back(entry.key.to_string());
    // Comparing vectors makes the order part of the check, so moving a method within the scope
    // fails this test as well as adding one.
    EXPECT_EQ(names, (std::vector<std::string>{"len", "at", "pos", "named", "filter", "map"}));

    TestEngine t;
    const Func ctor = Func::native(*type_constructor(value_kind_type(ValueKind::Args)));
    SourceResult<Value> empty = t.call(ctor, args_of({}));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->args().items.empty());
    // The constructor accepts whatever it is given, positional or named, and keeps the list's span
    // instead of rejecting leftovers.
    SourceResult<Value> some = t.call(ctor, args_of({pos(i(1), 1), named("a", i(2), 2)}, kList));
    ASSERT_TRUE(some);
    EXPECT_EQ(some->args().span, kList);
    EXPECT_EQ(some->args().items.size(), 2u);
}

TEST(ArgsType, At) {
    TestEngine t;
    // An integer key counts positional items only, so this list has two, the 1 and the 3, and
    // valid indexes run from -2 to 1. Key 1 gives 3, stepping over the named `a`. Among the cases,
    // INT64_MIN matters because its negation does not fit in `int64_t`.
    const Args self = args_of({pos(i(1), 1), named("a", i(2), 2), pos(i(3), 3)});
    struct Case {
        Value key;
        // A fallback is passed as the named argument `default`. A case expects either `value` or
        // `error`; an empty `value` selects the error check.
        std::optional<Value> fallback;
        std::optional<int64_t> value;
        std::string_view error;
    } cases[] = {
        {i(-1), std::nullopt, 3, ""},
        {i(1), std::nullopt, 3, ""},
        {i(0), std::nullopt, 1, ""},
        {i(-2), std::nullopt, 1, ""},
        {i(2), std::nullopt, std::nullopt, "no positional argument at index 2 and no default value was specified"},
        {i(-3), std::nullopt, std::nullopt, "no positional argument at index -3 and no default value was specified"},
        {i(INT64_MIN), std::nullopt, std::nullopt,
         "no positional argument at index -9223372036854775808 and no default value was specified"},
        {Value("a"), std::nullopt, 2, ""},
        {Value("b"), i(0), 0, ""},
        {Value("b"), std::nullopt, std::nullopt, "no named argument \"b\" and no default value was specified"},
        {Value::float64(1.0), std::nullopt, std::nullopt, "expected integer or string, found float"},
    };
    for (const Case& c : cases) {
        Args args = args_of({arg_positional(Value::from_args(self)), pos(c.key, 9)}, kList);
        if (c.fallback) args.items.push_back(named("default", *c.fallback, 10));
        SourceResult<Value> r = t.call(method("at"), std::move(args));
        if (c.value) {
            ASSERT_TRUE(r) << only_error(r);
            EXPECT_EQ(r->as_int(), *c.value);
        } else {
            EXPECT_EQ(only_error(r), c.error);
            // A key of the wrong type is a cast failure at the key's value span, 9. A key that
            // finds nothing is reported at the span of the whole call's list.
            const bool cast = c.error.starts_with("expected");
            EXPECT_EQ(r.error()[0].span, cast ? at_span(9) : kList) << c.error;
        }
    }
    EXPECT_EQ(only_error(call_method(t, "at", self, {})), "missing argument: key");
}

TEST(ArgsType, LenPosNamed) {
    TestEngine t;
    // The repeated `a` separates items from names: the length is 3, while the dictionary below has
    // 2 entries.
    const Args self = args_of({named("a", i(1), 1), named("b", i(2), 2), named("a", i(3), 3)});
    EXPECT_EQ(call_method(t, "len", self, {})->as_int(), 3);
    EXPECT_TRUE(call_method(t, "pos", self, {})->array().empty());
    SourceResult<Value> d = call_method(t, "named", self, {});
    ASSERT_TRUE(d);
    const Dict& dict = d->dict();
    ASSERT_EQ(dict.size(), 2u);
    EXPECT_EQ(dict.map().key(0).view(), "a");
    EXPECT_EQ(dict.map().key(1).view(), "b");
    // `a` holds its last value, 3, but keeps the place of its first occurrence, ahead of `b`.
    EXPECT_EQ(dict_get(dict.map(), "a")->as_int(), 3);

    const Args mixed = args_of({pos(i(1), 1), named("a", i(2), 2), pos(i(3), 3)});
    // Held by value because the call's result is a temporary that ends with this statement; a
    // reference into it would dangle.
    const Array p = call_method(t, "pos", mixed, {})->array();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[1].as_int(), 3);
    EXPECT_EQ(only_error(call_method(t, "len", mixed, {pos(i(1), 7)})), "unexpected argument");
}

// Follows the order native wrappers keep: take the parameter, finish the list, then compute. Its
// integer result suits `map`, and the same function later serves as a predicate with the wrong
// return type.
SourceResult<Value> negate_wrapper(Engine&, Tracked<Context>, Args& args) {
    const int64_t v = TRY(args_expect<int64_t>(args, "value"));
    TRY(args_finish(args));
    return i(-v);
}
SourceResult<Value> positive_wrapper(Engine&, Tracked<Context>, Args& args) {
    const int64_t v = TRY(args_expect<int64_t>(args, "value"));
    TRY(args_finish(args));
    return Value::boolean(v > 0);
}
constinit const NativeFunc kNegate{.name = "negate", .wrapper = &negate_wrapper};
constinit const NativeFunc kPositive{.name = "positive", .wrapper = &positive_wrapper};

TEST(ArgsType, FilterAndMap) {
    TestEngine t;
    const Args self = args_of({pos(i(1), 1), named("a", i(-2), 2), named("b", i(3), 3)}, kList);

    SourceResult<Value> kept = call_method(t, "filter", self, {pos(Value(Func::native(kPositive)), 8)});
    ASSERT_TRUE(kept) << only_error(kept);
    const Args& k = kept->args();
    // The new list is detached although `self` carried `kList`: it was not written anywhere in the
    // source.
    EXPECT_TRUE(k.span.is_detached());
    // Of 1, -2 and 3, the positive test drops the -2 named `a`. The survivors keep their form, one
    // positional and one called `b`.
    ASSERT_EQ(k.items.size(), 2u);
    EXPECT_FALSE(k.items[0].name);
    EXPECT_EQ(k.items[1].name->view(), "b");
    EXPECT_EQ(k.items[1].value_span, at_span(3)); // kept items are untouched

    SourceResult<Value> mapped = call_method(t, "map", self, {pos(Value(Func::native(kNegate)), 8)});
    ASSERT_TRUE(mapped) << only_error(mapped);
    const Args& m = mapped->args();
    EXPECT_TRUE(m.span.is_detached());
    ASSERT_EQ(m.items.size(), 3u);
    EXPECT_EQ(m.items[1].name->view(), "a");
    EXPECT_EQ(m.items[1].value.as_int(), 2);
    // A mapped value no longer comes from the expression at 2, so its value span is dropped. The
    // argument's own span, 2 + 50 = 52, and its name are kept.
    EXPECT_TRUE(m.items[1].value_span.is_detached());
    EXPECT_EQ(m.items[1].span, at_span(52));

    // The function gets a span of its own, 40, apart from the 8 where it is passed. The wrong
    // return type must be reported at 40, and the first item is enough to cause it, since negating
    // 1 gives an integer.
    const Span test_span = at_span(40);
    SourceResult<Value> bad = call_method(t, "filter", self, {pos(Value(Func::native(kNegate, test_span)), 8)});
    EXPECT_EQ(only_error(bad), "expected boolean, found integer");
    EXPECT_EQ(bad.error()[0].span, test_span);
}

// Builds a fresh colorant for each call, wrapped as a dynamic object, since the receiver here is
// not one of the built-in value kinds.
Value spot_value() {
    return Value(IntrusivePtr<DynObj>(make_counted<SpotColorant>(SpotNameKind::Custom, Str("Pantone 300"),
                                                                   ProcessColor::rgb(0, 0.4f, 0.7f))));
}

// Both ends of the range are allowed: 0.0 and 1.0 pass, -0.1 and 1.01 fail with separate messages.
// The range check comes after the cast, yet its error still lands on the value span 2.
TEST(SpotTint, BoundsAtTheValueSpan) {
    TestEngine t;
    const Func tint = Func::native(spot_tint_native());
    struct Case {
        double ratio;
        std::string_view error;
    } cases[] = {
        {-0.1, "spot color tint must be positive"},
        {1.01, "spot color tint must not exceed 100%"},
        {0.0, ""},
        {1.0, ""},
        {0.4, ""},
    };
    for (const Case& c : cases) {
        SourceResult<Value> r = t.call(tint, args_of({pos(spot_value(), 1), pos(Value(Ratio::of(c.ratio)), 2)}));
        if (c.error.empty()) {
            ASSERT_TRUE(r) << only_error(r);
            ASSERT_TRUE(r->color().is_spot());
            // An exact comparison of doubles: the tint must come back as it was given, without
            // rounding or a trip through a narrower type.
            EXPECT_EQ(r->color().tint().get(), c.ratio);
            EXPECT_EQ(r->color().colorant().name().view(), "Pantone 300");
        } else {
            EXPECT_EQ(only_error(r), c.error);
            EXPECT_EQ(r.error()[0].span, at_span(2));
        }
    }
    // The receiver is taken first, so an empty list names `self`; with it present, the next
    // missing parameter is `value`.
    EXPECT_EQ(only_error(t.call(tint, args_of({}))), "missing argument: self");
    EXPECT_EQ(only_error(t.call(tint, args_of({pos(spot_value(), 1)}))), "missing argument: value");
    SourceResult<Value> not_spot = t.call(tint, args_of({pos(i(1), 1), pos(Value(Ratio::of(0.5)), 2)}));
    EXPECT_EQ(only_error(not_spot), "expected spot colorant, found integer");
    EXPECT_EQ(not_spot.error()[0].span, at_span(1));
    // A bare integer 1 is not read as 100%; the tint has to be a ratio.
    SourceResult<Value> not_ratio = t.call(tint, args_of({pos(spot_value(), 1), pos(i(1), 2)}));
    EXPECT_EQ(only_error(not_ratio), "expected ratio, found integer");

    // The spot type: constructor "spot", scope {tint}.
    EXPECT_EQ(type_constructor(kSpotColorantType)->name, "spot");
    // The count pins the scope to `tint` alone, so giving the type another method means updating
    // this line.
    EXPECT_EQ(type_scope(kSpotColorantType).size(), 1u);
    EXPECT_NE(type_scope(kSpotColorantType).get("tint"), nullptr);
}

} // namespace
} // namespace glyve
