// Calls, closures, field access and mutation, evaluated from markup.

#include <gtest/gtest.h>

#include <pthread.h>

#include <string>
#include <vector>

#include "glyve-eval/src/eval.hpp"
#include "glyve-eval/src/eval_impl.hpp"
#include "glyve-eval/src/scopes.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/regex.hpp"
#include "glyve-library/src/foundations/array.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/foundations/version.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-library/src/foundations/closure.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/introspection/context_elem.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/placeholders.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/foundations/lr.hpp"
#include "glyve-library/src/foundations/symbol_elem.hpp"
#include "glyve-library/src/math/markup_elems.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve/testing/memory_world.hpp"
#include "glyve-utils/src/stack.hpp"
#include "glyve-utils/src/test_threads.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::calls_test {
namespace {

// An element with one style field, `size`, whose chain value defaults to
// 12, for the get rule.
ElementStore& widget_store() {
    // A function-local static is built on first use, so kWidget can refer to this function while
    // it is itself being initialised.
    static ElementStore store;
    return store;
}
// Built by a lambda that is called on the spot, so the array can be const. The getter ignores the
// chain it is given and answers 12 even under a set rule; tests that see 12 learn that the getter
// ran with a known context, not that a style was resolved.
const ElementField kWidgetFields[] = {[] {
    ElementField f;
    f.name = "size";
    f.settable = true;
    f.get_from_styles = [](const StyleChain&) -> std::optional<Value> { return Value::integer(12); };
    return f;
}()};
// Defined after kWidgetFields on purpose: objects at namespace scope within one source file are
// initialised in the order they are written, and this one uses the array.
const Element kWidget = [] {
    Element e;
    e.name = "widget";
    e.fields = kWidgetFields;
    // The id 0 is the position of `size` in kWidgetFields and is also written into the Property
    // made by the set function below. The three must agree.
    e.field_id = [](std::string_view name) -> std::optional<uint8_t> {
        return name == "size" ? std::optional<uint8_t>(0) : std::nullopt;
    };
    e.scope = [] { return Scope(); };
    e.store = &widget_store;
    // Takes `size` out of the arguments and nothing else. A call without it gives an empty style
    // list, and a stray `foo: 1` is left in the arguments, where it is reported as unexpected.
    e.set = [](Engine&, Args& args) -> SourceResult<Styles> {
        Styles out;
        if (std::optional<int64_t> size = TRY(args_named<int64_t>(args, "size"))) {
            // The span is detached here, yet SetEntriesCarryTheRuleAndShowPageWarns expects one on
            // the finished entry: evaluating the set rule has to add it.
            out.push_back(StyleEntry(Style(Property{&kWidget, 0, PropertyValue::of<int64_t>(*size), Span::detached()})));
        }
        return out;
    };
    return e;
}();

// A symbol whose `old` variant is deprecated.
Symbol deprecated_variant_symbol() {
    // `adopt` takes over the freshly allocated record, so nothing here deletes it. Each variant
    // has a character of its own, which lets a test tell from the character which one was
    // selected.
    IntrusivePtr<SymbolRecord> record = IntrusivePtr<SymbolRecord>::adopt(new SymbolRecord());
    record->owned = true;
    record->owned_list.push_back(SymbolVariant{Str(""), Str("a"), std::nullopt});
    record->owned_list.push_back(SymbolVariant{Str("old"), Str("b"), Str("`sym.old` is deprecated, use `sym` instead")});
    record->owned_list.push_back(SymbolVariant{Str("new"), Str("c"), std::nullopt});
    return Symbol::modified(std::move(record));
}

// Built on the first call and shared by the tests after that. `release` gives up ownership, so the
// library lives until the process ends and no world or module can outlast it.
const testing::OwnedLibrary& call_library() {
    static const testing::OwnedLibrary* library = [] {
        // Holds just the names the test texts use. Other names are unknown to the evaluator, which
        // the rows with `nope` depend on.
        Scope global;
        scope_define(global, "repr", Value(Func::native(repr_native())));
        scope_define(global, "range", Value(Func::native(array_range_native())));
        scope_define(global, "version", Value(Func::native(version_constructor())));
        scope_define(global, "arguments", Value(Func::native(args_constructor())));
        scope_define(global, "text", Value(Func::element(TextElem::kElement)));
        scope_define(global, "heading", Value(Func::element(HeadingElem::kElement)));
        scope_define(global, "widget", Value(Func::element(kWidget)));
        scope_define(global, "page", Value(Func::element(PageElem::kElement)));
        scope_define(global, "par", Value(Func::element(ParElem::kElement)));
        scope_define(global, "block", Value(Func::element(BlockElem::kElement)));
        scope_define(global, "sym", Value(deprecated_variant_symbol()));
        scope_define(global, "regex", Value(kRegexType));
        scope_define(global, "selector", Value(kSelectorType));
        return testing::make_library(std::move(global)).release();
    }();
    return *library;
}

// Either `module` is set or `errors` has the rendered failures. Warnings are collected in both
// cases. Callers that print `errors.front()` do so when the module is absent.
struct Outcome {
    std::optional<Module> module;
    std::vector<std::string> errors; // "message | hint @source [trace: n]"
    std::vector<std::string> warnings;
};

// Turns a diagnostic into one line, so a single string comparison covers message, hints, position
// and trace length. An integer passed to `range("a")` style checks reads as "expected integer,
// found string @"a"", the part after the sign being the source text under the span.
std::string render(const SourceDiagnostic& d, const Source& source) {
    std::string out = d.message.to_string();
    for (const Hint& h : d.hints) out += " | " + h.text.to_string();
    // A span with no range in this source adds no position at all. A missing `@` in an actual
    // string therefore means that the diagnostic lost its place.
    if (const std::optional<ByteRange> r = source_span_range(source, d.span, std::nullopt)) {
        out += " @" + std::string(source.text().substr(r->start, r->end - r->start));
    }
    if (!d.trace.empty()) out += " [trace: " + std::to_string(d.trace.size()) + "]";
    return out;
}

// Builds a world, sink and route for each call, so neither files nor warnings pass from one test
// text to the next. The library is shared.
Outcome eval_text(std::string_view text) {
    testing::MemoryWorld world;
    world.set_library(call_library());
    world.set_file("/main.glv", text);
    const Source source = world.source(testing::test_file_id("/main.glv")).value();
    Sink sink;
    const Traced traced(std::nullopt);
    const Route route;
    SourceResult<Module> result = eval_source(Tracked<World>(world), world.library(), Tracked<Traced>(traced),
                                              TrackedSink(sink), Tracked<Route>(route), source);
    Outcome out;
    // The module is copied into the outcome, since `result` and the world are local and end with
    // this function.
    if (result) out.module = result.value();
    else
        for (const SourceDiagnostic& d : result.error()) out.errors.push_back(render(d, source));
    // Outside the branch above, so warnings raised before a failure are kept as well.
    for (const SourceDiagnostic& d : sink.warnings) out.warnings.push_back(render(d, source));
    return out;
}

// Evaluates `setup`, then `#let r = {expr}`; r's representation or
// "error: " and the first error.
std::string run(std::string_view setup, std::string_view expr) {
    // The setup sits on lines of its own, so it is evaluated as markup before `r` is bound. An
    // `expr` in braces runs as a code block, which is how the tables place an assignment where a
    // value is expected.
    const Outcome out = eval_text(std::string(setup) + "\n#let r = " + std::string(expr));
    if (!out.module) return "error: " + out.errors.front();
    const Binding* r = out.module->body().scope.get("r");
    return r ? repr_value(r->value).to_string() : "<unbound>";
}

struct Row {
    const char* setup;
    const char* expr;
    const char* expected;
};

void check(std::span<const Row> rows) {
    // Prints the setup and the expression on failure; otherwise a mismatch in a long table would
    // show two strings and not the row they belong to.
    for (const Row& row : rows) EXPECT_EQ(run(row.setup, row.expr), row.expected) << row.setup << " | " << row.expr;
}

// Covers how parameters bind. With `f(a, ..rest, b)` and four arguments, `a` takes 1, `b` takes 4
// and the sink gets 2 and 3; with two positional ones the sink holds just `k: 3`. When a name is
// given twice the later value wins. A bare `return` yields what the body has joined so far, 3 in
// that row.
TEST(EvalClosures, BindingAndFlow) {
    // Closures capture values when they are defined: `g` still returns 1 after `x = 2`, and the
    // default `x: y` stays 5 after `y = 6`. Captured names are read-only, though a `let` in the
    // body may shadow one, so `let y = y + 1` gives 2.
    const Row rows[] = {
        {"#let f(n) = if n == 0 { 1 } else { n * f(n - 1) }", "f(5)", "120"},
        {"#let x = 1\n#let g() = x\n#{ x = 2 }", "g()", "1"},
        {"#let f(a, ..rest, b) = (a, rest, b)", "f(1, 2, 3, 4)", "(1, arguments(2, 3), 4)"},
        {"#let f(a, ..rest, b) = (a, rest, b)", "f(1, 2, k: 3)", "(1, arguments(k: 3), 2)"},
        {"#let f(x: 1) = x", "f(x: 2, ..(x: 3))", "3"},
        {"#let f(x: 1) = x", "f()", "1"},
        {"#let y = 5\n#let f(x: y) = x\n#{ y = 6 }", "f()", "5"},
        {"#let f(..) = 0", "f(1, a: 2)", "0"},
        {"#let f(x) = x", "f(1, 2)", "error: unexpected argument @2"},
        {"#let f(x) = x", "f()", "error: missing argument: x @f()"},
        {"#let f((a, b)) = a + b", "f((1, 2))", "3"},
        {"#let f((a, b)) = a + b", "f()", "error: missing argument: pattern parameter @f()"},
        {"#let f() = { break }", "f()", "error: cannot break outside of loop @break [trace: 1]"},
        {"#let f() = { return 5 }", "f()", "5"},
        {"#let f() = { 3; return }", "f()", "3"},
        {"#let f() = nope", "f()", "error: unknown variable: nope @nope [trace: 1]"},
        {"#let y = 1\n#let f() = { let y = y + 1; y }", "f()", "2"},
        {"#let x = 1\n#let f() = { x = 2 }", "f()",
         "error: variables from outside the function are read-only and cannot be modified @x [trace: 1]"},
        {"", "((x) => x + 1)(2)", "3"},
        {"", "range(\"a\")", "error: expected integer, found string @\"a\""},
    };
    check(rows);
}

// `f` returns unconditionally after producing content, which is then lost, and is warned about. In
// `g` the return depends on a condition, so it adds no warning and the total stays at one.
TEST(EvalClosures, DiscardedContentWarning) {
    const Outcome out = eval_text("#let f() = { [a]; return 1 }\n#let g() = { [a]; if true { return 1 } }\n#f() #g()");
    ASSERT_TRUE(out.module) << out.errors.front();
    ASSERT_EQ(out.warnings.size(), 1u);
    EXPECT_EQ(out.warnings[0], "this return unconditionally discards the content before it | try omitting the `return` "
                               "to automatically join all values @return 1");
}

// Finds the counters by the cache's name. If no cache of that name is listed, the result is a
// default Stats, which lets the caller take a first reading before the cache has been used.
memo::Stats closure_cache_stats() {
    for (const memo::CacheStats& c : memo::cache_stats()) {
        if (c.name == "call_closure") return c.stats;
    }
    return {};
}

TEST(EvalClosures, PureCallsAreMemoised) {
    if (!memo::enabled()) GTEST_SKIP() << "memoisation is off (GLYVE_MEMO=off)";
    // The counters belong to the process and not to one evaluation, so calls made by other tests
    // are in them too. The assertions below compare differences.
    const memo::Stats before = closure_cache_stats();
    const Outcome out = eval_text(
        "#let sq(x) = x * x + 1\n#let r = 0\n#let j = 0\n"
        "#for i in range(10000) { r += sq(j); j += 1; if j == 100 { j = 0 } }");
    ASSERT_TRUE(out.module) << out.errors.front();
    const memo::Stats after = closure_cache_stats();
    // `j` runs from 0 to 99 and starts again, so 10000 calls see 100 distinct arguments: 100
    // misses, and 10000 - 100 = 9900 hits.
    EXPECT_EQ(after.misses - before.misses, 100u);
    EXPECT_EQ(after.hits - before.hits, 9900u);
}

// No count is asserted; finishing is the check. Each level refers twice to the one below, so a
// hash that followed both would make about 1.1e12 visits for the 40 levels and the test would not
// end in reasonable time.
TEST(EvalClosures, NestedArgumentsHashOnce) {
    // 40 levels of (a, a): hashing the argument must not walk 2^40 paths.
    const Outcome out = eval_text(
        "#let a = 1\n#for i in range(40) { a = (a, a) }\n#let f(x) = 1\n#let r = f(a) + f(a)");
    ASSERT_TRUE(out.module) << out.errors.front();
}

TEST(EvalCalls, ArgumentsAndMethods) {
    // The two length rows separate the cases in resolve_field_callee: `abs` is a field but no
    // method, so the message suggests dropping the arguments, while `foo` is neither. Errors with
    // a trace entry arise in a body outside the range of the call, such as `x.foo` for the call
    // `f(1)`.
    const Row rows[] = {
        {"#let f(..a) = a", "f(..none)", "arguments()"},
        {"#let f(..a) = a", "f(..(1, 2), ..(a: 3))", "arguments(a: 3, 1, 2)"},
        {"#let f(..a) = a", "f(..arguments(1, b: 2))", "arguments(b: 2, 1)"},
        {"#let f(..a) = a", "f(..1pt)", "error: cannot spread length @..1pt"},
        {"#let d = (a: x => x)", "d.a(1)",
         "error: cannot directly call dictionary keys as functions | to call the stored function, wrap the field access "
         "in parentheses: `(d.a)(..)` | dictionary keys cannot be used with method syntax as keys could conflict with "
         "built-in method names @d.a"},
        {"#let d = (a: 1)", "d.a()",
         "error: cannot directly call dictionary keys as functions | to access the `a` key, remove the function "
         "arguments: `d.a` | dictionary keys cannot be used with method syntax as keys could conflict with built-in "
         "method names @d.a"},
        {"", "(1pt).abs()",
         "error: `abs` is not a valid method for type `length` | to access the `abs` field, remove the function "
         "arguments: `(1pt).abs` @(1pt).abs"},
        {"", "(1pt).foo()", "error: type length has no method `foo` @(1pt).foo"},
        {"#let x = (1, 2, 3)\n#{ x.push(4) }", "x", "(1, 2, 3, 4)"},
        {"#let x = (a: 1)", "x.push(4)", "error: type dictionary has no method `push` @x.push"},
        {"", "(1, 2, 3).push(4)", "error: cannot mutate a temporary value @(1, 2, 3)"},
        {"#let text = 1", "text(\"a\")",
         "error: expected function, found integer | use `std.text` to access the shadowed standard library function "
         "@text"},
        {"", "(1, 2).len()", "2"},
        {"", "version(1, 2).minor", "2"},
        {"#let f(x) = x.foo", "f(1)", "error: cannot access fields on type integer @foo [trace: 1]"},
        {"", "arguments(1, a: 2).a()",
         "error: cannot directly call named argument fields as functions | to access the `a` argument, remove the "
         "function arguments: `arguments(1, a: 2).a` | named arguments cannot be used with method syntax as argument "
         "names could conflict with built-in method names @arguments(1, a: 2).a"},
    };
    check(rows);
}

// The depth check runs before the callee and `n + 1` are evaluated, so the recursion ends with one
// error and not with a chain of them.
TEST(EvalCalls, RunawayRecursionStops) {
    const Outcome out = eval_text("#let f(n) = f(n + 1)\n#f(0)");
    ASSERT_EQ(out.errors.size(), 1u);
    // Every nested call is the body's `f(n + 1)`, whose range holds the
    // error; only the outermost `f(0)` adds an entry.
    EXPECT_EQ(out.errors[0], "maximum function call depth exceeded @f(n + 1) [trace: 1]");
}

// pthread_create wants a plain function with this signature. The pointer leads to a std::function
// owned by the starting thread, which stays alive because that thread joins before returning.
void* run_fn(void* p) {
    (*static_cast<std::function<void()>*>(p))();
    return nullptr;
}

// The stack of 256 KiB is twice the 128 KiB that check_call_depth wants to have left, so a
// moderately deep evaluation has to move to new segments. The helper returns void because ASSERT
// macros leave the function with a plain `return`.
void on_small_thread(std::function<void()> fn) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t t;
    ASSERT_EQ(pthread_create(&t, &attr, run_fn, &fn), 0);
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
}

