/*
 * Checks the lexer's tokens against expected dumps, then the state it keeps between calls. Most
 * cases are rows of one table: `lex_all` runs a lexer over a row's text in a single fixed mode and
 * joins the dumps of the nodes, and one test compares that string with the expected one. What a
 * joined string in one mode can't show has a test of its own: repeated End, the newline flag, a
 * mode change between two tokens, copying and jumping back, and the link scan called directly. A
 * new token needs just a row; a case that depends on a mode change has to drive a `Lexer` by hand.
 */
#include "glyve-syntax/src/lexer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "glyve-syntax/src/dump.hpp"

namespace glyve {
namespace {

using M = LexerMode;

// All tokens of `text` in one mode, each dumped, separated by spaces.
std::string lex_all(M mode, std::string_view text) {
    // The mode stays the same for the whole text because no parser is here to switch it. This is
    // why `a#!x` in markup gives Text "!x" after the Hash: nothing moves the lexer to code after
    // the `#`.
    Lexer lexer(text, mode);
    std::string out;
    // The bound keeps a lexer that stops advancing from hanging the test run. After 10000 tokens
    // the loop just ends, and the overlong string then fails the comparison in the caller.
    for (int guard = 0; guard < 10000; ++guard) {
        LexedToken t = lexer.next();
        // End is left out of the result, so the rows don't spell it out and an empty text would
        // give an empty string.
        if (t.kind == SyntaxKind::End) break;
        // Added before each token but the first, so there is no trailing space to match in the
        // rows.
        if (!out.empty()) out += ' ';
        // The dump carries the kind, the text and, for errors, the message and hints, so a change
        // to the wording of a message in the lexer breaks the row that quotes it.
        std::string dumped = syntax_tree_dump(t.node);
        // A token whose kind differs from its node's (none should) shows both.
        if (t.kind != t.node.kind()) dumped = "<" + std::string(syntax_kind_debug_name(t.kind)) + "> " + dumped;
        out += dumped;
    }
    return out;
}

// One case: the text to lex, the mode to lex it in and the exact dump of its tokens. The views
// refer to string literals, which live as long as the program, so a row owns nothing.
struct Row {
    M mode;
    std::string_view text;
    // Dumps joined by one space. The dump escapes quotes, backslashes and line breaks, so `\n` in
    // these raw literals is a backslash and an `n`, while in `text` it is a real line feed. The
    // `~` delimiter is needed because a dump may hold `)"`, as in `a_(b)")`, which would end a
    // plain raw string.
    std::string_view tokens;
};

// Many rows come in pairs that pin a boundary: a change that moves it should fail one of the two.
// `9223372036854775807`, the largest signed 64-bit value, is an Int, while the larger
// `12345678901234567890` becomes a Float. `1.` before a space is an EnumMarker, but `1.5` stays
// Text. A single space joins two words into one Text, two spaces split them. In math, `ab.cd.ef`
// is one token nested to the left, whereas `a.b` with its one-letter names gives three tokens.
const Row kRows[] = {
    // Trivia, shebang and comments.
    {M::Markup, "#!x\ny", R"~((Shebang "#!x") (Space "\n") (Text "y"))~"},
    {M::Markup, "a#!x", R"~((Text "a") (Hash "#") (Text "!x"))~"},
    {M::Markup, "a\n\nb", R"~((Text "a") (Parbreak "\n\n") (Text "b"))~"},
    {M::Code, "a\n\nb", R"~((Ident "a") (Space "\n\n") (Ident "b"))~"},
    {M::Markup, "a\r\n\r\nb", R"~((Text "a") (Parbreak "\r\n\r\n") (Text "b"))~"},
    {M::Markup, "a\r\nb", R"~((Text "a") (Space "\r\n") (Text "b"))~"},
    {M::Markup, "a b", R"~((Text "a b"))~"},
    {M::Markup, "a  b", R"~((Text "a") (Space "  ") (Text "b"))~"},
    {M::Markup, "/* a /* b */ c */x", R"~((BlockComment "/* a /* b */ c */") (Text "x"))~"},
    {M::Markup, "/*/ x", R"~((BlockComment "/*/ x"))~"},
    {M::Markup, "*/",
     R"~((Error "*/" "unexpected end of block comment" (hint "consider escaping the `*` with a backslash or opening the block comment with `/*`")))~"},
    {M::Code, "// c\nx", R"~((LineComment "// c") (Space "\n") (Ident "x"))~"},
    // Markup markers and the numbering rule.
    {M::Markup, "1. item", R"~((EnumMarker "1.") (Space " ") (Text "item"))~"},
    {M::Markup, "1.5", R"~((Text "1.5"))~"},
    {M::Markup, "1.x", R"~((Text "1.x"))~"},
    {M::Markup, "123456789012345678901. x", R"~((Text "123456789012345678901. x"))~"},
    {M::Markup, "= a", R"~((HeadingMarker "=") (Space " ") (Text "a"))~"},
    {M::Markup, "==a", R"~((Text "==a"))~"},
    {M::Markup, "- a", R"~((ListMarker "-") (Space " ") (Text "a"))~"},
    {M::Markup, "+ a", R"~((EnumMarker "+") (Space " ") (Text "a"))~"},
    {M::Markup, "/ a", R"~((TermMarker "/") (Space " ") (Text "a"))~"},
    {M::Markup, "a---b -? -1", R"~((Text "a") (Shorthand "---") (Text "b") (Space " ") (Shorthand "-?") (Space " ") (Shorthand "-") (Text "1"))~"},
    {M::Markup, "a...b~", R"~((Text "a") (Shorthand "...") (Text "b") (Shorthand "~"))~"},
    {M::Markup, "a*b* *c*", R"~((Text "a") (Text "*b") (Star "*") (Space " ") (Star "*") (Text "c") (Star "*"))~"},
    {M::Markup, "中*文*", R"~((Text "中") (Star "*") (Text "文") (Star "*"))~"},
    {M::Markup, "a/b a-b a.b ah a@ x/ @", R"~((Text "a/b a-b a.b ah a@ x/") (Space " ") (Text "@"))~"},
    {M::Markup, "a@b", R"~((Text "a") (RefMarker "@b"))~"},
    {M::Markup, "\"a' $ # [ ] :", R"~((SmartQuote "\"") (Text "a") (SmartQuote "'") (Space " ") (Dollar "$") (Space " ") (Hash "#") (Space " ") (LeftBracket "[") (Space " ") (RightBracket "]") (Space " ") (Colon ":"))~"},
    // Links.
    {M::Markup, "http://h/a_(b)).", R"~((Link "http://h/a_(b)") (Text ")."))~"},
    {M::Markup, "https://h/(a b",
     R"~((Error "https://h/(a" "automatic links cannot contain unbalanced brackets, use the `link` function instead") (Space " ") (Text "b"))~"},
    {M::Markup, "https://x.org. https://y.org,", R"~((Link "https://x.org") (Text ". ") (Link "https://y.org") (Text ","))~"},
    // References and labels.
    {M::Markup, "@fig:a.", R"~((RefMarker "@fig:a") (Text "."))~"},
    {M::Markup, "<a", R"~((Error "<a" "unclosed label"))~"},
    {M::Markup, "<a.b:c>", R"~((Label "<a.b:c>"))~"},
    {M::Markup, "<> < a", R"~((Text "<") (Text ">") (Space " ") (Text "< a"))~"},
    {M::Code, "a<b", R"~((Ident "a") (Error "<b" "unclosed label"))~"},
    {M::Code, "a < b", R"~((Ident "a") (Space " ") (Lt "<") (Space " ") (Ident "b"))~"},
    // Escapes.
    {M::Markup, "\\u{1F600}", R"~((Escape "\\u{1F600}"))~"},
    {M::Markup, "\\u{D800}", R"~((Error "\\u{D800}" "invalid Unicode codepoint: D800"))~"},
    {M::Markup, "\\u{41", R"~((Error "\\u{41" "unclosed Unicode escape sequence"))~"},
    {M::Markup, "\\u{}", R"~((Error "\\u{}" "invalid Unicode codepoint: "))~"},
    {M::Markup, "\\ a\\", R"~((Linebreak "\\") (Space " ") (Text "a") (Linebreak "\\"))~"},
    {M::Markup, "\\#", R"~((Escape "\\#"))~"},
    // Math.
    {M::Math, "xy", R"~((MathIdent "xy"))~"},
    {M::Math, "x", R"~((MathText "x"))~"},
    {M::Math, "x_1", R"~((MathText "x") (Underscore "_") (MathText "1"))~"},
    {M::Math, "ab.cd.ef",
     R"~((MathFieldAccess (MathFieldAccess (MathIdent "ab") (Dot ".") (MathIdent "cd")) (Dot ".") (MathIdent "ef")))~"},
    {M::Math, "a.b", R"~((MathText "a") (Dot ".") (MathText "b"))~"},
    {M::Math, "12.5 12.", R"~((MathText "12.5") (Space " ") (MathText "12") (Dot "."))~"},
    {M::Math, "[| |] { } ⟨ ]", R"~((LeftBrace "[|") (Space " ") (RightBrace "|]") (Space " ") (LeftBrace "{") (Space " ") (RightBrace "}") (Space " ") (LeftBrace "⟨") (Space " ") (RightBrace "]"))~"},
    {M::Math, "<=> --> < = ->> ~", R"~((MathShorthand "<=>") (Space " ") (MathShorthand "-->") (Space " ") (MathText "<") (Space " ") (MathText "=") (Space " ") (MathShorthand "->>") (Space " ") (MathShorthand "~"))~"},
    {M::Math, "a'' != ... ! * |-> :: ::=", R"~((MathText "a") (MathPrimes "''") (Space " ") (MathShorthand "!=") (Space " ") (MathShorthand "...") (Space " ") (Bang "!") (Space " ") (MathShorthand "*") (Space " ") (MathShorthand "|->") (Space " ") (MathText ":") (MathText ":") (Space " ") (MathShorthand "::="))~"},
    {M::Math, "é √x &", R"~((MathText "é") (Space " ") (Root "√") (MathText "x") (Space " ") (MathAlignPoint "&"))~"},
    {M::Math, "\"a\\\"b\" \"c", R"~((Str "\"a\\\"b\"") (Space " ") (Error "\"c" "unclosed string"))~"},
    // Code: identifiers and keywords.
    {M::Code, "x.if", R"~((Ident "x") (Dot ".") (Ident "if"))~"},
    {M::Code, "..none", R"~((Dots "..") (None "none"))~"},
    {M::Code, "a-b _ _a", R"~((Ident "a-b") (Space " ") (Underscore "_") (Space " ") (Ident "_a"))~"},
    {M::Code, "not in let true", R"~((Not "not") (Space " ") (In "in") (Space " ") (Let "let") (Space " ") (Bool "true"))~"},
    {M::Code, "== => != <= >= += -= *= /= − ->",
     R"~((EqEq "==") (Space " ") (Arrow "=>") (Space " ") (ExclEq "!=") (Space " ") (LtEq "<=") (Space " ") (GtEq ">=") (Space " ") (PlusEq "+=") (Space " ") (HyphEq "-=") (Space " ") (StarEq "*=") (Space " ") (SlashEq "/=") (Space " ") (Minus "−") (Space " ") (Minus "-") (Gt ">"))~"},
    // Code: numbers.
    {M::Code, "0x", R"~((Error "0x" "expected a hexadecimal number"))~"},
    {M::Code, "0o", R"~((Error "0o" "expected an octal number"))~"},
    {M::Code, "0b102", R"~((Error "0b102" "invalid binary number: `0b102`"))~"},
    {M::Code, "0xff%", R"~((Error "0xff%" "hexadecimal numbers cannot have a suffix" (hint "try using a decimal number: `255%`")))~"},
    {M::Code, "0xffpx", R"~((Error "0xffpx" "invalid hexadecimal number: `0xffpx`"))~"},
    {M::Code, "0b1pt", R"~((Error "0b1pt" "binary numbers cannot have a suffix" (hint "try using a decimal number: `1pt`")))~"},
    {M::Code, "0b1x", R"~((Error "0b1x" "binary numbers cannot have a suffix" (hint "invalid number suffix: `x`")))~"},
    {M::Code, "0xFF 0o17 0b101", R"~((Int "0xFF") (Space " ") (Int "0o17") (Space " ") (Int "0b101"))~"},
    {M::Code, "1e", R"~((Error "1e" "invalid floating point number: `1e`"))~"},
    {M::Code, "1e5 1.5 .5 1. 1E-3", R"~((Float "1e5") (Space " ") (Float "1.5") (Space " ") (Float ".5") (Space " ") (Float "1.") (Space " ") (Float "1E-3"))~"},
    {M::Code, "1em 1pt 2.5% 3fr 90deg", R"~((Numeric "1em") (Space " ") (Numeric "1pt") (Space " ") (Numeric "2.5%") (Space " ") (Numeric "3fr") (Space " ") (Numeric "90deg"))~"},
    {M::Code, "1x", R"~((Error "1x" "invalid number suffix: `x`"))~"},
    {M::Code, "1ex", R"~((Error "1ex" "invalid floating point number: `1e`" (hint "invalid number suffix: `x`")))~"},
    {M::Code, "12345678901234567890", R"~((Float "12345678901234567890"))~"},
    {M::Code, "9223372036854775807", R"~((Int "9223372036854775807"))~"},
    {M::Code, "1..2", R"~((Int "1") (Dots "..") (Int "2"))~"},
    {M::Code, "1.x", R"~((Int "1") (Dot ".") (Ident "x"))~"},
    // Code: invalid characters.
    {M::Code, "#",
     R"~((Error "#" "the character `#` is not valid in code" (hint "you are already in code mode") (hint "try removing the `#`")))~"},
    {M::Markup, "##", R"~((Hash "#") (Hash "#"))~"},
    {M::Code, "a && b", R"~((Ident "a") (Space " ") (Error "&&" "`&&` is not valid in code" (hint "in Glyve, `and` is used for logical AND")) (Space " ") (Ident "b"))~"},
    {M::Code, "a || b ~= c", R"~((Ident "a") (Space " ") (Error "||" "`||` is not valid in code" (hint "in Glyve, `or` is used for logical OR")) (Space " ") (Ident "b") (Space " ") (Error "~=" "`~=` is not valid in code" (hint "in Glyve, `!=` is used for not-equal")) (Space " ") (Ident "c"))~"},
    {M::Code, "!x", R"~((Error "!" "the character `!` is not valid in code" (hint "in Glyve, `not` is used for negation") (hint "or did you mean to write `!=` for not-equal?")) (Ident "x"))~"},
    {M::Code, "€", R"~((Error "€" "the character `€` is not valid in code"))~"},
};

// Uses EXPECT, so a failing row doesn't stop the rest. Every row fails at the same source line, so
// the input is added to the message to tell them apart.
TEST(Lexer, TokenTable) {
    for (const Row& row : kRows) EXPECT_EQ(lex_all(row.mode, row.text), row.tokens) << "input: " << row.text;
}

// A caller may ask again after the end, so End must neither move the cursor nor run out.
TEST(Lexer, EmptyTextGivesEndRepeatedly) {
    Lexer lexer("", M::Markup);
    for (int i = 0; i < 3; ++i) {
        LexedToken t = lexer.next();
        EXPECT_EQ(t.kind, SyntaxKind::End);
        // The End node covers no bytes, which keeps the token texts adding up to the whole text.
        EXPECT_EQ(t.node.len(), 0u);
        EXPECT_EQ(lexer.cursor(), 0u);
    }
}

// Steps through three tokens, "a", the blank line and "b c", and reads the flag after each.
TEST(Lexer, NewlineFlagIsSetOnlyByWhitespaceWithABreak) {
    Lexer lexer("a\n\nb c", M::Markup);
    EXPECT_EQ(lexer.next().kind, SyntaxKind::Text);
    EXPECT_FALSE(lexer.newline());
    EXPECT_EQ(lexer.next().kind, SyntaxKind::Parbreak);
    // A paragraph break counts as well as a plain Space with a line break.
    EXPECT_TRUE(lexer.newline());
    EXPECT_EQ(lexer.next().kind, SyntaxKind::Text);
    // The flag describes the last token only, so the Text after the break must have cleared it.
    EXPECT_FALSE(lexer.newline());
}

// The table's lone `#` in code gets different hints. Here the character before the second `#` is
// another `#`, so the lexer has to look back in the text to choose its hints, which a row in one
// fixed mode doesn't reach.
TEST(Lexer, HashAfterHashInCodeHintsAtTheHash) {
    Lexer lexer("##", M::Markup);
    EXPECT_EQ(lexer.next().kind, SyntaxKind::Hash);
    // Takes effect from the next token; the cursor stays at 1, after the first `#`.
    lexer.set_mode(M::Code);
    const LexedToken t = lexer.next();
    // The dump doubles the backslash, so the hint itself reads `\#`.
    EXPECT_EQ(syntax_tree_dump(t.node),
              R"~((Error "#" "the character `#` is not valid in code" (hint "the preceding hash is causing this to parse in code mode") (hint "try escaping the preceding hash: `\\#`")))~");
}

// Covers both ways of lexing a position twice: with a copy of the lexer and by jumping back.
TEST(Lexer, RelexingAPositionGivesTheSameToken) {
    Lexer lexer("#let x = 1", M::Markup);
    // Consumes the `#`, leaving the cursor at 1, where `let` begins.
    lexer.next();
    lexer.set_mode(M::Code);
    // The copy has its own cursor and mode, so lexing with one leaves the other at offset 1.
    Lexer copy = lexer;
    EXPECT_EQ(syntax_tree_dump(lexer.next().node), syntax_tree_dump(copy.next().node));
    // Goes back to just after the `#`. `jump` leaves the mode alone, so the text is read as code
    // again and gives the keyword.
    lexer.jump(1);
    EXPECT_EQ(syntax_tree_dump(lexer.next().node), R"~((Let "let"))~");
}

// Lengths are in bytes and count from the text after the scheme.
TEST(Lexer, LinkCharScan) {
    struct Case {
        std::string_view text;
        std::size_t len;
        bool balanced;
    };
    // `h/a_(b)).` stops at the second `)`, which has no partner, after 7 bytes. `h/(a b` stops at
    // the space with `(` still open, so it is unbalanced. `x.org.,;` loses its trailing
    // punctuation and keeps 5.
    const Case cases[] = {
        {"h/a_(b)).", 7, true}, {"h/(a b", 4, false}, {"h/[a)", 4, true}, {"x.org.,;", 5, true}, {"a é", 1, true},
    };
    for (const Case& c : cases) {
        const auto [len, balanced] = link_char_scan(c.text);
        EXPECT_EQ(len, c.len) << c.text;
        EXPECT_EQ(balanced, c.balanced) << c.text;
    }
}

} // namespace
} // namespace glyve
