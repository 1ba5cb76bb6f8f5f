/*
 * Lexes raw text and compares the printed trees with a table covering delimiters, dedenting,
 * trimming and tag warnings. The table goes through a helper that drains a lexer into one string,
 * so leftover tokens show up too. Two further tests cover what the table leaves out: the byte
 * ranges attached to hints, and line splitting used on its own.
 */
#include <gtest/gtest.h>

#include <string>

#include "glyve-syntax/src/dump.hpp"
#include "glyve-syntax/src/lexer.hpp"

// A namespace of its own: the helpers below share their names with other
// test files that are compiled in the same batch.
namespace glyve::raw_test {
namespace {

// Runs until the End token and puts a space between dumps, so an input such as "`a``" shows both
// its Raw node and the Error for the leftover backtick.
std::string lex_all(LexerMode mode, std::string_view text) {
    Lexer lexer(text, mode);
    std::string out;
    for (;;) {
        LexedToken t = lexer.next();
        if (t.kind == SyntaxKind::End) break;
        if (!out.empty()) out += ' ';
        out += syntax_tree_dump(t.node);
    }
    return out;
}

struct Row {
    std::string_view text;
    std::string_view tokens;
};

// The two rows with indented "a" and "b" differ only in the closing run's indentation: 2 spaces
// there remove 2 from each line, none there keeps all 4. The "py" row shows that an empty middle
// line still gets its own empty Text.
const Row kRows[] = {
    {"``", R"~((Raw (RawDelim "`") (RawDelim "`")))~"},
    {"``````", R"~((Error "``````" "unclosed raw text"))~"},
    {"`a``", R"~((Raw (RawDelim "`") (Text "a") (RawDelim "`")) (Error "`" "unclosed raw text"))~"},
    {"`a\r\nb`", R"~((Raw (RawDelim "`") (Text "a") (RawTrimmed "\r\n") (Text "b") (RawDelim "`")))~"},
    {"```abc x = 1```", R"~((Raw (RawDelim "```") (RawLang "abc") (RawTrimmed " ") (Text "x = 1") (RawDelim "```")))~"},
    {"```\n    a\n    b\n  ```",
     R"~((Raw (RawDelim "```") (RawTrimmed "\n  ") (Text "  a") (RawTrimmed "\n  ") (Text "  b") (RawTrimmed "\n  ") (RawDelim "```")))~"},
    {"```\n    a\n    b\n```",
     R"~((Raw (RawDelim "```") (RawTrimmed "\n") (Text "    a") (RawTrimmed "\n") (Text "    b") (RawTrimmed "\n") (RawDelim "```")))~"},
    {"```py\nx\n\n```", R"~((Raw (RawDelim "```") (RawLang "py") (RawTrimmed "\n") (Text "x") (RawTrimmed "\n") (Text "") (RawTrimmed "\n") (RawDelim "```")))~"},
    {"``` `a` ```", R"~((Raw (RawDelim "```") (RawTrimmed " ") (Text "`a`") (RawTrimmed " ") (RawDelim "```")))~"},
    {"```   ```", R"~((Raw (RawDelim "```") (RawTrimmed "   ") (RawDelim "```")))~"},
    {"```\n```", R"~((Raw (RawDelim "```") (RawTrimmed "\n") (RawDelim "```")))~"},
    {"```a+b x```",
     R"~((Warning "no whitespace between language tag and raw text" (hint "currently, Glyve is treating `a` as the language tag") (hint "in the next version of Glyve, this will change and we will treat all text until the first whitespace as the language tag") (hint "if the current behavior is correct, please add a space after `a`") (hint "otherwise, add a space or newline after the initial backticks") (Raw (RawDelim "```") (RawLang "a") (Text "+b x") (RawDelim "```"))))~"},
    {"```.x y```",
     R"~((Warning "no whitespace before raw text" (hint "in the next version of Glyve, this text will be treated as the language tag for this element") (hint "to avoid this, add a space after the initial backticks") (Raw (RawDelim "```") (Text ".x y") (RawDelim "```"))))~"},
    {"```abc```",
     R"~((Warning "empty raw text" (hint "Glyve is treating `abc` as the language tag") (hint "to treat this as text, add a space after the initial backticks") (Raw (RawDelim "```") (RawLang "abc") (RawDelim "```"))))~"},
};

TEST(Raw, TokenTable) {
    // The input is printed on failure because the dump alone may not show which row it came from.
    for (const Row& row : kRows) EXPECT_EQ(lex_all(LexerMode::Markup, row.text), row.tokens) << "input: " << row.text;
}

TEST(Raw, TagWarningsCarrySubRanges) {
    Lexer lexer("```a+b x```", LexerMode::Code);
    const SyntaxNode node = lexer.next().node;
    ASSERT_TRUE(node.is_warning());
    // The warning wraps the node, yet its kind still reads as Raw.
    EXPECT_EQ(node.kind(), SyntaxKind::Raw);
    const auto hints = node.hints();
    // Stops the test here if the count is wrong, since the lines below index up to hints[3].
    ASSERT_EQ(hints.size(), 4u);
    EXPECT_FALSE(hints[0].sub_range);
    EXPECT_FALSE(hints[1].sub_range);
    ASSERT_TRUE(hints[2].sub_range);
    // The opening backticks take bytes 0 to 2, so the tag "a" is the range 3 to 4. The hints
    // without a range concern the node as a whole.
    EXPECT_EQ(hints[2].sub_range->start, 3u);
    EXPECT_EQ(hints[2].sub_range->end, 4u);
    ASSERT_TRUE(hints[3].sub_range);
    EXPECT_EQ(hints[3].sub_range->end, 4u);
}

TEST(Raw, SplitNewlines) {
    EXPECT_EQ(split_newlines("a\r\nb"), (std::vector<std::string_view>{"a", "b"}));
    // Empty text is one empty line, not an empty list.
    EXPECT_EQ(split_newlines(""), (std::vector<std::string_view>{""}));
    // U+2028 is a break of its own, so "\n" followed by it encloses an empty line, and the final
    // "\n" adds another at the end.
    EXPECT_EQ(split_newlines("a\n\u2028b\n"), (std::vector<std::string_view>{"a", "", "b", ""}));
}

} // namespace
} // namespace glyve::raw_test
