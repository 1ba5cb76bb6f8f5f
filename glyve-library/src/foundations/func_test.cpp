/*
 * Checks how callees become functions and how calls treat arguments, spans and errors, mostly by
 * running real calls through a TestEngine. Arguments are built with spans derived from small
 * numbers, so a test can tell from an error's span which argument it points at. Small native
 * functions and a closure routine defined here stand at the far end of some calls and record or
 * return what reached them. The globals they write to outlive a single test, so a test that
 * depends on a starting value sets it first.
 */
#include "glyve-library/src/foundations/func.hpp"

#include <gtest/gtest.h>

#include "glyve-library/src/foundations/bytes.hpp"
#include "glyve-library/src/foundations/closure.hpp"
#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/foundations/plugin.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/symbol_elem.hpp"
#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/foundations/ty.hpp"
#include "glyve-utils/src/test_threads.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::func_test {
namespace {

using testing::args_of;
using testing::only_error;
using testing::TestEngine;

// One-character spans in one file, so equal numbers mean equal spans.
Span at_span(uint32_t start) { return span_from_range(*FileId::from_raw(2), start, start + 1); }
// The span of a whole argument list, for tests that expect an error at the call and not at one
// argument.
const Span kList = span_from_range(*FileId::from_raw(2), 100, 200);

// The value sits at `at` and the argument as a whole at `at` + 50. An error at 52 thus points at
// the entire argument built with 2, an error at 3 at just the value of the one built with 3.
Arg pos(Value v, uint32_t at) {
    Arg a = arg_positional(std::move(v), at_span(at));
    a.span = at_span(at + 50);
    return a;
}
Arg named(std::string_view name, Value v, uint32_t at) {
    Arg a = arg_named(name, std::move(v), at_span(at));
    a.span = at_span(at + 50);
    return a;
}
Value i(int64_t v) { return Value::integer(v); }
Value sym(std::string_view text) { return Value(Symbol::single(text)); }

// Has a name but no constructor, to reach the error that prints the long name.
const Type kNoConstructorType{.short_name = "gadget", .long_name = "test gadget", .title = "Gadget"};

TEST(FuncFromValue, Callees) {
    const Func floor = *func_from_value(sym("⌊"));
    EXPECT_EQ(floor.kind(), FuncKind::Native);
    // Compares addresses: the symbol has to lead to the one static description, not to an equal
    // copy.
    EXPECT_EQ(&floor.as_native(), &floor_native());
    EXPECT_TRUE(floor.span().is_detached());
    EXPECT_EQ(&func_from_value(sym("⌈"))->as_native(), &ceil_native());

    const Func paren = *func_from_value(sym("("));
    EXPECT_EQ(paren.as_native().title, "() Left/Right");
    EXPECT_EQ(paren.as_native().docs, "Wraps an expression in ().");
    EXPECT_EQ(paren.as_native().name, "(..) => ..");
    // The title shows the pair, so this also checks that the opening ⎱ is matched with ⎰.
    EXPECT_EQ(func_from_value(sym("⎱"))->as_native().title, "⎱⎰ Left/Right");

    // A closing delimiter and a doubled opening one fail just like a plain letter: the lookup
    // needs exactly one opening symbol.
    struct Case {
        Value value;
        std::string_view error;
    } failures[] = {
        {sym("x"), "symbol x is not callable"},
        {sym(")"), "symbol ) is not callable"},
        {sym("(("), "symbol (( is not callable"},
        {Value(kNoConstructorType), "type test gadget does not have a constructor"},
        {i(1), "expected function, found integer"},
    };
    for (const Case& c : failures) {
        HintedResult<Func> r = func_from_value(c.value);
        ASSERT_FALSE(r) << c.error;
        EXPECT_EQ(r.error()[0].view(), c.error);
    }

    // The type `type` is itself callable, and its constructor is the native that determines a
    // value's type.
    const Func type_ctor = *func_from_value(Value(value_kind_type(ValueKind::Type)));
    EXPECT_EQ(&type_ctor.as_native(), &type_constructor_native());
}

// The children of an `LrElem`'s body sequence.
const ContentList& lr_children(const Value& v) {
    EXPECT_TRUE(content_is<LrElem>(v.content()));
    return content_fields<SequenceElem>(content_fields<LrElem>(v.content()).body).children;
}
std::string symbol_text(const Content& c) {
    EXPECT_TRUE(content_is<SymbolElem>(c));
    return content_fields<SymbolElem>(c).text.to_string();
}

TEST(SymbolFunctions, FloorAndDelimitersWrapTheirBody) {
    TestEngine t;
    const Content body = text_elem_packed(Str("x")).spanned(at_span(3));
    SourceResult<Value> floored = t.call(*func_from_value(sym("⌊")),
                                         args_of({pos(Value(body), 3), named("size", Value(Ratio::of(0.5)), 4)}));
    ASSERT_TRUE(floored) << only_error(floored);
    const ContentList& fc = lr_children(*floored);
    ASSERT_EQ(fc.size(), 3u);
    EXPECT_EQ(symbol_text(fc[0]), "⌊");
    // The body is placed in the sequence as the same shared block, not rebuilt.
    EXPECT_TRUE(fc[1].shares_block_with(body));
    EXPECT_EQ(symbol_text(fc[2]), "⌋");
    EXPECT_TRUE(fc[0].span().is_detached());
    // The delimiters have no span of their own, while the element around them takes the body's.
    EXPECT_EQ(floored->content().span(), at_span(3));
    EXPECT_EQ(content_fields<LrElem>(floored->content()).size->rel.get(), 0.5);

    SourceResult<Value> paren = t.call(*func_from_value(sym("(")), args_of({pos(Value(body), 3)}));
    ASSERT_TRUE(paren) << only_error(paren);
    EXPECT_EQ(symbol_text(lr_children(*paren)[0]), "(");
    EXPECT_EQ(symbol_text(lr_children(*paren)[2]), ")");
    // Without the argument the field stays unset, which differs from holding a default size.
    EXPECT_FALSE(content_fields<LrElem>(paren->content()).size.has_value());

    SourceResult<Value> swapped = t.call(*func_from_value(sym("⎱")), args_of({pos(Value(body), 3)}));
    EXPECT_EQ(symbol_text(lr_children(*swapped)[2]), "⎰");

    const Func floor = Func::native(floor_native());
    SourceResult<Value> none = t.call(floor, args_of({}, kList));
    EXPECT_EQ(only_error(none), "missing argument: body");
    // No argument exists to point at, so the error falls back to the span of the list.
    EXPECT_EQ(none.error()[0].span, kList);
    SourceResult<Value> two = t.call(floor, args_of({pos(Value("a"), 1), pos(Value("b"), 2)}));
    EXPECT_EQ(only_error(two), "unexpected argument");
    // The second argument was built with 2, so 2 + 50 shows that the leftover is reported as a
    // whole argument.
    EXPECT_EQ(two.error()[0].span, at_span(52));
}

TEST(LrElem, ConstructorJoinsItsArgumentsWithCommas) {
    EXPECT_EQ(LrElem::kElement.field_id("size"), std::optional<uint8_t>(0));
    EXPECT_EQ(LrElem::kElement.field_id("body"), std::optional<uint8_t>(1));
    TestEngine t;
    const Func lr = Func::element(LrElem::kElement);
    SourceResult<Value> r = t.call(lr, args_of({pos(Value("a"), 1), named("size", Value(Ratio::of(2)), 2),
                                                pos(Value("b"), 3)}));
    ASSERT_TRUE(r) << only_error(r);
    const Content& body = content_fields<LrElem>(r->content()).body;
    const ContentList& parts = content_fields<SequenceElem>(body).children;
    // Two positional arguments give three parts: a, the comma, b. The named `size` between them
    // adds neither a part nor a comma.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(symbol_text(parts[1]), ",");
    EXPECT_EQ(content_fields<TextElem>(parts[2]).text.view(), "b");

    SourceResult<Value> empty = t.call(lr, args_of({}));
    ASSERT_TRUE(empty);
    // With nothing to join, the body is the shared static empty content and no new block is made.
    EXPECT_TRUE(content_fields<LrElem>(empty->content()).body.shares_block_with(content_empty_static()));
    SourceResult<Value> bad = t.call(lr, args_of({pos(i(1), 1), pos(i(2), 2)}));
    ASSERT_FALSE(bad);
    // Both integers are reported, so the constructor goes on past the first bad argument.
    EXPECT_EQ(bad.error().size(), 2u);

    Args set_args = args_of({named("size", Value(Ratio::of(1.5)), 1)}, kList);
    SourceResult<Styles> set = LrElem::kElement.set(t.engine, set_args);
    ASSERT_TRUE(set);
    ASSERT_EQ(set->size(), 1u);
    // Field 0 is `size`, as checked at the top of this test; the unset `body` adds no style.
    EXPECT_EQ((*set)[0].style.property().field_id, 0);
}

TEST(FuncWith, StoredArgumentsComeFirst) {
    TestEngine t;
    // The constructor of the arguments type serves as the inner function because it returns the
    // list it was given, which makes the merged order visible.
    const Func arguments = Func::native(*type_constructor(value_kind_type(ValueKind::Args)), at_span(60));
    const Func& with = type_scope(value_kind_type(ValueKind::Func)).get("with")->value.func();
    const Func once = t.call(with, args_of({pos(Value(arguments), 1), pos(i(1), 2)}))->func();
    const Func twice = t.call(with, args_of({pos(Value(once), 1), pos(i(2), 2), named("k", i(9), 3)}))->func();
    EXPECT_EQ(twice.kind(), FuncKind::With);
    // Each `with` passes on the span of the function it wraps, so 60 survives two levels.
    EXPECT_EQ(twice.span(), at_span(60));

    SourceResult<Value> r = t.call(twice, args_of({pos(i(3), 4)}, kList));
    ASSERT_TRUE(r) << only_error(r);
    const Args& got = r->args();
    // One item from the first `with`, two from the second and one from the call, innermost first:
    // 1, 2, k: 9, 3. The named item keeps its place among the positional ones.
    ASSERT_EQ(got.items.size(), 4u);
    EXPECT_EQ(got.items[0].value.as_int(), 1);
    EXPECT_EQ(got.items[1].value.as_int(), 2);
    EXPECT_EQ(got.items[2].name->view(), "k");
    EXPECT_EQ(got.items[3].value.as_int(), 3);
    EXPECT_EQ(got.span, kList);

    // A detached call span reports at the inner function's span.
    const Func floor = Func::native(floor_native(), at_span(70));
    const Func floor_with = t.call(with, args_of({pos(Value(floor), 1)}))->func();
    SourceResult<Value> missing = t.call(floor_with, args_of({}));
    EXPECT_EQ(only_error(missing), "missing argument: body");
    // The call's list has no span here, so func_call_with takes 70 from the inner function.
    EXPECT_EQ(missing.error()[0].span, at_span(70));

    std::vector<std::string> names;
    for (const auto& entry : type_scope(value_kind_type(ValueKind::Func)).map()) names.push_back(entry.key.to_string());
    // Order counts in this comparison: the scope lists its entries as they were defined.
    EXPECT_EQ(names, (std::vector<std::string>{"with", "where"}));
}

TEST(FuncWith, DeepChainsCallAndDropOnAnOrdinaryThread) {
    // The fixed stack size matters: recursion through 100000 levels without growing the stack
    // could overflow it, in the call or in the release.
    on_8mib_thread([] {
        TestEngine t;
        Func f = Func::native(*type_constructor(value_kind_type(ValueKind::Args)));
        for (int n = 0; n < 100000; ++n) {
            // Each round moves the previous function into a new body, so each body holds the sole
            // reference to the next and the whole chain dies together.
            Args stored = args_of({arg_positional(i(n))});
            f = func_with(make_counted<WithBody>(std::move(f), std::move(stored)), Span::detached());
        }
        SourceResult<Value> r = t.call(f, args_of({}));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->args().items.size(), 100000u);
        // 0 was stored first and sits innermost, so it leads the merged list, and 99999 comes
        // last.
        EXPECT_EQ(r->args().items[0].value.as_int(), 0);
        EXPECT_EQ(r->args().items[99999].value.as_int(), 99999);
        f = Func::native(floor_native()); // releases the chain
    });
}

