/*
 * Evaluates small files held in memory and compares what comes out: the module, its content, and
 * errors and warnings rendered as text. The helpers build on each other: eval_files runs
 * eval_source and gathers an Outcome, eval_text feeds it one file, and code wraps an expression in
 * a binding and shows its value. Other tests call inner functions such as eval_term_item,
 * scopes_get_in_math or binding_write directly. The memo and the piece size are state shared
 * across tests, so those that depend on them clear the memo first and set the size back
 * afterwards.
 */
#include "glyve-eval/src/eval.hpp"

#include "glyve-eval/src/eval_impl.hpp"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/introspection/traced.hpp"
#include "glyve-library/src/layout/spacing.hpp"
#include "glyve-library/src/model/markup_elems.hpp"
#include "glyve-library/src/model/terms.hpp"
#include "glyve-library/src/text/markup_elems.hpp"
#include "glyve/testing/memory_world.hpp"
#include "glyve-utils/src/test_threads.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::eval_test {
namespace {

// A library with one global name, `glob`, and a deprecated one, `old`.
const testing::OwnedLibrary& test_library() {
    // The lambda runs once and gives up ownership, so the library is never destroyed. Scopes that
    // hold a bare pointer to it, as in the math lookup test, can rely on that.
    static const testing::OwnedLibrary* library = [] {
        Scope global;
        scope_define(global, "glob", Value::integer(7));
        // The returned reference points into `global`, so the deprecation has to be attached
        // before the scope is moved into the library.
        Binding& old = scope_define(global, "old", Value::integer(1));
        old.deprecation = std::make_unique<Deprecation>(Deprecation{Str("`old` is deprecated"), Str("0.15")});
        return testing::make_library(std::move(global)).release();
    }();
    return *library;
}

// `module` is set on success and `errors` is filled on failure, never both. Warnings are kept in
// either case.
struct Outcome {
    std::optional<Module> module;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

// One diagnostic as "message | hint | hint @ spanned source text".
std::string render(const SourceDiagnostic& d, const Source& source) {
    // Tests compare this string whole, so one expected text pins the message, the order of the
    // hints and the place the error points to. For `1 / 0` it reads `cannot divide by zero @1 /
    // 0`.
    std::string out = d.message.to_string();
    for (const Hint& h : d.hints) out += " | " + h.text.to_string();
    // When the span yields no range in this source, as a detached one does, the part from ` @` on
    // is left out.
    if (const std::optional<ByteRange> r = source_span_range(source, d.span, std::nullopt)) {
        out += " @" + std::string(source.text().substr(r->start, r->end - r->start));
    }
    return out;
}

// Evaluates the first file of `files` in a host that holds them all.
Outcome eval_files(const std::vector<std::pair<std::string, std::string>>& files, std::optional<Span> traced_span = {},
                   Sink* shared_sink = nullptr, bool standard_library = false) {
    // `files` must not be empty, since its first entry is the one evaluated; the others are there
    // to be found by it.
    testing::MemoryWorld world;
    // The small test library is the usual choice, because it knows `glob` and `old` and little
    // else. Texts that call functions such as `range` or `footnote` need the world's own library
    // and pass `standard_library`.
    if (!standard_library) world.set_library(test_library());
    for (const auto& [path, text] : files) world.set_file(path, text);
    const Source source = world.source(testing::test_file_id(files.front().first)).value();
    Sink local;
    // A caller may lend its own sink to look at it afterwards. Warnings already in that sink would
    // then show up in this outcome too.
    Sink& sink = shared_sink ? *shared_sink : local;
    // Without a span nothing is traced, and a file with syntax errors fails. With a span from the
    // file, evaluation carries on past them.
    const Traced traced(traced_span ? traced_span : std::nullopt);
    const Route route;
    SourceResult<Module> result = eval_source(Tracked<World>(world), world.library(), Tracked<Traced>(traced),
                                              TrackedSink(sink), Tracked<Route>(route), source);
    Outcome out;
    if (result) out.module = result.value();
    else
        for (const SourceDiagnostic& d : result.error()) out.errors.push_back(render(d, source));
    // Read from the sink rather than from the result, so warnings given before a failure are still
    // reported.
    for (const SourceDiagnostic& d : sink.warnings) out.warnings.push_back(render(d, source));
    return out;
}

Outcome eval_text(std::string_view text) { return eval_files({{"/main.glv", std::string(text)}}); }

// `#let r = {expr}`, then r's representation, or the first error.
std::string code(std::string_view expr) {
    // The text is pasted behind `#let r = `, so it has to be one code expression. Several
    // statements need braces around them, as in `{ let is = 1; is }`.
    const Outcome out = eval_text("#let r = " + std::string(expr));
    if (!out.module) return "error: " + out.errors.front();
    const Binding* r = out.module->body().scope.get("r");
    return r ? repr_value(r->value).to_string() : "<unbound>";
}

// A document with one element is that element itself and not a sequence, because content_sequence
// hands a lone piece back unwrapped. Turning both shapes into a list spares the tests that
// distinction.
std::vector<Content> pieces(const Content& content) {
    if (!content_is<SequenceElem>(content)) return {content};
    const ContentList& list = content_fields<SequenceElem>(content).children;
    return std::vector<Content>(list.begin(), list.end());
}

// Looks at the list itself and not inside its pieces: strong text within a heading would not be
// found. Yields the first match, or nothing.
template <class E>
std::optional<Content> find_piece(const std::vector<Content>& list) {
    for (const Content& c : list)
        if (content_is<E>(c)) return c;
    return std::nullopt;
}

// ------------------------------------------------------------ modules

TEST(EvalModule, NamesAndEmptyFiles) {
    // The module name is the last path component without its extension. `/chapters/README` has no
    // extension and keeps its name whole.
    const struct {
        const char* path;
        const char* name;
    } rows[] = {{"/a.glv", "a"}, {"/chapters/intro.glv", "intro"}, {"/chapters/README", "README"}};
    for (const auto& row : rows) {
        const Outcome out = eval_files({{row.path, ""}});
        ASSERT_TRUE(out.module) << row.path;
        EXPECT_EQ(out.module->name()->view(), row.name);
        EXPECT_EQ(out.module->body().scope.size(), 0u);
        EXPECT_TRUE(content_is<SequenceElem>(out.module->body().content));
        EXPECT_TRUE(content_fields<SequenceElem>(out.module->body().content).children.empty());
        EXPECT_EQ(out.module->body().file, testing::test_file_id(row.path));
        EXPECT_EQ(repr_value(Value(*out.module)).view(), "<module " + std::string(row.name) + ">");
    }
}

TEST(EvalModule, MarkupBecomesContent) {
    const Outcome out = eval_files({{"/chapters/intro.glv", "= Intro <i>\nSome *bold* _it_\n\n- item\n3. x"}});
    ASSERT_TRUE(out.module);
    EXPECT_TRUE(out.warnings.empty());
    const std::vector<Content> list = pieces(out.module->body().content);
    const std::optional<Content> heading = find_piece<HeadingElem>(list);
    ASSERT_TRUE(heading);
    // One `=` sets the relative depth to 1 and leaves the absolute `level` unset; the two are
    // separate fields.
    EXPECT_EQ(content_fields<HeadingElem>(*heading).depth->value, 1u);
    EXPECT_FALSE(content_fields<HeadingElem>(*heading).level);
    // The label is stored in the heading's header instead of appearing as a piece of its own.
    EXPECT_EQ(heading->header().label_opt(), Label::intern("i"));
    EXPECT_TRUE(find_piece<StrongElem>(list));
    EXPECT_TRUE(find_piece<EmphElem>(list));
    EXPECT_TRUE(find_piece<ParbreakElem>(list));
    EXPECT_TRUE(find_piece<ListItem>(list));
    const std::optional<Content> item = find_piece<EnumItem>(list);
    ASSERT_TRUE(item);
    // Writing `3.` fixes the number, so it arrives as a custom value and not as an automatic one.
    EXPECT_EQ(content_fields<EnumItem>(*item).number, Smart<uint64_t>::custom(3));
}

TEST(EvalModule, FlowEventsLeftPendingAreErrors) {
    const struct {
        const char* text;
        const char* error;
    } rows[] = {
        {"a #break b", "cannot break outside of loop @break"},
        {"#continue", "cannot continue outside of loop @continue"},
        {"#return 1", "cannot return outside of function @return 1"},
    };
    // Nothing at the top level of a file consumes these events, so they are still pending when the
    // body ends. The quoted source shows how far each span reaches: the bare keyword for `break`,
    // and the keyword with its value for `return 1`.
    for (const auto& row : rows) {
        const Outcome out = eval_text(row.text);
        ASSERT_EQ(out.errors.size(), 1u) << row.text;
        EXPECT_EQ(out.errors[0], row.error);
    }
}

TEST(EvalModule, SyntaxErrorsAllAtOnceUnlessTraced) {
    // The empty `**` is a warning, and the two unfinished sums are one error each. The warning has
    // to come through although no module is made.
    const std::string text = "** #(1 +) #(2 +)";
    const Outcome out = eval_text(text);
    EXPECT_FALSE(out.module);
    ASSERT_EQ(out.errors.size(), 2u);
    ASSERT_EQ(out.warnings.size(), 1u);
    EXPECT_NE(out.warnings[0].find("no text within stars"), std::string::npos);

    // This world serves to obtain the root span. The test relies on the same path and text giving
    // the same span in the world that eval_files builds for itself.
    testing::MemoryWorld world;
    world.set_file("/main.glv", text);
    const Span root = world.source(world.main()).value().root().span();
    const Outcome traced = eval_files({{"/main.glv", text}}, root);
    // The traced span lies in this file, so its syntax errors no longer stop it and a module comes
    // out. The warning is still reported once.
    EXPECT_TRUE(traced.module);
    EXPECT_EQ(traced.warnings.size(), 1u);
}

TEST(EvalModule, UnchangedFileEvaluatesOnceAndReplaysWarnings) {
    // Entries left by an earlier run would turn the first evaluation into a hit and spoil the
    // count.
    memo::clear();
    const std::vector<std::pair<std::string, std::string>> files = {{"/memo.glv", "<lonely> text"}};
    const memo::Stats before = memo::stats();
    const Outcome first = eval_files(files);
    // This call has a new world and a new, empty sink. With the memo on the body is not evaluated
    // again, so its warning can only get into that sink by replay.
    const Outcome second = eval_files(files);
    const memo::Stats after = memo::stats();
    ASSERT_TRUE(first.module && second.module);
    if (memo::enabled()) {
        // Sharing the body is a stronger check than equal content: it shows that the stored module
        // was handed out again.
        EXPECT_TRUE(first.module->shares_body_with(*second.module));
    }
    EXPECT_EQ(after.hits - before.hits, memo::enabled() ? 1u : 0u);
    EXPECT_EQ(first.warnings, second.warnings);
    EXPECT_EQ(second.warnings.size(), 1u);
}

// ------------------------------------------------------------ markup

TEST(EvalMarkup, Labels) {
    // A label goes to the nearest earlier element, and spaces and paragraph breaks are passed
    // over. That is why `<x>` after `*a*` and a blank line attaches silently, while `<x>` after
    // nothing but blanks has no target and warns.
    const struct {
        const char* text;
        std::vector<std::string> warnings;
    } rows[] = {
        {"<x>", {"label `<x>` is not attached to anything @<x>"}},
        {" \n\n <x>", {"label `<x>` is not attached to anything @<x>"}},
        {"*a* <x> <y>",
         {"content labelled multiple times | only the last label is used, the rest are ignored @*a*"}},
        {"*a*\n\n<x>", {}},
    };
    for (const auto& row : rows) {
        const Outcome out = eval_text(row.text);
        ASSERT_TRUE(out.module) << row.text;
        EXPECT_EQ(out.warnings, row.warnings) << row.text;
    }
    const Outcome twice = eval_text("*a* <x> <y>");
    ASSERT_TRUE(twice.module);
    const std::optional<Content> strong = find_piece<StrongElem>(pieces(twice.module->body().content));
    ASSERT_TRUE(strong);
    // The second label replaces the first, in line with the warning that only the last one counts.
    EXPECT_EQ(strong->header().label_opt(), Label::intern("y"));
}

TEST(EvalMarkup, NodeFields) {
    // A text that fails to evaluate is reported here and gives an empty list, so the search for a
    // piece then finds nothing.
    const auto only = [](std::string_view text) {
        const Outcome out = eval_text(text);
        EXPECT_TRUE(out.module) << text << (out.errors.empty() ? "" : out.errors[0]);
        return out.module ? pieces(out.module->body().content) : std::vector<Content>{};
    };
    // A block needs both the triple fence and a line break inside it. The second row has the fence
    // without the break, the third the break without the fence, and both stay inline.
    const struct {
        const char* text;
        bool block;
    } raws[] = {{"```\nfn\n```", true}, {"``` fn ```", false}, {"`a\nb`", false}};
    for (const auto& row : raws) {
        const std::optional<Content> raw = find_piece<RawElem>(only(row.text));
        ASSERT_TRUE(raw) << row.text;
        EXPECT_EQ(content_fields<RawElem>(*raw).block, row.block) << row.text;
    }
    const std::optional<Content> lang = find_piece<RawElem>(only("```rust x```"));
    EXPECT_EQ(content_fields<RawElem>(*lang).lang, Str("rust"));

    const std::optional<Content> link = find_piece<LinkElem>(only("https://x.org"));
    ASSERT_TRUE(link);
    EXPECT_TRUE(link_dest_eq(content_fields<LinkElem>(*link).dest, LinkDest(Destination(*url_new(Str("https://x.org"))))));
    // The scheme is dropped from what is displayed for mail and telephone links.
    EXPECT_EQ(link_display_text("mailto:a@b.c"), "a@b.c");
    EXPECT_EQ(link_display_text("tel:123"), "123");

    const std::optional<Content> heading = find_piece<HeadingElem>(only("== Two"));
    EXPECT_EQ(content_fields<HeadingElem>(*heading).depth->value, 2u);

    // A `+` marker leaves the field unset, which differs from setting it to automatic, so the
    // expected value is an optional around the smart number.
    const struct {
        const char* text;
        std::optional<Smart<uint64_t>> number;
    } enums[] = {{"12. x", Smart<uint64_t>::custom(12)}, {"+ x", std::nullopt}};
    for (const auto& row : enums) {
        const std::optional<Content> item = find_piece<EnumItem>(only(row.text));
        ASSERT_TRUE(item) << row.text;
        EXPECT_EQ(content_fields<EnumItem>(*item).number, row.number) << row.text;
    }
    // A leading plus is accepted before digits. 18446744073709551615 is the largest 64-bit
    // unsigned number; one more gives no number instead of wrapping round to 0.
    EXPECT_EQ(enum_marker_number("+18446744073709551615"), 18446744073709551615ull);
    EXPECT_EQ(enum_marker_number("18446744073709551616"), std::nullopt);

    // The parser always writes a colon; a tree without one still evaluates.
    CowVec<SyntaxNode> body{syntax_node_leaf(SyntaxKind::Text, "Term")};
    // Marker, space and one markup child, with no colon between term and description. The lone
    // child then serves as both, which the equality below confirms; the parsed item further down
    // has two different parts.
    CowVec<SyntaxNode> parts{syntax_node_leaf(SyntaxKind::TermMarker, "/"), syntax_node_leaf(SyntaxKind::Space, " "),
                             syntax_node_inner(SyntaxKind::Markup, body)};
    const SyntaxNode node = syntax_node_inner(SyntaxKind::TermItem, parts);
    testing::MemoryWorld world;
    Sink sink;
    const Traced traced;
    const Route route;
    const Context context;
    // eval_term_item is called without eval_source around it, so the machine is put together by
    // hand. The objects tracked here are locals declared above the machine, so they outlive it.
    const EngineParts engine{Tracked<World>(world), world.library(), Tracked<Introspector>(empty_introspector()),
                             Tracked<Traced>(traced), TrackedSink(sink), Tracked<Route>(route), std::nullopt};
    Vm vm(engine, Tracked<Context>(context), Scopes(&world.library().get()), Span::detached());
    const SourceResult<Content> term = eval_term_item(vm, node);
    ASSERT_TRUE(term);
    EXPECT_EQ(repr_value(Value(content_fields<TermItem>(*term).term)), repr_value(Value(text_content_new(Str("Term")))));
    EXPECT_TRUE(content_eq(content_fields<TermItem>(*term).term, content_fields<TermItem>(*term).description));
    const std::optional<Content> parsed = find_piece<TermItem>(only("/ Term: Meaning"));
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(content_eq(content_fields<TermItem>(*parsed).term, content_fields<TermItem>(*parsed).description));

    const std::optional<Content> quote = find_piece<SmartQuoteElem>(only("\"a"));
    EXPECT_EQ(content_fields<SmartQuoteElem>(*quote).double_, true);
}

TEST(EvalMarkup, LinkLength) {
    const std::string head = "https://";
    const auto link = [&](std::size_t bytes) { return head + std::string(bytes - head.size(), 'a'); };
    // 8000 bytes is the longest address accepted, and one byte more fails.
    EXPECT_TRUE(eval_text(link(8000)).module);
    const Outcome too_long = eval_text(link(8001));
    ASSERT_EQ(too_long.errors.size(), 1u);
    // Comparing the first 16 characters is enough to know the message and leaves out the long
    // address that render appends to it.
    EXPECT_EQ(too_long.errors[0].substr(0, 16), "URL is too long ");
}

TEST(EvalMarkup, ContentSequence) {
    // No pieces at all gives the one shared empty content, not a new empty sequence.
    EXPECT_TRUE(content_empty_static().shares_block_with(content_sequence({})));
    Content piece = text_content_new(Str("x"));
    content_set_label(piece, Label::intern("l"));
    piece.set_span(Span::detached());
    const Content one = content_sequence({piece});
    // A single piece comes back as the very same block, so its label survives. A wrapper would
    // hide it, and callers that look at the element type would see a sequence.
    EXPECT_TRUE(one.shares_block_with(piece));
    EXPECT_EQ(one.header().label_opt(), Label::intern("l"));
    EXPECT_EQ(content_fields<SequenceElem>(content_sequence({piece, piece})).children.size(), 2u);
}

TEST(EvalMarkup, DiscardedContentWarning) {
    // Returns need a function; at top level the warning comes before the
    // pending-return error, so the sink is read directly.
    Sink sink;
    const Outcome out = eval_files({{"/main.glv", "#{ [a]; return 1 }"}}, std::nullopt, &sink);
    ASSERT_EQ(out.warnings.size(), 1u);
    EXPECT_EQ(out.warnings[0], "this return unconditionally discards the content before it | try omitting the "
                               "`return` to automatically join all values @return 1");
    // Neither text warns: under an `if` the return may not happen, and a bare `return` brings no
    // value that would replace the content. Both still end in the error for a pending return,
    // which is ignored here.
    EXPECT_TRUE(eval_text("#{ [a]; if true { return 1 } }").warnings.empty());
    EXPECT_TRUE(eval_text("#{ [a]; return }").warnings.empty());
}

// ------------------------------------------------------------ code

TEST(EvalCode, Expressions) {
    // In the first row `r` takes the rest, (2, 3), so `s` ends at 5. In `(a: 1, ..(b: 2, a: 3))`
    // the repeated key keeps its first position but takes the later value. Rows with `nope` show
    // short-circuiting, since looking up that unknown name would be an error.
    const struct {
        const char* expr;
        // This is the representation of the value, so an expected string carries its own quotes.
        const char* expected;
    } rows[] = {
        {"{ let (a, ..r) = (1, 2, 3); let s = 0; for x in r { s += x }; (a, s) }", "(1, 5)"},
        {"(..none)", "()"},
        {"(a: 1, ..(b: 2, a: 3))", "(a: 3, b: 2)"},
        {"{ let n = 0; while n < 10000 { n += 1 }; n }", "10000"},
        {"{ let n = 0; for c in \"e\u0301a\" { n += 1 }; n }", "2"},
        {"{ let out = (); for (k, v) in (a: 1, b: 2) { out += (k, v) }; out }", "(\"a\", 1, \"b\", 2)"},
        {"{ let n = 0; while true { n += 1; if n == 3 { break } }; n }", "3"},
        {"{ for x in (\"a\", \"b\", \"c\") { if x == \"b\" { continue }; x } }", "\"ac\""},
        {"if false { 1 }", "none"},
        {"if 1 < 2 { \"a\" } else { \"b\" }", "\"a\""},
        {"{ let is = 1; is }", "1"},
        {"{ let (a, b) = (1, 2); (a, b) = (b, a); (a, b) }", "(2, 1)"},
        {"{ let (a, _, ..r) = (1, 2, 3, 4); (a, r) }", "(1, (3, 4))"},
        {"{ let (a, ..) = (1, 2, 3); a }", "1"},
        {"{ let (x: a, ..rest) = (x: 1, y: 2, z: 3); (a, rest) }", "(1, (y: 2, z: 3))"},
        {"{ let x = 1; let y = 2; let x = 3; (x, y) }", "(3, 2)"},
        {"{ let x = 1; { let x = 2 }; x }", "1"},
        {"std == std", "true"},
        {"glob", "7"},
        {"{ let glob = 1; glob }", "1"},
        {"false and nope", "false"},
        {"true or nope", "true"},
        {"none + 1", "1"},
        {"{ let x = \"a\"; x += \"b\"; x *= 2; x }", "\"abab\""},
        {"-(1.5)", "-1.5"},
        {"not true", "false"},
    };
    // The accented letter followed by `a` counts as two rounds because a string is walked by what
    // the reader sees as characters, not by code points, of which there are three. The loop of
    // 10000 rounds is the longest that passes; the error table has one with 10001.
    for (const auto& row : rows) {
        EXPECT_EQ(code(row.expr), row.expected) << row.expr;
    }
    // Comparing two representations with each other checks the conversion without fixing how an
    // angle is printed.
    EXPECT_EQ(code("180deg"), code("3.141592653589793rad"));
    EXPECT_EQ(code("50%"), "50%");
}

TEST(EvalCode, Units) {
    const struct {
        const char* literal;
        // Raw units, 127 to the point. An inch is 72 points, so 72 * 127 = 9144; a centimetre is
        // 9144 / 2.54 = 3600, and two millimetres are a fifth of that, 720.
        double abs;
        // Font-relative length is kept apart from the absolute part, so `1.5em` has 0 there until
        // a font size is known.
        double em;
    } lengths[] = {{"1pt", 127, 0}, {"2mm", 720, 0}, {"1cm", 3600, 0}, {"1in", 9144, 0}, {"1.5em", 0, 1.5}};
    for (const auto& row : lengths) {
        const Outcome out = eval_text("#let r = " + std::string(row.literal));
        const Value& v = out.module->body().scope.get("r")->value;
        ASSERT_TRUE(v.is(ValueKind::Length)) << row.literal;
        EXPECT_DOUBLE_EQ(v.length().abs.to_raw(), row.abs) << row.literal;
        EXPECT_DOUBLE_EQ(v.length().em.get(), row.em) << row.literal;
    }
    const auto scalar = [](std::string_view literal) {
        // The value is returned as a copy, since the outcome that holds the module is a temporary
        // and ends with this statement.
        return eval_text("#let r = " + std::string(literal)).module->body().scope.get("r")->value;
    };
    EXPECT_DOUBLE_EQ(scalar("180deg").angle().to_rad(), 3.141592653589793);
    EXPECT_DOUBLE_EQ(scalar("2rad").angle().to_rad(), 2.0);
    // A percentage is stored as a fraction of one, whereas `3fr` below keeps its number as
    // written.
    EXPECT_DOUBLE_EQ(scalar("50%").ratio().value.get(), 0.5);
    EXPECT_DOUBLE_EQ(scalar("3fr").fraction().value.get(), 3.0);
}

TEST(EvalCode, Errors) {
    const struct {
        const char* expr;
        // Written in the form render produces, without the `error: ` that code puts in front.
        const char* error;
    } rows[] = {
        {"{ while true {} }", "condition is always true @true"},
        {"{ let n = 0; while n < 10001 { n += 1 } }", "loop seems to be infinite @while n < 10001 { n += 1 }"},
        {"{ for x in 1 {} }", "cannot loop over integer @1"},
        {"{ for (a, b) in \"ab\" {} }", "cannot destructure values of string @(a, b)"},
        {"{ for (a) in \"ab\" {} }", "cannot loop over string @\"ab\""},
        {"(..(a: 1))",
         "cannot spread dictionary into array | add a colon to create a dictionary instead: `(: ..(a: 1))` @..(a: 1)"},
        {"(1, ..(a: 1))", "cannot spread dictionary into array @..(a: 1)"},
        {"(..(a: 1), 2)", "cannot spread dictionary into array @..(a: 1)"},
        {"(..(a: 1), ..(b: 2))",
         "cannot spread dictionary into array | add a colon to create a dictionary instead: `(: ..(a: 1), ..(b: 2))` "
         "@..(a: 1)"},
        {"(..1)", "cannot spread integer into array @..1"},
        {"(a: 1, ..2)", "cannot spread integer into dictionary @..2"},
        {"if 1 {}", "expected boolean, found integer @1"},
        {"(1 and true)", "cannot apply 'and' to integer and boolean @1 and true"},
        {"-(-9223372036854775807 - 1)", "value is too large @-(-9223372036854775807 - 1)"},
        {"+\"a\"", "cannot apply unary '+' to string @+\"a\""},
        {"+true", "cannot apply '+' to boolean @+true"},
        {"not 1", "cannot apply 'not' to integer @not 1"},
        {"1 - none", "cannot subtract none from integer @1 - none"},
        {"1 / 0", "cannot divide by zero @1 / 0"},
        {"\"ab\" * 9223372036854775807", "cannot repeat this string 9223372036854775807 times | the result would exceed the size limit of 256 MiB @\"ab\" * 9223372036854775807"},
        {"{ let (a, b) = (1, 2, 3) }",
         "too many elements to destructure | the provided array has a length of 3, but the pattern expects 2 elements "
         "@(a, b)"},
        {"{ let (a, b, c, d) = (1, 2, 3) }",
         "not enough elements to destructure | the provided array has a length of 3, but the pattern expects 4 "
         "elements @(a, b, c, d)"},
        {"{ let (a, ..r) = () }",
         "not enough elements to destructure | the provided array has a length of 0, but the pattern expects at least "
         "1 element @(a, ..r)"},
        {"{ let (a,) = (1, 2) }",
         "too many elements to destructure | the provided array has a length of 2, but the pattern expects a single "
         "element @(a,)"},
        {"{ let (a: b) = (1,) }", "cannot destructure named pattern from an array @a: b"},
        {"{ let (a) = 1; let (x, y) = 1 }", "cannot destructure integer @(x, y)"},
        {"{ let (z,) = (a: 1) }", "dictionary does not contain key \"z\" @z"},
        {"{ let ((a, b),) = (x: 1) }", "cannot destructure unnamed pattern from dictionary @(a, b)"},
        {"{ std = 1 }", "cannot mutate a constant: std @std"},
        {"{ glob = 1 }", "cannot mutate a constant: glob @glob"},
        {"{ a-b-c = 1 }",
         "unknown variable: a-b-c | if you meant to use subtraction, try adding spaces around the minus signs: `a - b - "
         "c` @a-b-c"},
        {"a-b", "unknown variable: a-b | if you meant to use subtraction, try adding spaces around the minus sign: `a - "
                "b` @a-b"},
        {"{ 1 = 2 }", "cannot mutate a temporary value @1"},
    };
    // The colon hint for spreads appears when the parentheses hold nothing but spreads; with a
    // plain item, as in `(1, ..(a: 1))`, it is left out. Negating the smallest 64-bit integer has
    // no representable result, so it is reported instead of wrapping. `for (a) in` over a string
    // differs both from a bare name, which works, and from `(a, b)`, which fails on the pattern.
    for (const auto& row : rows) {
        EXPECT_EQ(code(row.expr), "error: " + std::string(row.error)) << row.expr;
    }
    // Both bad keys are reported in one go. The helper code would show the first alone, so this
    // case looks at the outcome itself.
    const Outcome keys = eval_text("#(1: 2, 3: 4)");
    ASSERT_EQ(keys.errors.size(), 2u);
    EXPECT_EQ(keys.errors[0], "expected string, found integer @1");
    EXPECT_EQ(keys.errors[1], "expected string, found integer @3");
}

// The four shared pieces: one instance each, whoever asks first, and what a
// reader keeps is a handle on that one block.
TEST(EvalSharedPieces, OneInstanceUnderConcurrentFirstReaders) {
    constexpr std::size_t kThreads = 8;
    // Addresses of the blocks each thread was given, one row per thread. A thread writes to its
    // own row only, so no lock is needed, and the rows are read after the joins.
    std::array<std::array<const BlockHeader*, 4>, kThreads> seen{};
    // Holds the threads back until all have been started, so that their first reads fall as close
    // together as possible.
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < kThreads; ++i) {
        // `i` is captured by value because the loop changes it while threads run. The other
        // captures are references to locals that outlive the joins below.
        threads.emplace_back([&, i] {
            while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
            // Each copy is a handle that keeps its block alive while the address is taken.
            const Content kept[4] = {shared_space(), shared_linebreak(), shared_align_point(), shared_weak_h()};
            for (std::size_t k = 0; k < 4; ++k) seen[i][k] = &kept[k].header();
        });
    }
    // Pairs with the acquire load in the waiting loop.
    go.store(true, std::memory_order_release);
    for (std::thread& t : threads) t.join();
    for (std::size_t i = 1; i < kThreads; ++i) EXPECT_EQ(seen[i], seen[0]);
    // A read after the race still gets the block the threads saw, so nothing replaced it later.
    EXPECT_EQ(seen[0][3], &shared_weak_h().header());

