/*
 * Checks the character predicates on both sides of the 0x80 boundary, so that the ASCII table and
 * the Unicode fallback are both exercised.
 */
#include "glyve-syntax/src/chars.hpp"

#include <gtest/gtest.h>

namespace glyve {
namespace {

TEST(Chars, Classes) {
    EXPECT_TRUE(is_newline(U'\n') && is_newline(0x0b) && is_newline(0x85) && is_newline(0x2029));
    EXPECT_FALSE(is_newline(U' '));
    EXPECT_TRUE(is_space(U'\t', LexerMode::Markup));
    // U+00A0 is Unicode White_Space but no newline, so it counts as space in code and not in
    // markup.
    EXPECT_FALSE(is_space(0xa0, LexerMode::Markup));
    EXPECT_TRUE(is_space(0xa0, LexerMode::Code));
    EXPECT_TRUE(is_id_start(U'_') && is_id_start(U'é') && !is_id_start(U'1') && !is_id_start(U'-'));
    // U+0301 is a combining accent: XID_Continue accepts it, though it cannot start an identifier.
    EXPECT_TRUE(is_id_continue(U'-') && is_id_continue(U'1') && is_id_continue(0x301));
    EXPECT_TRUE(!is_math_id_start(U'_') && is_math_id_start(U'α'));
    EXPECT_TRUE(!is_math_id_continue(U'_') && is_math_id_continue(U'7'));
    EXPECT_TRUE(is_label_char(U'.') && is_label_char(U':') && !is_label_char(U'>'));
    EXPECT_TRUE(is_alphanumeric(U'ß') && is_alphanumeric(U'٣') && !is_alphanumeric(U'*'));
    EXPECT_TRUE(is_numeric(U'½') && is_numeric(U'Ⅳ') && !is_numeric(U'a'));
    EXPECT_TRUE(is_cjk(U'中') && is_cjk(U'か') && is_cjk(U'カ') && is_cjk(U'한') && !is_cjk(U'a'));
    EXPECT_TRUE(is_text_stop(U'h') && is_text_stop(0x3000) && !is_text_stop(U'g'));
}

} // namespace
} // namespace glyve
