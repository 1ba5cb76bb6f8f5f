/*
 * Checks the built-in definitions and theme from raw source text through to scopes and styles.
 * `scope_of` replays parse operations on a scope stack to find what covers a piece of text, and
 * `style_of` runs the same input through the highlighter with the default theme. The remaining
 * tests look at the theme's rules directly and at its first use from several threads. The expected
 * values depend on rule positions and scope names, so edits to the table or the definitions show
 * up here.
 */
#include "glyve-library/src/text/raw/builtin.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace glyve {
namespace {

// The innermost scope over `piece` in the last of `lines`, parsed in order
// with the definition that `token` finds; "" when the piece has none,
// "<missing>" when no piece of that text exists.
std::string scope_of(std::string_view token, std::vector<std::string_view> lines, std::string_view piece) {
    const hl::SyntaxSetPtr& set = raw_builtin_syntaxes();
    const std::optional<std::size_t> syntax = set->find_by_token(token);
    if (!syntax) return "<no syntax>";
    // State and stack live across the lines, so a construct opened earlier still counts. In the
    // docstring case, "more" on the second line is a string only because the first line left the
    // quotes open.
    hl::ParseState state(set, *syntax);
    hl::ScopeStack stack;
    std::string found = "<missing>";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        auto ops = state.parse_line(line);
        if (!ops) return "<unparseable>";
        std::size_t cur = 0;
        // Compares the stretch from `cur` to `end`, but only on the last line; earlier lines just
        // move the state on. If the piece occurs more than once there, the last match wins.
        auto visit = [&](std::size_t end) {
            if (i + 1 == lines.size() && line.substr(cur, end - cur) == piece)
                found = stack.scopes().empty() ? "" : hl::scope_name(stack.scopes().back());
        };
        // An operation takes effect at its index, so the text before it is visited with the old
        // stack, and only then is the operation applied. With operations at 0 and 3 in a line of
        // five bytes, the pieces are bytes 0 to 2 and 3 to 4. Several operations at one index
        // produce no empty piece.
        for (const hl::ScopeOp& op : *ops) {
            if (op.index > cur) {
                visit(op.index);
                cur = op.index;
            }
            hl::scope_stack_apply(stack, op);
        }
        // Covers the text after the last operation, or the whole line when there are no
        // operations.
        if (cur < line.size()) visit(line.size());
    }
    return found;
}

TEST(BuiltinSyntaxes, EachDefinitionScopesItsTokens) {
    struct Case {
        std::string_view token;
        std::vector<std::string_view> lines;
        std::string_view piece;
        std::string_view scope;
    } cases[] = {
        {"txt", {"plain words"}, "plain words", ""},
        {"json", {"{\"a\": \"b\", \"n\": 1}"}, "a", "string.quoted.double.json"},
        {"json", {"{\"a\": [true]}"}, "true", "constant.language.json"},
        {"diff", {"+added"}, "+added", "markup.inserted.diff"},
        {"diff", {"@@ -1 +1 @@ f"}, " f", "entity.name.section.diff"},
        {"py", {"def f(x):"}, "def", "storage.type.function.python"},
        {"python", {"if x: return 'a'"}, "if", "keyword.control.python"},
        {"py", {"s = \"\"\"doc", "more\"\"\""}, "more", "string.quoted.double.block.python"},
        {"js", {"const x = `a${b}`"}, "b", "meta.interpolation.js"},
        {"ts", {"function go() {}"}, "go", "entity.name.function.js"},
        {"cpp", {"#include <vector>"}, "<vector>", "string.quoted.other.include.c++"},
        {"c", {"int main() { return 0; }"}, "return", "keyword.control.c++"},
        {"cpp", {"auto s = R\"x(a)\")x\";"}, "R\"x(a)\")x\"", "string.quoted.double.raw.c++"},
        {"sh", {"echo \"$HOME\" # note"}, "# note", "comment.line.number-sign.shell"},
        {"yaml", {"key: value"}, "key", "entity.name.tag.yaml"},
        {"toml", {"[package]"}, "package", "entity.name.section.toml"},
        {"toml", {"name = \"x\""}, "name", "entity.name.tag.toml"},
        {"html", {"<a href=\"x\">"}, "href", "entity.other.attribute-name.html"},
        {"html", {"<style>p { color: red }</style>"}, "color", "support.type.property-name.css"},
        {"html", {"<style>p{}</style><b>"}, "b", "entity.name.tag.html"},
        {"xml", {"<!-- c -->"}, "<!-- c -->", "comment.block.html"},
        {"css", {".x { margin: 2px; }"}, "2px", "constant.numeric.css"},
        {"sql", {"SELECT a FROM t"}, "SELECT", "keyword.other.sql"},
        {"md", {"# Title"}, " Title", "markup.heading.markdown"},
        {"md", {"```py", "x", "```"}, "```", "punctuation.definition.raw.code-fence.end.markdown"},
    };
    // The message shows the token and the last line, which is the one the piece was searched in.
    for (const Case& c : cases)
        EXPECT_EQ(scope_of(c.token, c.lines, c.piece), c.scope) << c.token << ": " << c.lines.back();
}

