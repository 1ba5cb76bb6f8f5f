/*
 * Pins the numbers and both names of some kinds, and the sizes of the trivia and keyword groups,
 * so that a reordered or inserted entry in kind.def is noticed.
 */
#include "glyve-syntax/src/kind.hpp"

#include <gtest/gtest.h>

namespace glyve {
namespace {

TEST(SyntaxKind, TableEnds) {
    // The values run from 0 for End to 136 for DestructAssignment, the last of the 137 kinds.
    struct Case {
        SyntaxKind kind;
        uint8_t value;
        std::string_view debug;
        std::string_view display;
    } cases[] = {
        {SyntaxKind::End, 0, "End", "end of tokens"},
        {SyntaxKind::Error, 1, "Error", "syntax error"},
        {SyntaxKind::Parenthesized, 107, "Parenthesized", "group"},
        {SyntaxKind::None, 81, "None", "`none`"},
        {SyntaxKind::LetBinding, 120, "LetBinding", "`let` expression"},
        {SyntaxKind::DestructAssignment, 136, "DestructAssignment", "destructuring assignment expression"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<uint8_t>(c.kind), c.value);
        EXPECT_EQ(syntax_kind_debug_name(c.kind), c.debug);
        EXPECT_EQ(syntax_kind_name(c.kind), c.display);
    }
    EXPECT_EQ(syntax_kind_debug(std::nullopt), "None");
    EXPECT_EQ(syntax_kind_debug(SyntaxKind::Markup), "Some(Markup)");
}

TEST(SyntaxKind, Groups) {
    int trivia = 0;
    int keywords = 0;
    for (std::size_t k = 0; k < kSyntaxKindCount; ++k) {
        trivia += is_trivia(static_cast<SyntaxKind>(k));
        // `is_keyword` is a range test from Not to As, so a kind added between those two would
        // count as a keyword and push the total past 20.
        keywords += is_keyword(static_cast<SyntaxKind>(k));
    }
    EXPECT_EQ(trivia, 5);
    EXPECT_EQ(keywords, 20);
    EXPECT_TRUE(is_trivia(SyntaxKind::Parbreak));
    EXPECT_TRUE(is_keyword(SyntaxKind::Not));
    EXPECT_TRUE(is_keyword(SyntaxKind::As));
    EXPECT_FALSE(is_keyword(SyntaxKind::Code));
    EXPECT_TRUE(is_error(SyntaxKind::Error));
}

} // namespace
} // namespace glyve