TEST(EvalCalls, DeepRecursionOnASmallStack) {
    // Read before the thread starts, to be compared at the end. Without that comparison the test
    // would also pass if the small stack had happened to suffice.
    const std::size_t before = stack_segments_opened_for_testing();
    on_small_thread([] {
        const Outcome runaway = eval_text("#let f(n) = f(n + 1)\n#f(0)");
        ASSERT_EQ(runaway.errors.size(), 1u);
        EXPECT_EQ(runaway.errors[0], "maximum function call depth exceeded @f(n + 1) [trace: 1]");
        std::string deep = "1";
        // Wraps `1` in 40 additions, which makes 41 and adds 40 levels of nesting to the native
        // stack use of each call. The body subtracts 41 again and adds 1, so f(75) counts its own
        // levels and returns 75.
        for (int i = 0; i < 40; ++i) deep = "(" + deep + " + 1)";
        const Outcome ok = eval_text("#let f(n) = if n == 0 { 0 } else { " + deep + " - 41 + f(n - 1) + 1 }\n#let r = f(75)");
        ASSERT_TRUE(ok.module) << ok.errors.front();
        EXPECT_EQ(ok.module->body().scope.get("r")->value.as_int(), 75);
    });
    EXPECT_GT(stack_segments_opened_for_testing(), before);
}

