/*
 * Tests for loading syntax definitions, looking them up by token and parsing lines into scope
 * operations. Most tests load small YAML definitions, run lines through one parse state and
 * compare the resulting text pieces with an expected list. The shared helper applies the
 * operations to a scope stack in step with the parser, so both carry over from line to line. Other
 * tests check load failures directly, and the last one parses from two threads against a single
 * set.
 */
#include "glyve-highlight/src/syntax.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace glyve::hl {
namespace {

// The two pushed contexts differ on purpose: `meta_scope` also covers the quotes that open and
// close the string, while `meta_content_scope` covers only the text between the heredoc markers.
// The heredoc's `\1` has no group of its own; it refers to what `<<(\w+)` captured when it pushed
// the context.
constexpr std::string_view kToy = R"(%YAML 1.2
---
name: Toy
file_extensions: [toy, ty]
scope: source.toy
variables:
  ident: '[a-z]+'
contexts:
  prototype:
    - match: '#.*$'
      scope: comment.line.toy
  main:
    - match: '\b(let)\s+({{ident}})'
      captures:
        1: keyword.toy
        2: entity.name.toy
    - match: '"'
      push: string
    - match: '<<(\w+)'
      push: heredoc
  string:
    - meta_scope: string.quoted.toy
    - match: '\\.'
      scope: constant.character.escape.toy
    - match: '"'
      pop: true
  heredoc:
    - meta_content_scope: string.unquoted.toy
    - match: '\1'
      pop: true
)";

// A failed load is reported without ending the test and gives a null pointer, so callers assert on
// the result before using it.
SyntaxSetPtr load(std::string_view text) {
    const std::string_view texts[] = {text};
    auto set = syntax_set_load(texts);
    EXPECT_TRUE(set) << (set ? "" : set.error().message);
    return set ? set.value() : SyntaxSetPtr();
}

// Each piece as "text=scope scope …", the stack carried from line to line.
std::vector<std::string> pieces(const SyntaxSetPtr& set, std::span<const std::string_view> lines) {
    // The token lookup is dereferenced unchecked, so every set passed here must hold a definition
    // with the extension `toy`.
    ParseState state(set, *set->find_by_token("toy"));
    ScopeStack stack;
    std::vector<std::string> out;
    for (std::string_view line : lines) {
        auto ops = state.parse_line(line);
        // An unparseable line leaves the parser's state as it was; skipping the operations keeps
        // the scope stack matched to it for the next line.
        if (!ops) {
            out.push_back("<unparseable>");
            continue;
        }
        std::size_t cur = 0;
        for (const ScopeOp& op : *ops) {
            // Text before an operation belongs to the scopes in force until then, so the piece is
            // written before the operation is applied. For `let x`, the push at 0 writes nothing,
            // the pop at 3 writes `let=keyword.toy `, and the push at 4 writes ` =`. Several
            // operations at one offset yield no empty pieces.
            if (op.index > cur) {
                std::string p(line.substr(cur, op.index - cur));
                p += "=";
                for (Scope s : stack.scopes()) p += scope_name(s) + " ";
                out.push_back(p);
                cur = op.index;
            }
            scope_stack_apply(stack, op);
        }
        // Text after the last operation would otherwise be lost; a line whose last operation sits
        // at its end adds nothing here.
        if (cur < line.size()) {
            std::string p(line.substr(cur));
            p += "=";
            for (Scope s : stack.scopes()) p += scope_name(s) + " ";
            out.push_back(p);
        }
    }
    return out;
}

TEST(Syntax, ScopesCapturesPushesAndPrototype) {
    SyntaxSetPtr set = load(kToy);
    ASSERT_TRUE(set);
    // The escaped quote must not close the string, which stays open into the second line. The
    // definition's own `source.toy` is absent from the expected pieces, since the stack starts
    // empty.
    const std::string_view lines[] = {"let x \"a\\\"b", "c\" # note"};
    const std::vector<std::string> expected = {
        "let=keyword.toy ",
        " =",
        "x=entity.name.toy ",
        " =",
        "\"a=string.quoted.toy ",
        "\\\"=string.quoted.toy constant.character.escape.toy ",
        "b=string.quoted.toy ",
        "c\"=string.quoted.toy ",
        " =",
        "# note=comment.line.toy ",
    };
    EXPECT_EQ(pieces(set, lines), expected);
}

TEST(Syntax, BackreferencesEndWithTheCapturedText) {
    SyntaxSetPtr set = load(kToy);
    ASSERT_TRUE(set);
    // Only the captured word `END` closes the context, one line after it was opened.
    const std::string_view lines[] = {"<<END", "x END y"};
    const std::vector<std::string> expected = {"<<END=", "x =string.unquoted.toy ", "END y="};
    EXPECT_EQ(pieces(set, lines), expected);
}

TEST(Syntax, LookupByExtensionThenNameIgnoringCase) {
    // Being loaded last, this definition would win the token `ty` if names and extensions were
    // searched together.
    constexpr std::string_view other = "name: ty\nscope: source.other\ncontexts:\n  main: []\n";
    const std::string_view texts[] = {kToy, other};
    auto set = syntax_set_load(texts).value();
    EXPECT_EQ(set->find_by_token("TOY"), 0u);
    // "ty" is the first definition's extension: extensions come before names.
    EXPECT_EQ(set->find_by_token("ty"), 0u);
    EXPECT_EQ(set->find_by_token("Toy"), 0u);
    EXPECT_FALSE(set->find_by_token("toyx"));
}

