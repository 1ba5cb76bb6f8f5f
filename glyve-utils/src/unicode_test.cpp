#include "glyve-utils/src/unicode.hpp"

#include <gtest/gtest.h>

namespace glyve {
namespace {

TEST(Unicode, Properties) {
    EXPECT_TRUE(is_xid_start(U'a'));
    EXPECT_FALSE(is_xid_start(U'1'));
    EXPECT_TRUE(is_xid_start(U'\u00e9'));
    EXPECT_TRUE(is_xid_start(U'\u4e2d'));
    EXPECT_TRUE(is_xid_continue(U'\u0301'));
    EXPECT_FALSE(is_xid_continue(U'-'));
    EXPECT_TRUE(is_white_space(U'\u00a0'));
    EXPECT_TRUE(is_white_space(U'\u2028'));
    EXPECT_FALSE(is_white_space(U'x'));
    EXPECT_TRUE(is_grapheme_extend(U'\u0301'));
    EXPECT_TRUE(is_default_ignorable(U'\u200b'));
    EXPECT_EQ(general_category(U'A'), GeneralCategory::UppercaseLetter);
    EXPECT_EQ(general_category(U'\u00ad'), GeneralCategory::Format);
    EXPECT_EQ(general_category(U'\U000E0080'), GeneralCategory::Unassigned);
    EXPECT_EQ(general_category(U'\uE000'), GeneralCategory::PrivateUse);
}

TEST(Unicode, Identifiers) {
    struct Case {
        std::string_view text;
        bool ident;
        bool label;
    } cases[] = {
        {"_a", true, true},   {"a-b", true, true},  {"1a", false, true},   {"-a", false, true},
        {"", false, false},   {"été", true, true},  {"fig:chart-1", false, true},
        {"a b", false, false}, {"a/b", false, false}, {"_", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_ident(c.text), c.ident) << c.text;
        EXPECT_EQ(is_valid_label_name(c.text), c.label) << c.text;
    }
}

TEST(Unicode, Utf8RoundTripAndMalformedInput) {
    for (char32_t c : {U'a', U'\u00e9', U'\u20ac', U'\U0001F600'}) {
        char buf[4];
        const std::size_t n = encode_utf8(c, buf);
        std::size_t pos = 0;
        EXPECT_EQ(decode_utf8(std::string_view(buf, n), pos), c);
        EXPECT_EQ(pos, n);
    }
    const std::string_view bad[] = {"\xff", "\xc3", "\xe2\x82", "\xc0\x80", "\xed\xa0\x80"};
    for (std::string_view b : bad) {
        std::size_t pos = 0;
        EXPECT_EQ(decode_utf8(b, pos), U'\uFFFD');
        EXPECT_EQ(pos, 1u);
    }
}

TEST(Unicode, GraphemeClusters) {
    struct Case {
        std::string_view text;
        std::size_t count;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"e\u0301", 1},
        {"a\r\nb", 3},
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},
        {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 2},
        {"x\u0308y", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(grapheme_count(c.text), c.count) << c.text;
    EXPECT_TRUE(is_single_grapheme("e\u0301"));
    EXPECT_FALSE(is_single_grapheme("ab"));
    EXPECT_EQ(grapheme_end("e\u0301x", 0), 3u);
}

TEST(UnicodeScript, OneByteOfTheScriptCode) {
    const struct {
        char32_t c;
        uint8_t script;
    } cases[] = {{U'a', kScriptLatin},      {U'1', kScriptCommon},        {U'\u00E9', kScriptLatin},
                 {U'\u4E2D', kScriptHan},   {U'\u3042', kScriptHiragana}, {U'\u30AB', kScriptKatakana},
                 {U'\u0301', kScriptInherited}, {U'\u3002', kScriptCommon}, {U'\U000E0080', kScriptUnknown}};
    for (const auto& c : cases) EXPECT_EQ(unicode_script(c.c), c.script) << std::hex << uint32_t(c.c);
}

} // namespace
} // namespace glyve