// The errors in this table point at the field name alone, as in `@c`, unlike those for method
// calls, which cover the whole callee such as `d.a`. `widget.size` fails because reading a style
// field from an element function needs a context, and evaluation at the top level has none.
TEST(EvalFields, Table) {
    const Row rows[] = {
        {"", "(a: 1, b: 2).b", "2"},
        {"", "(a: 1).c", "error: dictionary does not contain key \"c\" @c"},
        {"", "(1pt + 2em).abs", "1pt"},
        {"", "(1pt + 2em).em", "2.0"},
        {"", "(50% + 1pt).ratio", "50%"},
        {"", "(50% + 1pt).length", "1pt"},
        {"", "(1pt).foo", "error: length does not contain field \"foo\" @foo"},
        {"", "(1).foo", "error: cannot access fields on type integer @foo"},
        {"", "version(1, 2).minor", "2"},
        {"", "version(1, 2).patch", "error: unknown version component @patch"},
        {"#let f(x) = x", "f.x", "error: cannot access fields on user-defined functions @x"},
        {"", "arguments(1, a: 2, ..(a: 3)).a", "3"},
        {"", "arguments(1).b", "error: no named argument \"b\" @b"},
        {"", "heading.nonexistent", "error: function `heading` does not contain field `nonexistent` @nonexistent"},
        {"", "heading.body", "error: function `heading` does not contain field `body` @body"},
        {"", "widget.size",
         "error: can only be used when context is known | try wrapping this in a `context` expression | the `context` "
         "expression should wrap everything that depends on this function @size"},
        {"", "[*a*<l>].label", "<l>"},
        {"", "[a].label", "error: text does not have field \"label\" @label"},
    };
    check(rows);
}