TEST(BuiltinSyntaxes, LookupIgnoresCase) {
    const hl::SyntaxSetPtr& set = raw_builtin_syntaxes();
    EXPECT_EQ(set->find_by_token("JSON"), set->find_by_token("json"));
    // Comparing the two lookups alone would also pass if both found nothing; reading the name
    // shows that a definition was found.
    EXPECT_EQ(set->name(*set->find_by_token("json")), "JSON");
    EXPECT_FALSE(set->find_by_token("cobol"));
}

// Styles a single line from a fresh state, so the piece must not depend on earlier lines. The
// token has to be known and the line has to parse, because both results are dereferenced
// unchecked. The first matching piece is returned, where `scope_of` takes the last.
hl::Style style_of(std::string_view token, std::string_view line, std::string_view piece) {
    const hl::SyntaxSetPtr& set = raw_builtin_syntaxes();
    hl::ParseState state(set, *set->find_by_token(token));
    hl::Highlighter h(raw_default_theme());
    hl::ScopeStack stack;
    auto ops = state.parse_line(line);
    for (const auto& [style, text] : hl::highlight_line(h, stack, line, *ops))
        if (text == piece) return style;
    // Records the failure explicitly, since the default style returned next could happen to equal
    // an expected one.
    ADD_FAILURE() << "no piece " << piece;
    return {};
}

TEST(GlyveLight, ColoursTheBuiltinScopes) {
    // The same colours as in the theme table, written by byte: "#d73948" is 0xd7, 0x39, 0x48, with
    // full opacity added.
    constexpr hl::Color red{0xd7, 0x39, 0x48, 255}, blue{0x4b, 0x69, 0xc6, 255}, green{0x19, 0x88, 0x10, 255};
    EXPECT_EQ(style_of("py", "if x: pass", "if").foreground, red);
    // The key and the value are both JSON strings, so blue against green shows that the nested
    // selectors tell them apart by the enclosing mapping scope.
    EXPECT_EQ(style_of("json", "{\"k\": \"v\"}", "k").foreground, blue);
    EXPECT_EQ(style_of("json", "{\"k\": \"v\"}", "v").foreground, green);
    // Unlisted scopes keep the default: opaque black without a theme foreground.
    EXPECT_EQ(style_of("py", "if x: pass", " x: ").foreground, (hl::Color{0, 0, 0, 255}));
    const hl::Style heading = style_of("md", "# Title", " Title");
    // The heading rule sets bold and no colour, so the foreground stays at the default.
    EXPECT_EQ(heading.font_style, hl::kBold);
    EXPECT_EQ(heading.foreground, (hl::Color{0, 0, 0, 255}));
    hl::Highlighter h(raw_default_theme());
    // Builds the scope stack by hand and asks the highlighter directly, without parsing. Both
    // heading rules match this scope, and the longer selector supplies bold with underline.
    const std::vector<hl::Scope> glyve_heading{*hl::scope_new("markup.heading.glyve")};
    EXPECT_EQ(h.style_for(glyve_heading).font_style, hl::kBold | hl::kUnderline);
}

TEST(GlyveLight, RulesInOrderWithColoursAndStyles) {
    const hl::Theme& theme = raw_default_theme();
    EXPECT_EQ(theme.name, "Glyve Light");
    EXPECT_FALSE(theme.foreground.has_value());
    EXPECT_FALSE(theme.background.has_value());
    // Has to stop the test on a mismatch, because the checks below index up to rule 25.
    ASSERT_EQ(theme.rules.size(), 27u);

    const hl::ThemeRule& keyword = theme.rules[14]; // keyword, constant.language, variable.language
    // The table's "#d73948" in decimal: 0xd7 is 215, 0x39 is 57 and 0x48 is 72.
    EXPECT_EQ(keyword.foreground, (hl::Color{215, 57, 72, 255}));
    EXPECT_FALSE(keyword.font_style.has_value());
    EXPECT_EQ(keyword.selector.alts.size(), 3u);
    EXPECT_EQ(theme.rules[9].font_style, hl::kBold);                   // markup.heading, entity.name.section
    EXPECT_FALSE(theme.rules[9].foreground.has_value());
    EXPECT_EQ(theme.rules[10].font_style, hl::kBold | hl::kUnderline); // markup.heading.glyve
    EXPECT_FALSE(theme.rules[6].foreground.has_value());               // string.other.math.glyve
    EXPECT_FALSE(theme.rules[6].font_style.has_value());
    // The selector has no comma, hence one alternative; the space in it separates two scopes,
    // hence a path of length two.
    const hl::Selector& json_key = theme.rules[25].selector; // a nested pair of scopes
    ASSERT_EQ(json_key.alts.size(), 1u);
    EXPECT_EQ(json_key.alts[0].path.scopes.size(), 2u);
    for (const hl::ThemeRule& rule : theme.rules) EXPECT_FALSE(rule.background.has_value());
}

TEST(GlyveLight, BuiltOnceUnderConcurrentFirstUse) {
    // Sized before the threads start, so each one writes to its own slot and the vector does not
    // reallocate meanwhile. No lock is needed.
    std::vector<const hl::Theme*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // The index is captured by value, since the loop variable changes while the threads run.
    for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &raw_default_theme(); });
    // Joining comes before the comparison, so the writes of the threads are complete and visible
    // when the slots are read.
    for (std::thread& t : threads) t.join();
    for (const hl::Theme* t : seen) EXPECT_EQ(t, &raw_default_theme());
}

} // namespace
} // namespace glyve