    // The piece is shared by many places, so it carries no position of its own. Its amount is a
    // relative length of zero, and it is marked weak.
    const Content h = shared_weak_h();
    EXPECT_TRUE(h.span().is_detached());
    const HElem::Fields& f = content_fields<HElem>(h);
    EXPECT_EQ(f.weak, std::optional<bool>(true));
    EXPECT_TRUE(field_eq(f.amount, Spacing::of_rel(Rel{})));
    EXPECT_FALSE(content_fields<LinebreakElem>(shared_linebreak()).justify);
}

// ------------------------------------------------------------ bindings and scopes

TEST(EvalScopes, BindingOrderAndWarnings) {
    const Outcome order = eval_text("#let x = 1\n#let y = 2\n#let x = 3");
    std::vector<std::string> names;
    // Binding `x` a second time replaces its value and keeps its place, so the order is x, y
    // although `x` was written last.
    for (const auto& entry : order.module->body().scope) names.push_back(entry.key.to_string());
    EXPECT_EQ(names, (std::vector<std::string>{"x", "y"}));

    const Outcome is = eval_text("#let is = 1");
    ASSERT_EQ(is.warnings.size(), 1u);
    EXPECT_EQ(is.warnings[0], "`is` will likely become a keyword in future versions and will not be allowed as an "
                              "identifier | rename this variable to avoid future errors | try `is_` instead @is");
    // The warning does not prevent the binding: the name is usable for now.
    EXPECT_TRUE(is.module->body().scope.contains("is"));

    // The loop reads `old` three times at one place, which counts as one warning. The separate
    // `#old` has another span and gives the second, which looks identical because render shows the
    // source text and not its position.
    const Outcome deprecated = eval_text("#for i in (1, 2, 3) { let _ = old }\n#old");
    EXPECT_EQ(deprecated.warnings, (std::vector<std::string>{"`old` is deprecated | it will be removed in Glyve 0.15 @old",
                                                             "`old` is deprecated | it will be removed in Glyve 0.15 @old"}));
}

TEST(EvalScopes, MathLookupHints) {
    Scopes scopes(&test_library().library);
    const struct {
        const char* name;
        // The message comes first and the hints follow in the order they are shown.
        std::vector<std::string> hinted;
    } rows[] = {
        {"none", {"unknown variable: none", "if you meant to use a literal, try adding a hash before it: `#none`"}},
        {"glob",
         {"unknown variable: glob", "`glob` is not available directly in math, but is in the standard library",
          "to access `glob` in code mode you can add a hash: `#glob`",
          "or access `glob` in math mode by using the `std` module: `std.glob`"}},
        {"xy",
         {"unknown variable: xy", "if you meant to display multiple letters as is, try adding spaces between each letter: `x y`",
          "or if you meant to display this as text, try placing it in quotes: `\"xy\"`"}},
    };
    // The lookup fails for three reasons: `none` is a literal in code and not a name, `glob`
    // exists in the library but is not among the math names, and `xy` is bound nowhere. The hints
    // tell these apart.
    for (const auto& row : rows) {
        HintedResult<const Binding*> r = scopes_get_in_math(scopes, row.name);
        ASSERT_FALSE(r) << row.name;
        std::vector<std::string> got;
        for (const Str& s : r.error()) got.push_back(s.to_string());
        EXPECT_EQ(got, row.hinted) << row.name;
    }
    EXPECT_TRUE(scopes_get_in_math(scopes, "std"));
    // A binding in the top scope comes before the library module of the same name, so `std` now
    // gives 1.
    scopes.top.bind(Str("std"), Binding(Value::integer(1), Span::detached()));
    EXPECT_EQ(scopes_get(scopes, "std").value()->value.as_int(), 1);
    // No scope was entered, so there is none to leave; this is a fault of the engine's caller and
    // is thrown, not returned as a diagnostic.
    EXPECT_THROW(scopes.exit(), EngineFault);

    Binding b(Value::integer(1), Span::detached());
    // Capturing makes a separate binding that remembers who captured it, and that decides the
    // wording of the error. The original stays writable, which the last check confirms.
    Binding f = binding_capture(b, Capturer::Function);
    Binding c = binding_capture(b, Capturer::Context);
    EXPECT_EQ(binding_write(f).error()[0].view(),
              "variables from outside the function are read-only and cannot be modified");
    EXPECT_EQ(binding_write(c).error()[0].view(),
              "variables from outside the context expression are read-only and cannot be modified");
    EXPECT_TRUE(binding_write(b));
}

// ------------------------------------------------------------ depth

// ------------------------------------------------------------ a file in pieces

// The file evaluated with its top level past the last statement cut into
// pieces of `children` children (and with a fresh memo), against the file
// evaluated in order: the same content, errors and warnings.
struct PiecedOutcome {
    Outcome outcome;
    // Hash of the body's content, empty when the evaluation failed. Separate runs build separate
    // blocks, so they are compared by hash and not by identity.
    std::optional<Hash128> content;
};

PiecedOutcome eval_with_pieces(const std::string& text, std::size_t children) {
    // Without this, a run could be answered from the entries of an earlier one cut differently,
    // and the comparison would prove nothing.
    memo::clear();
    set_file_piece_children_for_testing(children);
    PiecedOutcome out{eval_files({{"/main.glv", text}}, std::nullopt, nullptr, true), std::nullopt};
    // The size is not tied to this call, so it is put back before anything else is evaluated.
    set_file_piece_children_for_testing(0);
    if (out.outcome.module) out.content = hash_value128(Value(out.outcome.module->body().content));
    return out;
}

void expect_same_as_in_order(const std::string& text, bool fails = false) {
    // The reference run. With 2^30 children to a piece, far more than these texts have, nothing is
    // cut.
    const PiecedOutcome in_order = eval_with_pieces(text, std::size_t{1} << 30);
    // Without this check a body that fails by mistake would still equal itself in every run and
    // the test would pass.
    EXPECT_EQ(in_order.outcome.errors.empty(), !fails) << text;
    // Small and uneven sizes move the cuts about, so that a label and its target, or a space and
    // its neighbour, fall on different sides of one in some run.
    for (std::size_t children : {1u, 2u, 3u, 7u}) {
        const PiecedOutcome pieced = eval_with_pieces(text, children);
        EXPECT_EQ(pieced.content, in_order.content) << children << " children: " << text;
        EXPECT_EQ(pieced.outcome.errors, in_order.outcome.errors) << children << " children: " << text;
        EXPECT_EQ(pieced.outcome.warnings, in_order.outcome.warnings) << children << " children: " << text;
    }
}

TEST(EvalFilePieces, SameAsInOrder) {
    // Ends with the last top-level statement here, so cutting can begin right after it. The bodies
    // read `n` and `f` from it, and the text size set here has to reach them too.
    const std::string preamble = "#let n = 1\n#let f(x) = [(#x)]\n#set text(size: 11pt)\n\n";
    const char* bodies[] = {
        // Closures, labels attached inside a piece, warnings in later pieces.
        "= A <a>\n\nOne #f(1) and *b*.\n\nTwo #f(n).\n\n*x* <y> <z>\n\nThree.\n\n<lonely>\n\nFour #footnote[note].",
        // A label whose piece starts after a paragraph break attaches before it.
        "Alpha.\n\n<after-break>\n\nBeta.",
        // A write to a file binding goes in order, and later reads see it.
        "a\n\n#{ n += 1 }\n\nb #n\n\nc #n",
        // Names bound inside blocks and loops stay local.
        "#{ let x = 2; x }\n\n#for i in range(3) [#i]\n\n#[#let y = 3; #y]",
        // The first error in order wins; warnings before it remain.
        "a <l1> <l2>\n\n#(1 + none)\n\nb\n\n#unknown-name",
        // A flow event stops the body where it was raised.
        "a\n\nb\n\n#return 1\n\nc #(1 + none)",
    };
    // The last two of the six bodies, at index 4 and 5, are meant to fail. A new body that
    // succeeds belongs before them.
    for (std::size_t i = 0; i < std::size(bodies); ++i) expect_same_as_in_order(preamble + bodies[i], i >= 4);
    // No statement at all: the whole top level is the tail.
    expect_same_as_in_order("Alpha *a*.\n\nBeta #emph[b].\n\n<x>\n\nGamma.");
}

TEST(EvalFilePieces, AnEditReevaluatesOnlyItsPiece) {
    // With the memo off there are no hits or misses to count.
    if (!memo::enabled()) GTEST_SKIP() << "the memo is switched off";
    std::string text = "#let n = 1\n\n";
    // Two labels on each paragraph make it warn once, so lost or doubled replays show in the
    // number of warnings.
    for (int p = 0; p < 8; ++p) text += "Paragraph " + std::to_string(p) + " <p" + std::to_string(p) + "> <q>\n\n";
    std::string edited = text;
    // Turns `Paragraph 5` into `Peragraph 5`. The length stays the same, so the text behind it
    // does not move.
    edited[edited.find("Paragraph 5") + 1] = 'e';

    set_file_piece_children_for_testing(4);
    memo::clear();
    const auto eval_std = [](const std::string& t) { return eval_files({{"/main.glv", t}}, std::nullopt, nullptr, true); };
    // Fills the memo with the unedited pieces; the counters are read after this, so its own misses
    // are not counted.
    const Outcome first = eval_std(text);
    const memo::Stats before = memo::stats();
    const Outcome second = eval_std(edited);
    const memo::Stats after = memo::stats();
    memo::clear();
    // Evaluated from an empty memo, this is the reference that the partly replayed result has to
    // match.
    const Outcome fresh = eval_std(edited);
    // Done before the assertions, because a failed ASSERT leaves the test at once and the size
    // would stay set for the tests after it.
    set_file_piece_children_for_testing(0);

    ASSERT_TRUE(first.module && second.module && fresh.module);
    // One miss for the file, one for the edited piece; every other piece hits.
    EXPECT_EQ(after.misses - before.misses, 2u);
    // A lower bound, because the number of pieces depends on how many children the parser makes of
    // the text.
    EXPECT_GE(after.hits - before.hits, 3u);
    EXPECT_EQ(hash_value128(Value(second.module->body().content)), hash_value128(Value(fresh.module->body().content)));
    // Each paragraph's second label warns, the replayed pieces' among them.
    EXPECT_EQ(second.warnings, fresh.warnings);
    EXPECT_EQ(second.warnings.size(), 8u);
}

TEST(EvalDepth, LongChainOnAnOrdinaryThread) {
    on_8mib_thread([] {
        // A megabyte of `1+1+...`: one left-nested operator chain.
        std::string chain = "#let r = 1";
        while (chain.size() < (1u << 20)) chain += "+1";
        // `#let r = 1` has 10 bytes and each `+1` adds 2, so a length of 10 + 2k gives (1 + 2k) /
        // 2 + 1 = k + 1 terms. All terms are 1, so the sum equals their number.
        const std::size_t terms = (chain.size() - 9) / 2 + 1;
        // The chain nests more than 500,000 levels deep. An 8 MiB stack leaves about 16 bytes for
        // each, too little for a call frame, so parsing, evaluating and dropping the tree must not
        // recurse per level.
        const Outcome sum = eval_text(chain);
        ASSERT_TRUE(sum.module);
        EXPECT_EQ(sum.module->body().scope.get("r")->value.as_int(), static_cast<int64_t>(terms));
    });
}

TEST(EvalDepth, DeepValuesOnAnOrdinaryThread) {
    // The depth comes from two loops, 20 rounds of 10000, because a single `while` is stopped as
    // infinite beyond 10000 rounds.
    on_8mib_thread([] {
        // 200,000 nested arrays, built twice, compared, hashed, shown and
        // dropped: far more levels than an ordinary stack holds frames.
        const Outcome deep = eval_text(
            "#let (a, b) = ((), ())\n#let i = 0\n"
            "#while i < 20 { let j = 0; while j < 10000 { a = (a,); b = (b,); j += 1 }; i += 1 }\n"
            "#let same = a == b\n"
            "#let (c, k) = ((), 0)\n#while k < 2000 { c = (c,); k += 1 }");
        // The streamed text is evaluated only when the assertion fails, and there is an error to
        // show then.
        ASSERT_TRUE(deep.module) << deep.errors.front();
        const Scope& scope = deep.module->body().scope;
        // `a` and `b` were built as separate chains, so the comparison cannot finish early on a
        // shared outer block and has to go down through the levels.
        EXPECT_TRUE(scope.get("same")->value.as_bool());
        Sip13Hasher128 h;
        // The digest is not looked at. The check is that hashing all the levels returns at all on
        // this stack.
        hash_value(scope.get("a")->value, h);
        // The representation grows with the square of the depth (each level
        // indents the one inside), so it is shown at a smaller depth.
        EXPECT_FALSE(repr_value(scope.get("c")->value).empty());
    });
}

} // namespace
} // namespace glyve::eval_test