// The first row shows that values do not share changes: after `c = d`, writing `d.a.b` leaves `c`
// at 1. Negative indices count from the end, so `at(-1)` is the 3. Plain assignment to a missing
// key adds it, but `+=` has to read the old value first and fails.
TEST(EvalMutation, Table) {
    const Row rows[] = {
        {"#let d = (a: (b: 1))\n#let c = d\n#{ d.a.b = 2 }", "(d, c)", "((a: (b: 2)), (a: (b: 1)))"},
        {"#let a = (1, 2, 3)\n#{ a.at(-1) = 9 }", "a", "(1, 2, 9)"},
        {"#let a = (1, 2, 3)\n#{ a.first() += 10 }", "a", "(11, 2, 3)"},
        {"#let a = (1, 2, 3)", "{ a.at(a.len()) = 9 }",
         "error: array index out of bounds (index: 3, len: 3) @a.at(a.len())"},
        {"#let l = 1pt", "{ l.abs = 2pt }",
         "error: fields on length are not yet mutable | try creating a new length with the updated field value "
         "instead @l"},
        {"#let f(x) = x", "{ f.abs = 2pt }", "error: cannot mutate fields on function @f"},
        {"#let n = 1", "{ n.abs = 2pt }", "error: integer does not have accessible fields @n"},
        {"#let a = (1, 2)", "a.remove(10, default: 0)", "0"},
        {"#let a = (1, 2)", "a.remove(0)", "1"},
        {"#let a = (1, 2)\n#{ a.insert(1, 5) }", "a", "(1, 5, 2)"},
        {"#let a = (1,)", "{ a.push(1, x: 2) }", "error: unexpected argument: x @x: 2"},
        {"#let a = ()", "a.pop()", "error: array is empty @a.pop()"},
        {"#let d = (:)\n#{ d.k = 1 }", "d", "(k: 1)"},
        {"#let d = (:)", "{ d.k += 1 }",
         "error: dictionary does not contain key \"k\" | use `insert` to add or update values @d.k"},
        {"#let d = (a: 1)\n#{ d.insert(\"b\", 2); d.at(\"a\") = 3 }", "d", "(a: 3, b: 2)"},
        {"#let d = (a: 1)", "d.remove(\"z\", default: 7)", "7"},
    };
    check(rows);
    // The push went through before the leftover argument failed.
    const Outcome pushed = eval_text("#let a = (1,)\n#{ a.push(1, x: 2) }");
    ASSERT_FALSE(pushed.module);
}

// `#set nope(1) if false` evaluates because a false condition stops the rule before its target is
// looked up. A shadowing `text` gets the `std.text` hint when it is an integer; when it is a
// function it fails later, for not being an element, and gets no hint.
TEST(EvalRules, SetAndShow) {
    const struct {
        const char* text;
        const char* error; // empty: evaluates
    } rows[] = {
        {"#set nope(1) if false\nx", ""},
        {"#set widget(size: 1) if 1\nx", "expected boolean, found integer @1"},
        {"#let f(x) = x\n#set f(1)", "only element functions can be used in set rules @f"},
        {"#let n = 1\n#set n(1)", "expected function, found integer @n"},
        {"#let text = 1\n#set text(1)",
         "expected function, found integer | use `std.text` to access the shadowed standard library function @text"},
        {"#let text(x) = x\n#set text(1)", "only element functions can be used in set rules @text"},
        {"#set widget(foo: 1)", "unexpected argument: foo @foo: 1"},
        {"#show: it => it\nx", ""},
        {"#show regex(\"a\"): it => it\nx", ""},
        {"#show selector(heading).or(regex(\"a\")): it => it\nx",
         "this selector cannot be used with show @selector(heading).or(regex(\"a\"))"},
        {"#show selector(<l>).or(regex(\"a\")): it => it",
         "this selector cannot be used with show @selector(<l>).or(regex(\"a\"))"},
        {"#show selector(heading).before(<l>): it => it",
         "this selector cannot be used with show @selector(heading).before(<l>)"},
        {"#show selector(heading).within(<l>): it => it",
         "this selector cannot currently be used with show | support for this is planned for the future "
         "@selector(heading).within(<l>)"},
        {"#show 1: it => it", "expected symbol, string, label, function, regex, or selector, found integer @1"},
        {"#show heading: 1", "expected content or function, found integer @1"},
    };
    for (const auto& row : rows) {
        const Outcome out = eval_text(row.text);
        if (*row.error) {
            ASSERT_FALSE(out.module) << row.text;
            EXPECT_EQ(out.errors.front(), row.error) << row.text;
        } else {
            EXPECT_TRUE(out.module) << row.text << ": " << out.errors.front();
        }
    }
}

// Three effects in one text. The set rule styles what follows it, the label `<l>` has no element
// before it to attach to, and the show rule on `page` is dropped with a warning.
TEST(EvalRules, SetEntriesCarryTheRuleAndShowPageWarns) {
    const Outcome out = eval_text("#set widget(size: 3)\n<l> x\n#show page: it => it\ny");
    ASSERT_TRUE(out.module) << out.errors.front();
    ASSERT_EQ(out.warnings.size(), 2u);
    EXPECT_EQ(out.warnings[0], "label `<l>` is not attached to anything @<l>");
    EXPECT_EQ(out.warnings[1], "`show page` is not supported and has no effect | customize pages with `set page(..)` "
                               "instead @show page: it => it");
    const Content& body = out.module->body().content;
    ASSERT_TRUE(content_is<StyledElem>(body));
    const Styles& styles = content_fields<StyledElem>(body).styles;
    // Holds the set rule's entry and nothing else, which proves that the rule on `page` left no
    // recipe behind.
    ASSERT_EQ(styles.size(), 1u);
    const Property& p = styles[0].style.property();
    EXPECT_TRUE(p.liftable);
    EXPECT_FALSE(p.span.is_detached());
    EXPECT_EQ(*p.value.get_if<int64_t>(), 3);
}