// A native whose wrapper forgets to finish: its result must be released
// when the call's own finish fails.
SourceResult<Value> sloppy_wrapper(Engine&, Tracked<Context>, Args&) {
    // Long enough that the string is meant to need its own allocation, so a memory checker would
    // notice if the failed call did not release it.
    return Value(std::string_view("a result long enough to live on the heap"));
}
constinit const NativeFunc kSloppy{.name = "sloppy", .wrapper = &sloppy_wrapper};

int g_body_runs = 0;
SourceResult<Value> careful_wrapper(Engine&, Tracked<Context>, Args& args) {
    // Finishing ahead of the counter is what the test relies on: a leftover argument has to stop
    // the body before it has any effect.
    TRY(args_finish(args));
    ++g_body_runs;
    return Value::none();
}
constinit const NativeFunc kCareful{.name = "careful", .wrapper = &careful_wrapper};

TEST(FuncCall, LeftoverArgumentsFailEvenAfterTheBody) {
    TestEngine t;
    SourceResult<Value> r = t.call(Func::native(kSloppy), args_of({pos(i(1), 1), pos(i(2), 2)}));
    EXPECT_EQ(only_error(r), "unexpected argument");
    // Two arguments are left over but one error comes back, at the first of them: 1 + 50.
    EXPECT_EQ(r.error()[0].span, at_span(51));

    g_body_runs = 0;
    SourceResult<Value> extra = t.call(Func::native(kCareful), args_of({named("x", i(1), 5)}));
    EXPECT_EQ(only_error(extra), "unexpected argument: x");
    EXPECT_EQ(extra.error()[0].span, at_span(55));
    // The count of 0 shows the error came from the wrapper's own check and not from the later one
    // in func_call.
    EXPECT_EQ(g_body_runs, 0);
    EXPECT_TRUE(t.call(Func::native(kCareful), args_of({})));
    EXPECT_EQ(g_body_runs, 1);
}