TEST(Syntax, LoadFailuresNameWhatIsWrong) {
    struct Case {
        std::string_view text;
        std::string_view reason;
        int64_t line;
    } cases[] = {
        {"name: a\nscope: source.a\nversion: 2\ncontexts:\n  main: []\n", "unknown key `version`", -1},
        {"scope: source.a\ncontexts:\n  main:\n    - match: 'a'\n      bogus: 1\n", "unknown key `bogus` in context `main`", -1},
        {"scope: source.a\ncontexts:\n  main:\n    - match: '(a'\n", "invalid pattern `(a` in context `main`", -1},
        {"scope: source.a\ncontexts:\n  other: []\n", "missing context `main`", -1},
        {"scope: source.a\ncontexts:\n  main:\n    - match: 'a'\n      scope: a.b.c.d.e.f.g.h.i\n", "invalid scope", -1},
        {"scope: source.a\ncontexts: [\n", "", 2},
    };
    for (const Case& c : cases) {
        const std::string_view texts[] = {c.text};
        auto set = syntax_set_load(texts);
        ASSERT_FALSE(set) << c.text;
        // The reason is matched as a substring, so the rest of the message may change freely.
        EXPECT_NE(set.error().message.find(c.reason), std::string::npos) << set.error().message;
        EXPECT_EQ(set.error().line, c.line) << c.text;
    }
    // The reader's column counts bytes; the failure's counts characters.
    const std::string_view flow[] = {"name: a\nfile_extensions: [\u00e9, y}\n"};
    auto set = syntax_set_load(flow);
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error().line, 1);
    EXPECT_EQ(set.error().column, 22);
    EXPECT_EQ(set.error().offset, 31);
}

TEST(Syntax, NewlinesBecomeLineEnds) {
    constexpr std::string_view text =
        "scope: source.n\nfile_extensions: [toy]\ncontexts:\n  main:\n    - match: 'x\\n'\n      scope: a.n\n"
        "    - match: 'y[\\n;]'\n      scope: b.n\n";
    SyntaxSetPtr set = load(text);
    ASSERT_TRUE(set);
    // In `xx` only the second `x` stands at the line end, so the first stays unscoped.
    const std::string_view lines[] = {"x", "xx", "y;"};
    const std::vector<std::string> expected = {"x=a.n ", "x=", "x=a.n ", "y;=b.n "};
    EXPECT_EQ(pieces(set, lines), expected);
}

TEST(Syntax, BudgetsEndRunawayLines) {
    constexpr std::string_view text =
        "scope: source.r\nfile_extensions: [toy]\ncontexts:\n  main:\n    - match: '(a+)+$'\n      scope: bad.r\n"
        "    - match: '(?=z)'\n      push: loop\n  loop:\n    - match: '(?=z)'\n      push: main\n";
    SyntaxSetPtr set = load(text);
    ASSERT_TRUE(set);
    // Nested repetition can split 40 `a`s in exponentially many ways before the `b` rules out `$`,
    // which exhausts the retry limit.
    const std::string evil = std::string(40, 'a') + "b";
    const std::string_view lines[] = {evil, "zz", "next"};
    const auto out = pieces(set, lines);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], "<unparseable>");
    // The two contexts push each other on a lookahead that consumes nothing, yet the line must
    // still parse, by skipping characters, rather than fail.
    EXPECT_EQ(out[1], "zz=");
    EXPECT_EQ(out[2], "next=");
}

TEST(Syntax, EmbedEndsAtItsEscape) {
    constexpr std::string_view outer =
        "scope: source.o\nfile_extensions: [toy]\ncontexts:\n  main:\n    - match: '<s>'\n      embed: scope:source.i\n"
        "      embed_scope: meta.embedded.o\n      escape: '</s>'\n      escape_captures:\n        0: tag.o\n";
    constexpr std::string_view inner =
        "scope: source.i\ncontexts:\n  main:\n    - match: '\"'\n      push: str\n  str:\n    - meta_scope: string.i\n";
    const std::string_view texts[] = {outer, inner};
    auto set = syntax_set_load(texts).value();
    // The inner string context has no closing rule, so `</s>` has to end both it and the embed
    // around it.
    const std::string_view lines[] = {"<s>a\"b</s>c"};
    const std::vector<std::string> expected = {"<s>=", "a=meta.embedded.o ", "\"b=meta.embedded.o string.i ",
                                               "</s>=tag.o ", "c="};
    EXPECT_EQ(pieces(set, lines), expected);
}

// Run under the thread sanitizer by scripts/test.d/highlight-tsan.
TEST(SyntaxThreads, TwoThreadsShareOneSet) {
    SyntaxSetPtr set = load(kToy);
    ASSERT_TRUE(set);
    // Each round starts a fresh parse state on the shared set, and the heredoc lines send both
    // threads through its cache of backreference patterns. Only the last round's pieces are kept.
    auto work = [&](std::vector<std::string>* out) {
        for (int i = 0; i < 50; ++i) {
            const std::string_view lines[] = {"let abc \"x\" # c", "<<EOT", "text EOT"};
            *out = pieces(set, lines);
        }
    };
    std::vector<std::string> a, b;
    std::thread t1(work, &a), t2(work, &b);
    // Both vectors are written by the threads, so they can be read only after the joins.
    t1.join();
    t2.join();
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a.empty());
}

} // namespace
} // namespace glyve::hl