// The warning needs both halves: `par` as the selector and a block rule that sets spacing. An
// empty `set block()`, another selector or a function as transform stays silent.
TEST(EvalRules, ParagraphBlockSpacingWarns) {
    // The text is the same in the rows that warn; a row adds the source range, which is that of
    // the whole show rule.
    const std::string warning = "`show par: set block(spacing: ..)` has no effect anymore | write `set par(spacing: ..)` "
                                "instead | this is specific to paragraphs as they are not considered blocks anymore";
    const struct {
        const char* text;
        const char* warning; // empty: none
    } rows[] = {
        {"#show par: set block(spacing: 1em)\nx", "@show par: set block(spacing: 1em)"},
        {"#show par: set block(below: 1em)\nx", "@show par: set block(below: 1em)"},
        {"#show par: set block()\nx", ""},
        {"#show heading: set block(spacing: 1em)\nx", ""},
        {"#show par: it => it\nx", ""},
    };
    for (const auto& row : rows) {
        const Outcome out = eval_text(row.text);
        ASSERT_TRUE(out.module) << row.text << ": " << out.errors.front();
        if (*row.warning) {
            ASSERT_EQ(out.warnings.size(), 1u) << row.text;
            EXPECT_EQ(out.warnings[0], warning + " " + row.warning);
        } else {
            EXPECT_TRUE(out.warnings.empty()) << row.text << ": " << out.warnings.front();
        }
    }
}

// `spacing` is a shorthand that fills both sides, and a side given explicitly wins wherever it
// stands in the list. `above: auto, spacing: 50%` gives auto above and 50% below; `below: 1pt`
// alone makes no entry for above.
TEST(EvalRules, BlockSpacingSetsAboveAndBelow) {
    const struct {
        const char* args;
        const char* above; // repr of the value, empty: no entry
        const char* below;
    } rows[] = {
        {"spacing: 1em", "1em", "1em"},
        {"spacing: 1em, below: 2fr", "1em", "2fr"},
        {"above: auto, spacing: 50%", "auto", "50%"},
        {"below: 1pt", "", "1pt"},
    };
    // Asked from the element and not written as a number, so the test does not depend on the
    // position of the field. An entry with another id is counted as `below` in the loop.
    const uint8_t above_id = *BlockElem::kElement.field_id("above");
    for (const auto& row : rows) {
        const Outcome out = eval_text("#set block(" + std::string(row.args) + ")\nx");
        ASSERT_TRUE(out.module) << row.args << ": " << out.errors.front();
        std::string above, below;
        for (const StyleEntry& e : content_fields<StyledElem>(out.module->body().content).styles) {
            const Property& p = e.style.property();
            EXPECT_EQ(p.element, &BlockElem::kElement);
            (p.field_id == above_id ? above : below) =
                repr_value(field_into_value(*p.value.get_if<Smart<Spacing>>())).to_string();
        }
        EXPECT_EQ(above, row.above) << row.args;
        EXPECT_EQ(below, row.below) << row.args;
    }
    const Outcome bad = eval_text("#set block(spacing: \"a\")");
    ASSERT_FALSE(bad.module);
    EXPECT_EQ(bad.errors.front(), "expected relative length, fraction, or auto, found string @\"a\"");
    // The shorthand is resolved while the rule is evaluated and is no field of its own, so no
    // style entry can carry it.
    EXPECT_FALSE(BlockElem::kElement.field_id("spacing"));
}

// The warning belongs to the field access `sym.old`. Reading the stored symbol again through `r =
// a` adds no second one, and the variant `new` gives none.
TEST(EvalFields, DeprecatedSymbolVariantWarns) {
    const Outcome out = eval_text("#let a = sym.old\n#let b = sym.new\n#let r = a");
    ASSERT_TRUE(out.module) << out.errors.front();
    ASSERT_EQ(out.warnings.size(), 1u);
    EXPECT_EQ(out.warnings[0], "`sym.old` is deprecated, use `sym` instead @old");
    EXPECT_EQ(symbol_select_variant(out.module->body().scope.get("r")->value.symbol()), "b");
}

// A context expression is not evaluated where it stands; it becomes an element that holds a
// closure. `a` is captured as 1, so the later `a = 5` does not show in the result (1, 12), whose
// second part comes from kWidget's getter.
TEST(EvalRules, ContextCapturesWhatItReads) {
    const Outcome out =
        eval_text("#let a = 1\n#let b = 2\n#let c = context (a, widget.size)\n#{ a = 5 }\n#let r = c");
    ASSERT_TRUE(out.module) << out.errors.front();
    const Content& c = out.module->body().scope.get("r")->value.content();
    ASSERT_TRUE(content_is<ContextElem>(c));
    const Func& f = content_fields<ContextElem>(c).func;
    const Closure& closure = func_as_closure(f);
    EXPECT_EQ(closure.captured.size(), 2u); // a and widget, not b
    // eval_text has already given up its world, so calling the stored function directly needs
    // another one, with an engine around it.
    testing::MemoryWorld world;
    world.set_library(call_library());
    Sink sink;
    const Traced traced(std::nullopt);
    Engine engine{Tracked<World>(world), world.library(), Tracked<Introspector>(empty_introspector()),
                  Tracked<Traced>(traced), TrackedSink(sink), Route()};
    // This context carries an empty style chain, which is enough for the getter to answer. The
    // default Context below has no chain, and with function, engine and arguments unchanged the
    // call fails, so the first result may not be reused for it.
    const Context known(std::nullopt, StyleChain());
    SourceResult<Value> v = func_call(f, engine, Tracked<Context>(known), Args());
    ASSERT_TRUE(v);
    EXPECT_EQ(repr_value(v.value()).view(), "(1, 12)");
    const Context unknown;
    SourceResult<Value> outside = func_call(f, engine, Tracked<Context>(unknown), Args());
    ASSERT_FALSE(outside);
    EXPECT_EQ(outside.error()[0].message.view(), "can only be used when context is known");
}

