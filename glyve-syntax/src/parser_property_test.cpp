// Properties every parse must have, on a few thousand generated inputs (token
// soup, mutated fixtures, deep nesting) and on every file of the fuzz corpus:
// no crash, the tree gives the input back, lengths and counts agree, and
// nesting beyond the limit always yields a depth error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "glyve-syntax/src/parser.hpp"
#include "glyve-syntax/src/source.hpp"
#include "glyve-syntax/src/tree_check.hpp"

namespace glyve {
namespace {

// Parses the text in all three modes, whatever mode it was written for, then once more through a
// Source. A failing ASSERT returns from this helper only, so the callers' loops go on to their
// next input.
void expect_sound(std::string_view text) {
    const SyntaxNode trees[] = {parse(text), parse_code(text), parse_math(text)};
    for (const SyntaxNode& root : trees) {
        const TreeCheck check = check_tree_invariants(text, root);
        ASSERT_TRUE(check.ok) << check.problem << " at byte " << check.offset << " of:\n" << text;
    }
    // As a source: numbers increase in tree order and every span finds its node.
    static const FileId file = file_id_new(std::nullopt, virtual_path_new("/property.glv").value()).value();
    const Source source = source_new(file, text);
    const TreeCheck numbered = check_tree_invariants(text, source.root());
    ASSERT_TRUE(numbered.ok) << numbered.problem << " at byte " << numbered.offset << " of:\n" << text;
    const TreeCheck found = check_source_find(source);
    ASSERT_TRUE(found.ok) << found.problem << " at byte " << found.offset << " of:\n" << text;
}

// Each entry holds whole UTF-8 characters, so joining them or inserting one at a character
// boundary keeps a text valid. Entries listed twice, such as "=>" and "$", come up twice as often
// in token_soup.
const std::vector<std::string> kFragments = {
    "#", "(", ")", "[", "]", "{", "}", "$", "*", "_", "let ", "set ", "show", "if ", "else ", "for ", "in ",
    "x", "ab", " ", "  ", "\n", "\n\n", "\r\n", "\t", "=", "= ", "- ", "+ ", "/ ", ":", ",", ";", "`", "```",
    "\"", "\\", "<a>", "<", ">", "@r", "http://x.y/(a)", "=>", "..", ".", "1", "2.5", "0x1f", "1pt", "//",
    "/*", "*/", "é", "中", "'", "~", "--", "^", "&", "√", "|", "!", "import", "context ", "not ", "=>", "1.",
    // math
    "$x", "$", "ab", "a_", "^2", "/", "(a)", "[|", "|]", "..x", "a: ", "_: ", ":=", "func(", "x'", "!", ";",
};

// Joins up to 40 random fragments; a drawn length of 0 gives the empty text.
std::string token_soup(std::mt19937& rng) {
    std::uniform_int_distribution<std::size_t> len(0, 40), pick(0, kFragments.size() - 1);
    std::string out;
    for (std::size_t i = len(rng); i > 0; --i) out += kFragments[pick(rng)];
    return out;
}

// Reads in binary so that "\r\n" arrives unchanged. An empty file has no leading byte to drop and
// stays an empty text. The iteration order is unspecified, so the mutations a file receives may
// differ between machines.
std::vector<std::string> corpus() {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(GLYVE_SYNTAX_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream buf;
        buf << in.rdbuf();
        std::string text = buf.str();
        if (!text.empty()) text.erase(0, 1); // the entry-point byte
        out.push_back(std::move(text));
    }
    return out;
}

// Fragment-wise edits keep the text UTF-8: cut, duplicate or splice in.
std::string mutate(const std::string& text, std::mt19937& rng) {
    std::string out = text;
    std::uniform_int_distribution<int> op(0, 2);
    for (int step = 0; step < 3; ++step) {
        // Recomputed on each step because the previous edit moved the offsets. "aé" has the bytes
        // 61 C3 A9 and so the bounds 0, 1 and 3. The end is always a bound, so the list is never
        // empty and the distribution below has a valid range even for an empty text.
        std::vector<std::size_t> bounds;
        for (std::size_t i = 0; i <= out.size(); ++i)
            if (i == out.size() || (static_cast<unsigned char>(out[i]) & 0xc0) != 0x80) bounds.push_back(i);
        std::uniform_int_distribution<std::size_t> at(0, bounds.size() - 1);
        std::size_t a = bounds[at(rng)], b = bounds[at(rng)];
        // Out of order, the unsigned b - a would wrap around.
        if (a > b) std::swap(a, b);
        switch (op(rng)) {
        case 0: out.erase(a, b - a); break;
        // "abc" with a = 1 and b = 3 becomes "abcbc"; equal bounds change nothing.
        case 1: out.insert(b, out.substr(a, b - a)); break;
        default: out.insert(a, kFragments[at(rng) % kFragments.size()]); break;
        }
    }
    return out;
}

TEST(ParserProperty, TokenSoupAndMutatedFixtures) {
    // The fixed seed repeats the same inputs on every run with the same library and corpus order.
    std::mt19937 rng(20240611);
    for (int i = 0; i < 2000; ++i) expect_sound(token_soup(rng));
    const std::vector<std::string> fixtures = corpus();
    // Without this, an empty corpus would pass with no fixture tested.
    ASSERT_FALSE(fixtures.empty());
    for (const std::string& f : fixtures) {
        expect_sound(f);
        for (int i = 0; i < 10; ++i) expect_sound(mutate(f, rng));
    }
}

TEST(ParserProperty, NestingBeyondTheLimitAlwaysYieldsADepthError) {
    std::mt19937 rng(7);
    struct Opener {
        std::string_view open, close;
        bool code_after; // the opener leaves the parser in code mode
    };
    const Opener in_code[] = {{"(", ")", true}, {"{", "}", true}, {"[", "]", false}};
    const Opener in_markup[] = {{"#(", ")", true}, {"#{", "}", true}, {"#[", "]", false}};
    for (int i = 0; i < 200; ++i) {
        const bool start_code = i % 2 == 0;
        bool code = start_code;
        std::string open, close;
        std::uniform_int_distribution<int> levels(260, 320);
        for (int level = levels(rng); level > 0; --level) {
            // Markup needs "#" to enter code, and "[" leads back to markup. Starting in code, the
            // picks 0, 2, 1 give "([#{".
            const Opener& o = code ? in_code[rng() % 3] : in_markup[rng() % 3];
            open += o.open;
            // Prepending mirrors the openers: "([#{" gets "}])", so no bracket is left unmatched
            // and depth is the only thing under test.
            close.insert(0, o.close);
            code = o.code_after;
        }
        const std::string text = open + "x" + close + " tail";
        const SyntaxNode root = start_code ? parse_code(text) : parse(text);
        ASSERT_TRUE(check_tree_invariants(text, root).ok) << text;
        EXPECT_GE(count_depth_errors(root), 1u) << text;
    }
}

} // namespace
} // namespace glyve
