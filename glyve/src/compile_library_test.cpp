// Whole compilations against the standard library with real page layout:
// states, locations and queries read through the passes. Pages are shaped
// with explicit page breaks.

#include "glyve/src/compile.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/introspection/state.hpp"
#include "glyve/src/span_byte_range.hpp"
#include "glyve/testing/compile_realized.hpp"
#include "glyve/testing/memory_world.hpp"

namespace glyve::compile_library_test {
namespace {

// Flattens a diagnostic to "message | hint | hint", so one string comparison checks the wording,
// the number of hints and their order. Spans and severity are lost here; tests that care about
// them look at the diagnostic itself.
std::string rendered(const SourceDiagnostic& d) {
    std::string line = d.message.to_string();
    for (const Hint& h : d.hints) line += " | " + h.text.to_string();
    return line;
}

std::vector<std::string> rendered(const Diagnostics& list) {
    std::vector<std::string> out;
    for (const SourceDiagnostic& d : list) out.push_back(rendered(d));
    return out;
}

// The texts the last pass placed, in document order: the realized pairs and
// the paragraphs grouped from them (element bodies are not laid out yet).
void collect_texts(const Content& c, std::string& out) {
    // Just four kinds are walked: text is collected, while sequences, styled content and
    // paragraphs are opened. Other elements add nothing, which is why "= Heading" leaves no trace
    // in the expected texts.
    if (content_is<TextElem>(c)) {
        // The separator goes between pieces and not in front of the first, so "Some" and "text"
        // give "Some text" and a document without text gives "".
        if (!out.empty()) out += " ";
        out += content_fields<TextElem>(c).text.view();
    } else if (content_is<SequenceElem>(c)) {
        for (const Content& child : content_fields<SequenceElem>(c).children) collect_texts(child, out);
    } else if (content_is<StyledElem>(c)) {
        collect_texts(content_fields<StyledElem>(c).child, out);
    } else if (content_is<ParElem>(c)) {
        collect_texts(content_fields<ParElem>(c).body, out);
    }
}

std::string texts(std::span<const Pair> realized) {
    std::string out;
    for (const Pair& pair : realized) collect_texts(*pair.content, out);
    return out;
}

using Outcome = testing::RealizedCompile;

std::string texts(const Outcome& out) { return texts(out.realized.pairs); }

Outcome compile_main(std::string_view main) {
    const testing::MemoryWorld world(main);
    return testing::compile_realized(world);
}

// The singular form, for exactly one finding. A case with more findings has to spell out its own
// count and the plural "warnings".
const std::string kSummary = "document did not converge within five attempts | see 1 additional warning for more "
                             "details | " + std::string(kConvergenceHelpHint);

TEST(CompileLibrary, StatesAndLocationsThroughThePasses) {
    struct Case {
        const char* name;
        const char* main;
        std::size_t passes;
        std::string texts;
        std::vector<std::string> warnings;
    };
    // How the less obvious rows come about: the self-feeding state reads 0 in pass 1 and places an
    // update to 1, pass 2 reads 1 and places 2, and so on until pass 5 reads 4 and its own
    // document holds 5. Two states of one key share the updates but keep their own start values,
    // so x + 1 gives 2 from 1 and 11 from 10. An update that is never placed leaves the answer at
    // 0 in both introspectors, so one pass is enough; one placed twice counts twice, 0 + 1 + 1 =
    // 2.
    const std::vector<Case> cases = {
        // Only realized text shows (no element bodies are laid out yet).
        {"static content", "= Heading\nSome *text*", 1, "Some text", {}},
        {"a state that feeds on itself", "#let s = state(\"s\", 0)\n#context s.update(s.final() + 1)", 5, "",
         {kSummary, "value of `state(\"s\")` did not converge | the following values were observed:\n- run 1: `0`\n"
                    "- run 2: `1`\n- run 3: `2`\n- run 4: `3`\n- run 5: `4`\n- final: `5` | " +
                        std::string(kStateConvergenceHelp)}},
        {"two states of one key",
         "#let a = state(\"k\", 1)\n#let b = state(\"k\", 10)\n#a.update(x => x + 1)\n#context [#a.final() #b.final()]",
         2, "2 11", {}},
        {"an update never placed", "#let s = state(\"u\", 0)\n#let u = s.update(5)\n#context s.final()", 1, "0", {}},
        {"an update placed twice",
         "#let s = state(\"t\", 0)\n#let u = s.update(x => x + 1)\n#u #u\n#context s.final()", 2, "2", {}},
        {"an update before a return",
         "#let s = state(\"r\", 0)\n#let f() = { s.update(1); return 5 }\n#f()", 1, "5",
         {"this return unconditionally discards the content before it | try omitting the `return` to automatically "
          "join all values | state/counter updates are content that must end up in the document to have an effect"}},
        {"an update inside an element's body before a return",
         "#let s = state(\"h\", 0)\n#let f() = { align(center, s.update(1)); return 5 }\n#f()", 1, "5",
         {"this return unconditionally discards the content before it | try omitting the `return` to automatically "
          "join all values | state/counter updates are content that must end up in the document to have an effect"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = compile_main(c.main);
        // The streamed text is evaluated only when the assertion fails. That matters because
        // errors() on a successful result would throw std::bad_variant_access.
        ASSERT_TRUE(out.warned.ok()) << rendered(out.warned.errors()).front();
        EXPECT_EQ(out.passes, c.passes);
        EXPECT_EQ(texts(out), c.texts);
        // Compares the whole list, so an additional warning or a different order fails the row as
        // well.
        EXPECT_EQ(rendered(out.warned.warnings), c.warnings);
    }
}

TEST(CompileLibrary, PageOfHereSettlesInTheSecondPass) {
    // The context lands on page 2, which pass 1 cannot know yet.
    const Outcome out = compile_main("#pagebreak()\n#context here().page()");
    ASSERT_TRUE(out.warned.ok());
    // Pass 1 asks the empty introspector, and its document then gives another answer, page 2. Pass
    // 2 asks that document, gets 2, and builds a document that agrees.
    EXPECT_EQ(out.passes, 2u);
    EXPECT_EQ(texts(out), "2");
}

TEST(CompileLibrary, ElementThatKeepsMovingIsReported) {
    // The labelled text alternates between pages 2 and 1 from pass to pass:
    // a page break goes before it while it was on page 1. Both contexts
    // read where it is, and each read is a finding.
    const Outcome out = compile_main(
        "#context { let q = query(<m>); if q.len() == 0 or q.first().location().page() == 1 { pagebreak() } }\n"
        "#[Moving] <m>\n#context for m in query(<m>) [#m.location().page()]");
    ASSERT_TRUE(out.warned.ok()) << rendered(out.warned.errors()).front();
    EXPECT_EQ(out.passes, 5u);
    // One summary and one finding for each of the two contexts. This is an ASSERT because the code
    // below indexes the list up to 2.
    ASSERT_EQ(out.warned.warnings.size(), 3u) << ::testing::PrintToString(rendered(out.warned.warnings));
    EXPECT_EQ(rendered(out.warned.warnings[0]), "document did not converge within five attempts | see 2 additional "
                                                "warnings for more details | " + std::string(kConvergenceHelpHint));
    // Index 0 is the summary, which goes in front of the findings.
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(out.warned.warnings[i].message.view(), "page number of the text did not stabilize");
        // The trace: pass 1 finds no label and breaks, so the text lands on page 2. Pass 2 reads
        // page 2, sets no break, and the text is on page 1; pass 3 reads page 1 and breaks again.
        // Pass 4 therefore reads page 2, pass 5 reads page 1, and the document of pass 5 has the
        // text on page 2. Only this tail of the run list is compared.
        EXPECT_NE(rendered(out.warned.warnings[i]).find("- run 4: page 2\n- run 5: page 1\n- final: page 2"),
                  std::string::npos);
    }
}

TEST(CompileLibrary, ContextErrorsAndEval) {
    // The second row includes the main file from within an evaluated string, so the cycle has to
    // be noticed through eval too. In the third, f calls itself through eval with f handed over in
    // the scope and no end condition, so only the depth limit stops it.
    const struct {
        const char* main;
        std::string error;
    } rows[] = {
        {"#let s = state(\"s\", 0)\n#s.get()",
         "can only be used when context is known | try wrapping this in a `context` expression | the `context` "
         "expression should wrap everything that depends on this function"},
        {"#eval(\"#include \\\"/main.glv\\\"\", mode: \"markup\")", "cyclic import"},
        {"#let f(n) = eval(\"f(n)\", scope: (f: f, n: n))\n#f(1)", "maximum function call depth exceeded"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.main);
        const Outcome out = compile_main(row.main);
        ASSERT_FALSE(out.warned.ok());
        // Looks at the first error alone; further errors would not fail the row.
        EXPECT_EQ(rendered(out.warned.errors().front()), row.error);
    }
    // The counterpart to the failing rows: a plain eval outside any context succeeds and its
    // integer result is shown as text.
    const Outcome ok = compile_main("#eval(\"1 + 1\")");
    ASSERT_TRUE(ok.warned.ok());
    EXPECT_EQ(texts(ok), "2");
}

// A show rule's function failing in another file: the error carries the
// show-rule trace point naming the matched element; one failing within the
// rule's own text does not. A returned string becomes text at the rule.
TEST(CompileLibrary, ShowRuleTracePointsAndResultSpans) {
    // Keeps the show-rule trace points and drops the other kinds, so the checks below do not
    // depend on call or import traces that an error may carry too.
    const auto show_traces = [](const SourceDiagnostic& d) {
        std::vector<std::string> out;
        for (const Tracepoint& t : d.trace) {
            if (t.kind == TracepointKind::Show) out.push_back(t.text.to_string());
        }
        return out;
    };
    const auto run = [](std::string_view main, std::string_view lib) {
        testing::MemoryWorld world(main);
        world.set_file("/lib.glv", lib);
        return testing::compile_realized(world).warned;
    };
    // The panic happens in /lib.glv while the rule stands in the main file, so one show trace
    // point, "heading", is expected.
    const Warned elsewhere =
        run("#import \"lib.glv\": f\n#show heading: it => f(it)\n= A", "#let f(it) = panic(\"far\")");
    ASSERT_FALSE(elsewhere.ok());
    EXPECT_EQ(rendered(elsewhere.errors().front()), "panicked with: far");
    EXPECT_EQ(show_traces(elsewhere.errors().front()), (std::vector<std::string>{"heading"}));

    // Here the panic stands in the rule's own text. The library file is set to an empty text and
    // is not imported.
    const Warned inside = run("#show heading: it => panic(\"near\")\n= A", "");
    ASSERT_FALSE(inside.ok());
    EXPECT_EQ(rendered(inside.errors().front()), "panicked with: near");
    EXPECT_TRUE(show_traces(inside.errors().front()).empty());

    const std::string main = "#show heading: it => \"shown\"\n= A";
    // This part does not use `run`, since it needs the world again after the compilation to turn a
    // span into a byte range.
    testing::MemoryWorld world(main);
    const testing::RealizedCompile compiled = testing::compile_realized(world);
    const Warned& shown = compiled.warned;
    const std::vector<Pair>& realized = compiled.realized.pairs;
    ASSERT_TRUE(shown.ok()) << rendered(shown.errors()).front();
    // Stays empty if no realized text reads "shown", so the assertion after the walk reports the
    // texts that were found instead. With several matches the last one would win.
    std::optional<Span> span;
    // A std::function and not a plain lambda variable, because the body calls itself by name. It
    // opens the same containers as collect_texts but needs the element's span, not its text.
    std::function<void(const Content&)> find = [&](const Content& c) {
        if (content_is<TextElem>(c) && content_fields<TextElem>(c).text.view() == "shown") span = c.span();
        else if (content_is<SequenceElem>(c)) {
            for (const Content& child : content_fields<SequenceElem>(c).children) find(child);
        } else if (content_is<StyledElem>(c)) find(content_fields<StyledElem>(c).child);
        else if (content_is<ParElem>(c)) find(content_fields<ParElem>(c).body);
    };
    for (const Pair& pair : realized) find(*pair.content);
    ASSERT_TRUE(span) << texts(realized);
    const std::optional<ByteRange> range = span_byte_range(world, *span, SpanDetail::none());
    ASSERT_TRUE(range);
    // Searches within the covered text instead of comparing for equality, so the range may be
    // wider than the function as long as it contains all of it.
    EXPECT_NE(main.substr(range->start, range->end - range->start).find("it => \"shown\""), std::string::npos)
        << main.substr(range->start, range->end - range->start);
}

TEST(CompileLibrary, TargetAndTheTopLevelNatives) {
    // Each row prints one value, and the expected text is how that value appears on the page. For
    // example, x is 2 in the eval scope, so x * 3 shows "6", and the pattern "1.a" with 1 and 2
    // shows "1.b". assert(true) succeeds and leaves no text, hence "". The two rows with lower
    // show that a string stays a string and content stays content.
    const struct {
        const char* main;
        const char* texts;
    } shown[] = {
        {"#context target()", "paged"},
        {"#eval(\"1 + 2\")", "3"},
        {"#type(eval(\"*a*\", mode: \"markup\"))", "content"},
        {"#eval(\"x^2\", mode: \"math\").func()", "equation"},
        {"#eval(\"x * 3\", scope: (x: 2))", "6"},
        {"#numbering(\"1.a\", 1, 2)", "1.b"},
        {"#assert(true)", ""},
        {"#type(lower(\"AB\")) #lower(\"AB\")", "str ab"},
        {"#type(lower[AB])", "content"},
    };
    for (const auto& row : shown) {
        SCOPED_TRACE(row.main);
        const Outcome out = compile_main(row.main);
        ASSERT_TRUE(out.warned.ok()) << rendered(out.warned.errors()).front();
        EXPECT_EQ(texts(out), row.texts);
    }

    // Shared by the target and query rows below: both natives are called outside a context
    // expression and have to fail with the same message and hints.
    const std::string context_error =
        "can only be used when context is known | try wrapping this in a `context` expression | the `context` "
        "expression should wrap everything that depends on this function";
    // Except for the first and third rows, the call itself is allowed where it stands and fails on
    // its arguments: one too many, an unknown mode, a negative number or a false condition.
    const struct {
        const char* main;
        std::string error;
    } failing[] = {
        {"#target()", context_error},
        {"#context target(1)", "unexpected argument"},
        {"#query(heading)", context_error},
        {"#eval(\"1\", mode: \"text\")", "expected \"markup\", \"math\", or \"code\""},
        {"#numbering(\"1.a\", -1)", "number must be at least zero"},
        {"#assert(false, message: \"m\")", "assertion failed: m"},
        {"#assert(false)", "assertion failed"},
    };
    for (const auto& row : failing) {
        SCOPED_TRACE(row.main);
        const Outcome out = compile_main(row.main);
        ASSERT_FALSE(out.warned.ok());
        EXPECT_EQ(rendered(out.warned.errors().front()), row.error);
    }
    // The numbering error points at the number; the same text parses to
    // the same spans in a second world.
    const char* numbering = "#numbering(\"1\", -1)";
    const Outcome out = compile_main(numbering);
    ASSERT_FALSE(out.warned.ok());
    // compile_main keeps its world to itself, so a second one is built from the identical text to
    // resolve the span. The text must be the same, or the span would point into a different tree.
    const testing::MemoryWorld world(numbering);
    const Source source = world.source(world.main()).value();
    const std::optional<ByteRange> r = source_span_range(source, out.warned.errors().front().span, std::nullopt);
    ASSERT_TRUE(r.has_value());
    // The range covers the sign as well as the digit, two bytes in all, and not the whole call.
    EXPECT_EQ(source.text().substr(r->start, r->end - r->start), "-1");
}

} // namespace
} // namespace glyve::compile_library_test