// Defining the expression succeeds, because its body has not run; the assignment fails on the
// call. The message names the context expression, while the same assignment inside a function
// speaks of the function.
TEST(EvalRules, ContextCapturesAreReadOnly) {
    const Outcome out = eval_text("#let a = 1\n#let r = context { a = 2 }");
    ASSERT_TRUE(out.module) << out.errors.front();
    const Func& f = content_fields<ContextElem>(out.module->body().scope.get("r")->value.content()).func;
    testing::MemoryWorld world;
    world.set_library(call_library());
    Sink sink;
    const Traced traced(std::nullopt);
    Engine engine{Tracked<World>(world), world.library(), Tracked<Introspector>(empty_introspector()),
                  Tracked<Traced>(traced), TrackedSink(sink), Route()};
    const Context known(std::nullopt, StyleChain());
    SourceResult<Value> v = func_call(f, engine, Tracked<Context>(known), Args());
    ASSERT_FALSE(v);
    EXPECT_EQ(v.error()[0].message.view(),
              "variables from outside the context expression are read-only and cannot be modified");
}

// Equality covers the function and its span, as the hash does: two context
// expressions never equal each other, one is equal to itself.
TEST(EvalRules, ContextElementsCompareTheirFunctions) {
    // The second row has equal source text on both sides and is still false, since the two
    // expressions stand at different places. The last row shows that the function is not listed
    // among the element's fields.
    const struct {
        const char* text;
        const char* value;
    } rows[] = {
        {"#let r = (context 1) == (context 2)", "false"},
        {"#let r = (context 1) == (context 1)", "false"},
        {"#let c = context 1\n#let r = c == c", "true"},
        {"#let r = (context 1).fields() == (:)", "true"},
    };
    for (const auto& row : rows) {
        const Outcome out = eval_text(row.text);
        ASSERT_TRUE(out.module) << row.text << ": " << out.errors.front();
        EXPECT_EQ(repr_value(out.module->body().scope.get("r")->value).view(), row.value) << row.text;
    }
    // The element function can be reached from the content, but calling it fails. Code in a
    // document can create this element just through the `context` syntax.
    const Outcome call = eval_text("#let r = (context 1).func()()");
    ASSERT_FALSE(call.module);
    EXPECT_TRUE(call.errors.front().starts_with("cannot be constructed manually")) << call.errors.front();
}

// Calls the validation directly and so reaches selectors, such as a location or a capability, that
// the texts in SetAndShow do not build. A regex is accepted alone but refused inside `or_`, while
// elements and labels may be combined and nested.
TEST(EvalRules, ShowSelectorTable) {
    const Selector elem = Selector::elem(TextElem::kElement);
    const Selector label = Selector::label(Label::intern("l"));
    const Selector regex = Selector::regex(*Regex::compile("a"));
    const Selector location = Selector::location(Location{1, 2});
    const Selector capability = Selector::capability(capability_id<Locatable>());
    // Joins the parts of the refusal with the same bar that `render` uses; an accepted selector
    // gives an empty string. Inside this test the name hides the `check` that runs tables.
    const auto check = [](const Selector& s) {
        Result<void, HintedString> r = validate_show_selector(s, false);
        std::string out;
        if (!r) {
            for (const Str& part : r.error()) out += (out.empty() ? "" : " | ") + part.to_string();
        }
        return out;
    };
    const std::string refused = "this selector cannot be used with show";
    const struct {
        Selector selector;
        std::string error; // empty: accepted
    } rows[] = {
        {elem, ""},
        {label, ""},
        {regex, ""},
        {Selector::or_(CowVec<Selector>{elem, label}), ""},
        {Selector::and_(CowVec<Selector>{label, Selector::or_(CowVec<Selector>{elem})}), ""},
        {Selector::or_(CowVec<Selector>{label, regex}), refused},
        {location, refused},
        {Selector::or_(CowVec<Selector>{elem, location}), refused},
        {capability, refused},
        {Selector::before(elem, label, true), refused},
        {Selector::after(elem, label, false), refused},
        {Selector::within(elem, label),
         "this selector cannot currently be used with show | support for this is planned for the future"},
    };
    for (const auto& row : rows) EXPECT_EQ(check(row.selector), row.error);
}

// Without a removal version the note has the message alone. With one it gains a second part, which
// deprecation_warning turns into a hint.
TEST(Deprecation, NoteAndWarning) {
    const HintedString bare = deprecation_removal_note(Deprecation{Str("`a` is deprecated"), std::nullopt});
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].view(), "`a` is deprecated");
    const HintedString dated = deprecation_removal_note(Deprecation{Str("`a` is deprecated"), Str("0.15")});
    ASSERT_EQ(dated.size(), 2u);
    EXPECT_EQ(dated[1].view(), "it will be removed in Glyve 0.15");

    Sink sink;
    // Made from raw bits because there is no source here; the test needs a span it can recognise
    // when it comes back from the sink.
    const Span at = Span::from_raw(uint64_t{1} << 47 | 5);
    deprecation_warning(TrackedSink(sink), at, dated);
    ASSERT_EQ(sink.warnings.size(), 1u);
    const SourceDiagnostic& w = sink.warnings[0];
    EXPECT_EQ(w.severity, Severity::Warning);
    EXPECT_EQ(w.span.raw(), at.raw());
    EXPECT_EQ(w.message.view(), "`a` is deprecated");
    ASSERT_EQ(w.hints.size(), 1u);
    EXPECT_EQ(w.hints[0].text.view(), "it will be removed in Glyve 0.15");
    // The position belongs to the warning itself, so its hint has none of its own.
    EXPECT_TRUE(w.hints[0].span.is_detached());
    EXPECT_TRUE(w.trace.empty());
}

// ------------------------------------------------------------ math

// The body of `$..$` after `setup`.
Content equation_body(std::string_view setup, std::string_view math) {
    // The setup is put on lines before the equation, so its bindings are visible in the math. The
    // body is returned as Content by value, since the module that holds it ends with this
    // function.
    const Outcome out = eval_text(std::string(setup) + "\n#let r = $" + std::string(math) + "$");
    if (!out.module) {
        // ASSERT macros cannot be used in a function that returns a value. The failure is recorded
        // here and an empty sequence returned, so the caller goes on and its own checks fail
        // without reading a module that is not there.
        ADD_FAILURE() << math << ": " << out.errors.front();
        return Content(content_sequence({}));
    }
    return content_fields<EquationElem>(out.module->body().scope.get("r")->value.content()).body;
}