TEST(FuncCall, TypeAndRepr) {
    TestEngine t;
    const Func type = Func::native(type_constructor_native());
    SourceResult<Value> none = t.call(type, args_of({}, kList));
    EXPECT_EQ(only_error(none), "missing argument: value");
    EXPECT_EQ(none.error()[0].span, kList);
    // Compares addresses, since each value kind has one static type description.
    EXPECT_EQ(&t.call(type, args_of({pos(i(1), 1)}))->type(), &value_kind_type(ValueKind::Int));
    EXPECT_EQ(only_error(t.call(type, args_of({pos(i(1), 1), pos(i(2), 2)}))), "unexpected argument");

    SourceResult<Value> shown = t.call(Func::native(repr_native()), args_of({pos(Value("a\"b"), 1)}));
    ASSERT_TRUE(shown) << only_error(shown);
    // The result has six characters: the outer quotes, a, a backslash, the inner quote and b.
    EXPECT_EQ(shown->str().view(), "\"a\\\"b\"");
}

// The closure routine of the tests: answers the number of arguments.
int g_closure_calls = 0;
SourceResult<Value> count_arguments(const Func&, const Closure& closure, LibraryRef, Tracked<World>,
                                    Tracked<Introspector>, Tracked<Traced>, TrackedSink, Tracked<Route>,
                                    Tracked<Context>, Args args) {
    ++g_closure_calls;
    // Mixes both inputs into one number: two arguments and one positional parameter give 2 + 1 *
    // 100 = 102, so a lost argument or the wrong closure would show.
    return i(static_cast<int64_t>(args.items.size() + closure.num_pos_params * 100));
}

