/*
 * Checks string evaluation twice over: by calling eval_string directly, and by running whole files
 * that reach it through the markup function `eval`. The helper eval_text builds a fresh world,
 * sink and route per call and hands back the result with its warnings, while eval_file runs a main
 * file and reads back its binding `r`. Both use one library that lives as long as the process. The
 * memo behind eval_string also outlasts a test, so the test that counts hits clears it first.
 */
#include "glyve-eval/src/eval.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-library/src/math/markup_elems.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve {
namespace {

// A library that binds `eval` and one name, `glob`, for shadowing.
const testing::OwnedLibrary& eval_library() {
    // Built on the first call and released from its owner, so it is never destroyed: worlds keep
    // using it, and its hash, which is part of the memo key, belongs to the same object
    // throughout.
    static const testing::OwnedLibrary* library = [] {
        Scope global;
        scope_define(global, "eval", Value(Func::native(eval_native())));
        // The value 7 differs from the 1 that a test scope binds to the same name, so a result
        // tells which of the two bindings was found.
        scope_define(global, "glob", Value::integer(7));
        return testing::make_library(std::move(global)).release();
    }();
    return *library;
}

// Warnings are copied out as text because the sink that collected them is local to eval_text.
struct Evaluated {
    SourceResult<Value> result;
    std::vector<std::string> warnings;
};

// With the default detached span, eval_string_impl leaves the spans of the parsed tree as they
// are. A test that looks at positions has to pass a span of its own.
Evaluated eval_text(std::string_view text, EvalMode mode, const Scope& scope = Scope(),
                    const EvalSpan& span = EvalSpan::single(Span::detached())) {
    testing::MemoryWorld world;
    world.set_library(eval_library());
    Sink sink;
    const Context context;
    const Route route;
    // The context and introspector are empty here, just as eval_wrapper makes them, so a direct
    // call and a call through `eval` see the same lack of a document.
    Evaluated out{eval_string(Tracked<World>(world), world.library(), TrackedSink(sink),
                              Tracked<Introspector>(empty_introspector()), Tracked<Context>(context),
                              Tracked<Route>(route), Str(text), span, mode, scope),
                  {}};
    for (const SourceDiagnostic& d : sink.warnings) out.warnings.push_back(d.message.to_string());
    return out;
}

// Shows the first error alone. A test that cares about the number of errors reads the result
// itself.
std::string outcome(const SourceResult<Value>& r) {
    if (r) return repr_value(r.value()).to_string();
    return "error: " + r.error()[0].message.to_string();
}

TEST(EvalString, ModesScopesAndFlow) {
    Scope x;
    x.bind(Str("x"), Binding(Value::integer(2), Span::detached()));
    Scope shadow;
    shadow.bind(Str("glob"), Binding(Value::integer(1), Span::detached()));
    const struct {
        const char* text;
        EvalMode mode;
        // Null stands for no caller names; the loop below puts an empty scope in its place.
        const Scope* scope;
        const char* expected;
    } rows[] = {
        {"x + 1", EvalMode::Code, &x, "3"},
        {"let y = x; y * 10", EvalMode::Code, &x, "20"},
        {"glob", EvalMode::Code, &shadow, "1"},
        {"std.glob", EvalMode::Code, &shadow, "7"},
        {"", EvalMode::Code, nullptr, "none"},
        {"for i in (1, 2) { break }\nbreak", EvalMode::Code, nullptr, "error: cannot break outside of loop"},
        {"1\nreturn 5", EvalMode::Code, nullptr, "error: cannot return outside of function"},
        {"#continue", EvalMode::Markup, nullptr, "error: cannot continue outside of loop"},
    };
    // In the row with two breaks, the loop consumes the inner one, so what is left in `vm.flow` at
    // the end is the trailing `break`, which becomes the error. In `1`, `return 5` the value 1 is
    // dropped for the same reason: a pending event wins over a value.
    for (const auto& row : rows) {
        const Evaluated out = eval_text(row.text, row.mode, row.scope ? *row.scope : Scope());
        EXPECT_EQ(outcome(out.result), row.expected) << row.text;
    }

    // Empty markup gives an empty sequence, where the empty code row above gives `none`: the mode
    // decides the kind of value even when there is nothing to evaluate.
    const Evaluated empty = eval_text("", EvalMode::Markup);
    ASSERT_TRUE(empty.result);
    EXPECT_TRUE(content_fields<SequenceElem>(empty.result.value().content()).children.empty());

    const Evaluated heading = eval_text("= Heading", EvalMode::Markup);
    ASSERT_TRUE(heading.result);
    EXPECT_TRUE(content_is<HeadingElem>(heading.result.value().content()));

    // Math is wrapped in an equation by eval_string_impl, which sets the body and nothing else, so
    // `block` reads as false. The two scripts on `1` make a single attachment as that body.
    const Evaluated math = eval_text("1_2^3", EvalMode::Math);
    ASSERT_TRUE(math.result);
    const Content& equation = math.result.value().content();
    ASSERT_TRUE(content_is<EquationElem>(equation));
    EXPECT_FALSE(content_fields<EquationElem>(equation).block);
    EXPECT_TRUE(content_is<AttachElem>(content_fields<EquationElem>(equation).body));
}

TEST(EvalString, SpansAndSyntaxErrors) {
    const FileId file = testing::test_file_id("/strings.glv");
    const Span at = span_from_range(file, 40, 52);

    // Syntax errors: all of them, at the single span, and nothing evaluated
    // (the warning of the valid prefix never fires).
    const Evaluated syntax = eval_text("(1 +) + (2 +)", EvalMode::Code, Scope(), EvalSpan::single(at));
    // `(1 +)` and `(2 +)` each lack an operand, hence two errors. Both carry the same span because
    // the single span was written over the tree before the errors were collected.
    ASSERT_FALSE(syntax.result);
    EXPECT_EQ(syntax.result.error().size(), 2u);
    for (const SourceDiagnostic& d : syntax.result.error()) EXPECT_EQ(d.span, at);

    // A mapper one byte short fails before the text is even looked at; an
    // exact one maps each node into the file.
    const std::string text = "x + (";
    // The text has 5 bytes and the mapper covers 4. The parse comes first, since the length is
    // taken from the tree, but the length check returns before syntax errors are gathered, so the
    // open parenthesis adds no second error.
    SpanMapper mapper{{{0, 100}}, text.size() - 1};
    const Evaluated short_map = eval_text(text, EvalMode::Code, Scope(), EvalSpan::mapped(file, mapper, at));
    ASSERT_FALSE(short_map.result);
    ASSERT_EQ(short_map.result.error().size(), 1u);
    EXPECT_EQ(short_map.result.error()[0].message.view(), "text length (5) is greater than mapper length (4)");
    EXPECT_EQ(short_map.result.error()[0].span, at);

    const Evaluated exact = eval_text("glob + q", EvalMode::Code, Scope(), EvalSpan::mapped(file, SpanMapper{{{0, 100}}, 8}, at));
    ASSERT_FALSE(exact.result);
    const SourceDiagnostic& unknown = exact.result.error()[0];
    EXPECT_EQ(unknown.message.view(), "unknown variable: q");
    // The anchor sends text offset 0 to file offset 100. In `glob + q` the `q` sits at offset 7,
    // so it maps to 107 and ends at 108.
    EXPECT_EQ(span_byte_range(unknown.span, unknown.detail), (ByteRange{107, 108}));
}

TEST(EvalString, MemoisedOnTextModeSpanAndScope) {
    memo::clear();
    Scope one;
    one.bind(Str("x"), Binding(Value::integer(1), Span::detached()));
    Scope two;
    two.bind(Str("x"), Binding(Value::integer(2), Span::detached()));
    // The hits are taken as a difference between two readings, so the check does not depend on
    // whether clearing the memo also resets its counters.
    const memo::Stats before = memo::stats();
    // Of the four calls, the second alone repeats text, span, mode and scope, which makes one hit.
    // The third changes the value of `x` and the fourth the mode. That the second hits although it
    // has a new world and route shows that the identity of those objects does not matter.
    EXPECT_EQ(outcome(eval_text("x", EvalMode::Code, one).result), "1");
    EXPECT_EQ(outcome(eval_text("x", EvalMode::Code, one).result), "1");
    EXPECT_EQ(outcome(eval_text("x", EvalMode::Code, two).result), "2");
    EXPECT_EQ(outcome(eval_text("x", EvalMode::Math, one).result), "equation(body: [x])");
    const memo::Stats after = memo::stats();
    EXPECT_EQ(after.hits - before.hits, memo::enabled() ? 1u : 0u);
}

// Evaluates /main.glv through the library's `eval`; the first error, or the
// repr of `r` when the file binds it.
std::string eval_file(std::string_view main) {
    testing::MemoryWorld world(main);
    world.set_library(eval_library());
    Sink sink;
    const Traced traced;
    const Route route;
    const SourceResult<Module> module = eval_source(Tracked<World>(world), world.library(), Tracked<Traced>(traced),
                                                    TrackedSink(sink), Tracked<Route>(route),
                                                    world.source(world.main()).value());
    if (!module) return "error: " + module.error()[0].message.to_string();
    // A file that succeeds without binding `r` gives `<unbound>`, so a row that expected an error
    // fails with a readable mismatch instead of a null dereference.
    const Binding* r = module.value().body().scope.get("r");
    return r ? repr_value(r->value).to_string() : "<unbound>";
}

// The rows without `mode` or `scope` run on the defaults, code and an empty dictionary. The row
// with `let y` shows that a name bound inside a string stays in that string's machine and does not
// reach the file.
TEST(EvalString, TheEvalFunction) {
    const struct {
        const char* main;
        const char* expected;
    } rows[] = {
        {"#let r = eval(\"1 + 2\")", "3"},
        {"#let r = eval(\"a * b\", scope: (a: 6, b: 7))", "42"},
        {"#let r = eval(\"*hi*\", mode: \"markup\")", "strong(body: [hi])"},
        {"#let r = eval(\"x\", mode: \"math\")", "equation(body: [x])"},
        {"#eval(\"let y = 1\")\n#let r = y", "error: unknown variable: y"},
        {"#let r = eval(\"1\", mode: \"prose\")",
         "error: expected \"markup\", \"math\", or \"code\""},
        {"#let r = eval(\"1\", other: 2)", "error: unexpected argument: other"},
        // A string that includes the file evaluating it, and a function that
        // recurses through `eval`, nest under the caller: one meets the cycle
        // check, the other the call-depth limit.
        {"#eval(\"#include \\\"/main.glv\\\"\", mode: \"markup\")", "error: cyclic import"},
        {"#eval(\"include \\\"/main.glv\\\"\")", "error: cyclic import"},
        {"#let f(n) = eval(\"f(n)\", scope: (f: f, n: n))\n#let r = f(1)",
         "error: maximum function call depth exceeded"},
    };
    for (const auto& row : rows) EXPECT_EQ(eval_file(row.main), row.expected) << row.main;
}

} // namespace
} // namespace glyve