// Returns an empty string when the equation evaluates, so comparing with a message also fails if
// no error was raised.
std::string math_error(std::string_view setup, std::string_view math) {
    const Outcome out = eval_text(std::string(setup) + "\n$" + std::string(math) + "$");
    return out.module ? "" : out.errors.front();
}

// The prefix keeps text and symbols apart, which matters in math: `12` gives "text:12" but `a`
// gives "symbol:a". Other elements are reduced to their name.
std::string text_of(const Content& c) {
    if (content_is<TextElem>(c)) return "text:" + content_fields<TextElem>(c).text.to_string();
    if (content_is<SymbolElem>(c)) return "symbol:" + content_fields<SymbolElem>(c).text.to_string();
    return std::string(c.elem().name);
}

TEST(EvalMath, Nodes) {
    // One base with three attachments. The prime goes to the top right as an element with a count,
    // while `^2` and `_i` go to the top and the bottom, so a prime and a superscript do not
    // compete for one place.
    const Content attach = equation_body("", "x'^2_i");
    ASSERT_TRUE(content_is<AttachElem>(attach));
    const AttachElem::Fields& a = content_fields<AttachElem>(attach);
    EXPECT_EQ(text_of(a.base), "symbol:x");
    // These fields are optional twice over: the outer level says whether the field was set, the
    // inner one whether it holds content. Both are tested before the double dereference below.
    ASSERT_TRUE(a.t && *a.t && a.b && *a.b);
    EXPECT_EQ(text_of(**a.t), "text:2");
    EXPECT_EQ(text_of(**a.b), "symbol:i");
    EXPECT_FALSE(a.tl || a.bl || a.br);
    ASSERT_TRUE(a.tr && *a.tr && content_is<PrimesElem>(**a.tr));
    EXPECT_EQ(content_fields<PrimesElem>(**a.tr).count, 1u);

    // The cube and fourth root signs bring their index with them as the texts 3 and 4; the plain
    // sign leaves it unset.
    const struct {
        const char* math;
        std::optional<const char*> index;
    } roots[] = {{"∛x", "text:3"}, {"∜x", "text:4"}, {"√x", std::nullopt}};
    for (const auto& row : roots) {
        const Content root = equation_body("", row.math);
        ASSERT_TRUE(content_is<RootElem>(root)) << row.math;
        const auto& index = content_fields<RootElem>(root).index;
        EXPECT_EQ(index && *index ? std::optional<std::string>(text_of(**index)) : std::nullopt,
                  row.index ? std::optional<std::string>(*row.index) : std::nullopt);
    }

    const Content frac = equation_body("", "(a + b)/c");
    ASSERT_TRUE(content_is<FracElem>(frac));
    // The parentheses around `a + b` group the numerator and are not displayed, which this flag
    // records. `c` had none, so its flag is false and not missing.
    EXPECT_EQ(content_fields<FracElem>(frac).num_deparenthesized, std::optional<bool>(true));
    EXPECT_EQ(content_fields<FracElem>(frac).denom_deparenthesized, std::optional<bool>(false));
    EXPECT_EQ(content_fields<FracElem>(equation_body("", "a/c")).num_deparenthesized, std::optional<bool>(false));
    EXPECT_FALSE(content_fields<FracElem>(frac).style);
    EXPECT_EQ(FracElem::kElement.field_id("style"), std::optional<uint8_t>(2));

    EXPECT_EQ(text_of(equation_body("", "12")), "text:12");
    EXPECT_EQ(text_of(equation_body("", "a")), "symbol:a");
    // A digit outside ASCII counts as a number too and becomes text, not a symbol.
    EXPECT_EQ(text_of(equation_body("", "١")), "text:١");
    const Content empty = equation_body("", "");
    // An equation without content still has a body, an empty sequence, so code that reads it needs
    // no case for a missing one.
    EXPECT_TRUE(content_is<SequenceElem>(empty) && content_fields<SequenceElem>(empty).children.empty());
    EXPECT_TRUE(content_is<LrElem>(equation_body("", "(a)")));
}

TEST(EvalMath, Calls) {
    // Returns the representation of its arguments, so the grouping into rows can be read from the
    // resulting text: `a; b` gives two rows of one item, and `a, b;` one row of two with no empty
    // row after it.
    const char* f = "#let ff(..a) = repr(a)";
    EXPECT_EQ(text_of(equation_body(f, "ff(a; b)")), "text:arguments(([a],), ([b],))");
    EXPECT_EQ(text_of(equation_body(f, "ff(a, b;)")), "text:arguments(([a], [b]))");
    EXPECT_EQ(text_of(equation_body(f, "ff(a, b; c, d)")), "text:arguments(([a], [b]), ([c], [d]))");

    // `gg` is an integer, so the call is displayed: the value, then the parenthesised list as one
    // delimited element.
    const Content shown = equation_body("#let gg = 1", "gg(a, b)");
    ASSERT_TRUE(content_is<SequenceElem>(shown));
    const ContentList& parts = content_fields<SequenceElem>(shown).children;
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(text_of(parts[0]), "text:1");
    ASSERT_TRUE(content_is<LrElem>(parts[1]));
    std::string inner;
    // The comma and the space after it are kept as separate pieces. Each piece appends a blank,
    // which is why the expected string ends in one.
    for (const Content& c : content_fields<SequenceElem>(content_fields<LrElem>(parts[1]).body).children) {
        inner += text_of(c) + " ";
    }
    EXPECT_EQ(inner, "symbol:( symbol:a symbol:, space symbol:b symbol:) ");

    EXPECT_EQ(math_error("#let gg = 1", "gg(x: 1)"),
              "named-argument syntax can only be used with functions | `gg` is not a function | to render the colon "
              "as text, escape it: `x\\: 1` @x: 1");
    EXPECT_EQ(math_error("#let arr = (1,)", "arr.push(1)"),
              "cannot call mutating methods in math | try using code mode to call the method: `#arr.push(1)` "
              "@arr.push(1)");
}

// ------------------------------------------------------------ depth

