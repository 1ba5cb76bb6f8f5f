/*
 * Tests theme parsing, colour parsing and style resolution, with one small property list shared by
 * the parsing and styling cases. The failure cases carry their own short inputs.
 */
#include "glyve-highlight/src/theme.hpp"

#include <gtest/gtest.h>

namespace glyve::hl {
namespace {

// The first and third rules share the selector `keyword`, so they tie on any stack they match. The
// second sets only a font style and so never competes for the foreground.
constexpr std::string_view kTheme = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>name</key><string>Test</string>
<key>settings</key><array>
  <dict><key>settings</key><dict><key>foreground</key><string>#102030</string></dict></dict>
  <dict><key>scope</key><string>keyword</string>
        <key>settings</key><dict><key>foreground</key><string>#FF000080</string></dict></dict>
  <dict><key>scope</key><string>keyword.control</string>
        <key>settings</key><dict><key>fontStyle</key><string>bold italic</string></dict></dict>
  <dict><key>scope</key><string>keyword</string>
        <key>settings</key><dict><key>foreground</key><string>#00FF00</string></dict></dict>
</array></dict></plist>)";

TEST(Theme, ReadsGlobalsAndRules) {
    auto theme = theme_from_plist(kTheme);
    ASSERT_TRUE(theme) << theme.error();
    EXPECT_EQ(theme.value().name, "Test");
    EXPECT_EQ(theme.value().foreground, (Color{0x10, 0x20, 0x30, 255}));
    ASSERT_EQ(theme.value().rules.size(), 3u);
    EXPECT_EQ(theme.value().rules[0].foreground, (Color{255, 0, 0, 0x80}));
}

TEST(Theme, StylesPerPropertyLaterRuleWinsTies) {
    auto theme = theme_from_plist(kTheme).value();
    Highlighter h(theme);
    // No rule applies to an empty stack, so the global foreground shows through.
    const Style none = h.style_for({});
    EXPECT_EQ(none.foreground, (Color{0x10, 0x20, 0x30, 255}));
    const std::vector<Scope> stack{*scope_new("keyword.control.python")};
    const Style s = h.style_for(stack);
    // Green comes from the third rule, which ties with the first and stands later.
    EXPECT_EQ(s.foreground, (Color{0, 255, 0, 255}));
    EXPECT_EQ(s.font_style, kBold | kItalic);
    // The second call is answered from the cache and must equal the computed style.
    EXPECT_EQ(h.style_for(stack), s);
}

TEST(Theme, FailuresSayWhy) {
    struct Case {
        std::string_view text;
        std::string_view reason;
    } cases[] = {
        {"x", "No document element"},
        {"<plist><dict></dict></plist>", "settings"},
        {"<plist><dict><key>settings</key><array><dict><key>scope</key><string>a</string><key>settings</key>"
         "<dict><key>foreground</key><string>red</string></dict></dict></array></dict></plist>",
         "invalid color `red`"},
    };
    for (const Case& c : cases) {
        auto theme = theme_from_plist(c.text);
        ASSERT_FALSE(theme) << c.text;
        // Only a part of the message is compared, since XML errors also carry a byte offset.
        EXPECT_NE(theme.error().find(c.reason), std::string::npos) << theme.error();
    }
}

TEST(Theme, Colors) {
    EXPECT_EQ(color_parse("#d73948"), (Color{0xd7, 0x39, 0x48, 255}));
    // This and the next text have six characters and fail on length; "#g73948" has the right
    // length and fails on its digit.
    EXPECT_FALSE(color_parse("#d7394"));
    EXPECT_FALSE(color_parse("d73948"));
    EXPECT_FALSE(color_parse("#g73948"));
}

} // namespace
} // namespace glyve::hl