TEST(FuncCall, ClosuresGoThroughTheRoutine) {
    TestEngine t;
    auto body = make_counted<Closure>();
    body->num_pos_params = 1;
    const Func f = func_closure(std::move(body), at_span(1));
    // The routine is not set yet, so the call ends in call_closure with an error at the list's
    // span.
    EXPECT_EQ(only_error(t.call(f, args_of({}, kList))), "closure call: not available yet");
    t.routines.call_closure = &count_arguments;
    SourceResult<Value> r = t.call(f, args_of({pos(i(1), 1), pos(i(2), 2)}));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->as_int(), 102);
    // One call, not two: the first attempt failed before any routine could run.
    EXPECT_EQ(g_closure_calls, 1);
}

TEST(FuncCall, PluginArgumentsAreBytes) {
    TestEngine t;
    auto plugin = make_counted<PluginBody>(Bytes::from_vector({1, 2, 3}));
    const Func f = func_plugin(make_counted<PluginFuncBody>(std::move(plugin), Str("run")), at_span(1));
    SourceResult<Value> wrong = t.call(f, args_of({pos(i(1), 1), pos(Value(Bytes::from_vector({4})), 2), pos(i(3), 3)}));
    ASSERT_FALSE(wrong);
    // The bytes in the middle convert, the integers on both sides do not, and each gives its own
    // error.
    ASSERT_EQ(wrong.error().size(), 2u);
    EXPECT_EQ(wrong.error()[0].message.view(), "expected bytes, found integer");
    // A conversion error points at the value, 3, and not at the whole argument, 53.
    EXPECT_EQ(wrong.error()[1].span, at_span(3));
    SourceResult<Value> fails = t.call(f, args_of({pos(Value(Bytes::from_vector({4})), 2)}, kList));
    EXPECT_EQ(only_error(fails), "plugins are not supported yet");
    EXPECT_EQ(fails.error()[0].span, kList);
}