TEST(EvalBodies, RulesStyleTheRestOfTheirBody) {
    // A rule wraps what follows it in its body and leaves what stands before it alone. Rules with
    // nothing but line breaks between them share one styled element, while content between two
    // rules nests the second inside the first. A show rule without a selector gets the rest as
    // `it`, so `[(#it)]` puts parentheses around c.
    const struct {
        const char* text;
        const char* repr;
    } rows[] = {
        {"a #set widget(size: 1)\nb #set widget(size: 2)\nc",
         "sequence(\n  [a],\n  [ ],\n  styled(child: sequence([b], [ ], styled(child: [c], ..)), ..),\n)"},
        {"#set widget(size: 1)\n#show heading: it => it\n#set widget(size: 2)\nc", "styled(child: [c], ..)"},
        {"#set widget(size: 1)\n#show: it => [(#it)]\nc",
         "styled(child: sequence([(], [c], [)]), ..)"},
        {"#{ [a]; set widget(size: 1); set widget(size: 2); [b] }",
         "sequence([a], styled(child: [b], ..))"},
        {"#set widget(size: 1) if false\nc", "[c]"},
    };
    for (const auto& row : rows) {
        const Outcome out = eval_text(row.text);
        ASSERT_TRUE(out.module) << row.text << ": " << out.errors.front();
        EXPECT_EQ(content_repr(out.module->body().content).view(), std::string_view(row.repr)) << row.text;
    }
    // Consecutive rules share one list, outermost entries first; a show
    // rule's entry keeps its place among them.
    const Outcome out = eval_text("#set widget(size: 1)\n#show heading: it => it\n#set widget(size: 2)\nc");
    const Styles& styles = content_fields<StyledElem>(out.module->body().content).styles;
    ASSERT_EQ(styles.size(), 3u);
    EXPECT_EQ(*styles[0].style.property().value.get_if<int64_t>(), 1);
    EXPECT_EQ(styles[1].style.kind(), StyleKind::Recipe);
    EXPECT_EQ(*styles[2].style.property().value.get_if<int64_t>(), 2);
}

// With one styled element per rule this text would nest 100000 levels deep. One flat list keeps
// the depth constant, and the thread with a fixed stack size makes a return to nesting fail
// regardless of the main thread's limit.
TEST(EvalDepth, ManySetRulesMakeOneFlatStyleList) {
    on_8mib_thread([] {
        constexpr int kRules = 100000;
        std::string text;
        for (int i = 0; i < kRules; ++i) text += "#set widget(size: " + std::to_string(i % 7) + ")\n";
        text += "x";
        const Outcome out = eval_text(text);
        ASSERT_TRUE(out.module) << out.errors.front();
        const Content& body = out.module->body().content;
        ASSERT_TRUE(content_is<StyledElem>(body));
        EXPECT_EQ(text_of(content_fields<StyledElem>(body).child), "text:x");
        const Styles& styles = content_fields<StyledElem>(body).styles;
        ASSERT_EQ(styles.size(), static_cast<std::size_t>(kRules));
        // Samples both ends of the list and one turn of the modulus: entry 6 holds 6, entry 7 is
        // back at 0, and entry 99999 holds 4. Together they show that the order of the rules was
        // kept.
        for (int i : {0, 1, 6, 7, kRules - 1}) EXPECT_EQ(*styles[i].style.property().value.get_if<int64_t>(), i % 7);
    });
}

TEST(EvalDepth, ValuesNestedByALoop) {
    on_8mib_thread([] {
        // A million levels, built twice: compared, hashed, shown and dropped
        // without one native frame per level on this thread.
        std::optional<Outcome> out = eval_text("#let (a, b) = ((), ())\n"
                                               "#for i in range(1000000) { a = (a,); b = (b,) }\n"
                                               "#let same = a == b");
        ASSERT_TRUE(out->module) << out->errors.front();
        const Scope& scope = out->module->body().scope;
        // The two values were built separately, so the comparison cannot succeed by finding the
        // same object on both sides and has to go through the levels.
        EXPECT_TRUE(scope.get("same")->value.as_bool());
        EXPECT_EQ(hash_value128(scope.get("a")->value), hash_value128(scope.get("b")->value));
        // Each level indents the next, so the text passes the size limit
        // (1 MiB here, to keep the test short) long before the innermost.
        const Result<Str, Str> shown = try_repr_value_for_testing(scope.get("a")->value, 1 << 20);
        // Failing is the expected outcome: the representation must stop at its size limit and say
        // so, not build the full text.
        ASSERT_FALSE(shown);
        EXPECT_EQ(shown.error().view(), kReprTooLong);
        // Drops the module here, while still on this thread. `out` is an optional so that the
        // release of a million levels is an explicit step within the test.
        out.reset();
    });
}

// The numeric test against the Unicode data's general categories.
TEST(EvalMath, NumericCharactersAgreeWithUnicodeData) {
    FILE* file = std::fopen("/usr/share/unicode/extracted/DerivedGeneralCategory.txt", "r");
    if (!file) GTEST_SKIP() << "unicode-data is not installed";
    // One flag for each code point from 0 to 0x10FFFF, false by default, so characters the data
    // does not list count as not numeric.
    std::vector<bool> numeric(0x110000, false);
    char line[512];
    while (std::fgets(line, sizeof line, file)) {
        unsigned lo = 0, hi = 0;
        char cat[8] = {};
        // A line has either a range or a single code point before the semicolon. The range form is
        // tried first and needs three fields; a single one stops at the missing dots and is read
        // again by the second pattern, where the comma expression sets `hi` to `lo` and yields
        // true. Lines that match neither are passed over.
        if (std::sscanf(line, "%x..%x ; %7s", &lo, &hi, cat) == 3 ||
            (std::sscanf(line, "%x ; %7s", &lo, cat) == 2 && (hi = lo, true))) {
            const std::string c(cat);
            // Decimal digits, letter-like numbers and other numbers are the three categories that
            // count as numeric; the remaining ones leave the flag false.
            if (c == "Nd" || c == "Nl" || c == "No") {
                for (unsigned cp = lo; cp <= hi && cp < 0x110000; ++cp) numeric[cp] = true;
            }
        }
    }
    std::fclose(file);
    std::size_t mismatches = 0;
    // Starts past ASCII; the two checks at the end cover that range by a digit and a letter.
    // Mismatches are counted and reported once, since a failing check per code point could print
    // over a million lines.
    for (char32_t cp = 0x80; cp < 0x110000; ++cp) {
        if (is_math_numeric(cp) != numeric[cp]) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_TRUE(is_math_numeric(U'7'));
    EXPECT_FALSE(is_math_numeric(U'a'));
}

} // namespace
} // namespace glyve::calls_test
