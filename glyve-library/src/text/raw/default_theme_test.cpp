/*
 * Checks the built-in theme against fixed expectations: rule order and values by index, the
 * splitting of selectors, and a single build under concurrent first calls. The indexes are
 * positions in the rule table, so a change of its order has to be carried over here.
 */
#include "glyve-library/src/text/raw/default_theme.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace glyve {
namespace {

TEST(DefaultTheme, RulesInOrderWithColoursAndStyles) {
    // Held by reference, so the checks read the shared theme and not a copy.
    const HighlightTheme& theme = raw_default_theme();
    EXPECT_EQ(theme.name, "Glyve Light");
    EXPECT_FALSE(theme.author.has_value());
    EXPECT_FALSE(theme.settings.any_set());
    ASSERT_EQ(theme.rules.size(), 27u);
    EXPECT_EQ(theme.rules.front().selector.text, "comment");
    EXPECT_EQ(theme.rules.back().selector.text, "meta.mapping.value.json string.quoted.double.json");

    const ThemeRule& keyword = theme.rules[14];
    EXPECT_EQ(keyword.selector.text, "keyword, constant.language, variable.language");
    // "#d73948" by channel: d7 is 215, 39 is 57, 48 is 72; without an alpha part the colour is
    // opaque, 255.
    EXPECT_EQ(keyword.foreground, (Rgba8{215, 57, 72, 255}));
    EXPECT_FALSE(keyword.font_style.has_value());

    const ThemeRule& heading = theme.rules[9];
    EXPECT_EQ(heading.selector.text, "markup.heading, entity.name.section");
    EXPECT_FALSE(heading.foreground.has_value());
    EXPECT_EQ(heading.font_style, (ThemeFontStyle{true, false, false}));
    const ThemeRule& own_heading = theme.rules[10];
    EXPECT_EQ(own_heading.selector.text, "markup.heading.glyve");
    EXPECT_EQ(own_heading.font_style, (ThemeFontStyle{true, false, true}));

    // A rule may carry neither colour nor style; it still takes its place in the list.
    const ThemeRule& math = theme.rules[6];
    EXPECT_EQ(math.selector.text, "string.other.math.glyve");
    EXPECT_FALSE(math.foreground.has_value());
    EXPECT_FALSE(math.font_style.has_value());
    for (const ThemeRule& rule : theme.rules) EXPECT_FALSE(rule.background.has_value()) << rule.selector.text;
}

TEST(DefaultTheme, SelectorsSplitIntoAlternativesAndNestedScopes) {
    const HighlightTheme& theme = raw_default_theme();
    const ThemeScopeSelector& keyword = theme.rules[14].selector;
    ASSERT_EQ(keyword.alternatives.size(), 3u);
    // The space after the comma is not part of the scope.
    EXPECT_EQ(keyword.alternatives[1], (ScopePath{"constant.language"}));
    const ThemeScopeSelector& json = theme.rules[25].selector;
    ASSERT_EQ(json.alternatives.size(), 1u);
    EXPECT_EQ(json.alternatives[0], (ScopePath{"meta.mapping.key.json", "string.quoted.double.json"}));
    // An empty middle alternative, an empty text and a character outside scope names each reject
    // the whole selector, not just the bad part.
    EXPECT_FALSE(parse_scope_selector("a,,b").has_value());
    EXPECT_FALSE(parse_scope_selector("").has_value());
    EXPECT_FALSE(parse_scope_selector("a | b").has_value());
}

TEST(DefaultTheme, BuiltOnceUnderConcurrentFirstUse) {
    std::vector<const HighlightTheme*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop changes it; each thread writes its own slot,
    // so no lock is needed. The joins below come before the slots are read.
    for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &raw_default_theme(); });
    for (std::thread& t : threads) t.join();
    for (const HighlightTheme* t : seen) EXPECT_EQ(t, &raw_default_theme());
}

} // namespace
} // namespace glyve