SourceResult<Value> emphasise_wrapper(Engine&, Tracked<Context>, Args& args) {
    Content body = TRY(args_expect_content(args, "body"));
    TRY(args_finish(args));
    // Appends to the content it was given, so the result shows both that the function ran and what
    // it received.
    return Value(content_add(std::move(body), text_elem_packed(Str("!"))));
}
constinit const NativeFunc kEmphasise{.name = "emphasise", .wrapper = &emphasise_wrapper};

TEST(Recipe, AFunctionTransformationIsCalledWithTheContent) {
    TestEngine t;
    const Recipe recipe{std::nullopt, Transformation(Func::native(kEmphasise)), Span::detached()};
    SourceResult<Content> r = recipe_apply(t.engine, t.context(), recipe, text_elem_packed(Str("hi")));
    ASSERT_TRUE(r) << only_error(r);
    const ContentList& parts = content_fields<SequenceElem>(*r).children;
    // The original text and the added mark, in that order.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(content_fields<TextElem>(parts[1]).text.view(), "!");

    SourceResult<Content> styled = content_styled_with_recipe(t.engine, t.context(), text_elem_packed(Str("hi")), recipe);
    ASSERT_TRUE(styled);
    // The result is the function's own sequence, so the recipe was applied at once and not kept as
    // a style around the text.
    EXPECT_TRUE(content_is<SequenceElem>(*styled));
}


Value g_usize_seen;
SourceResult<Value> usize_probe_wrapper(Engine&, Tracked<Context>, Args& args) {
    EXPECT_EQ(args.items.size(), 1u);
    g_usize_seen = args.items[0].value;
    // Reading the value does not take it out of the list; without this removal args_finish in
    // func_call would fail the call.
    args.items.remove(0);
    return Value::none();
}
constinit const NativeFunc kUsizeProbe{.name = "probe", .wrapper = &usize_probe_wrapper};

TEST(FuncCall, WithUsizeIsAnIntegerBelowTwoToTheSixtyThree) {
    TestEngine t;
    ASSERT_TRUE(call_func_with_usize(t.engine, t.context(), Func::native(kUsizeProbe), 3));
    ASSERT_TRUE(g_usize_seen.is(ValueKind::Int));
    EXPECT_EQ(g_usize_seen.as_int(), 3);
    // The first number that no longer fits a signed 64-bit integer.
    ASSERT_TRUE(call_func_with_usize(t.engine, t.context(), Func::native(kUsizeProbe), uint64_t{1} << 63));
    ASSERT_TRUE(g_usize_seen.is(ValueKind::Float));
    // A power of two is exact in a double, so comparing for equality is sound here.
    EXPECT_EQ(g_usize_seen.as_float(), 9223372036854775808.0);
    g_usize_seen = Value::none();
}

} // namespace
} // namespace glyve::func_test
