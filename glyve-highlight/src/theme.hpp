#pragma once
// Themes and the highlighter.
//
// A theme is global settings (the default foreground and background) and
// an ordered list of rules, each a selector with an optional foreground,
// background and font style. The highlighter styles a scope stack property
// by property: for each of the three, the rule whose selector scores best
// on the stack wins, a later rule on a tie; what no rule sets comes from
// the defaults. Styles are cached per stack in one highlighter, which
// belongs to one thread.
//
// tmTheme files are XML property lists: the first settings entry without a
// scope holds the global settings; colours are "#RRGGBB" or "#RRGGBBAA".

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "glyve-highlight/src/scope.hpp"
#include "glyve-utils/src/result.hpp"

namespace glyve::hl {

struct Color {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

enum FontStyle : uint8_t { kBold = 1, kUnderline = 2, kItalic = 4 };

struct Style {
    Color foreground;
    Color background;
    uint8_t font_style = 0;
    friend bool operator==(const Style&, const Style&) = default;
};

struct ThemeRule {
    Selector selector;
    std::optional<Color> foreground;
    std::optional<Color> background;
    std::optional<uint8_t> font_style;
};

struct Theme {
    std::string name;
    std::optional<Color> foreground;
    std::optional<Color> background;
    std::vector<ThemeRule> rules;
};

// "#RRGGBB" or "#RRGGBBAA".
std::optional<Color> color_parse(std::string_view text);
// The reason in words on failure.
Result<Theme, std::string> theme_from_plist(std::string_view bytes);

class Highlighter {
public:
    explicit Highlighter(const Theme& theme) : theme_(&theme) {}
    Style default_style() const;
    Style style_for(std::span<const Scope> stack);

private:
    struct StackKey {
        std::vector<Scope> scopes;
        friend bool operator<(const StackKey& a, const StackKey& b) {
            return std::lexicographical_compare(a.scopes.begin(), a.scopes.end(), b.scopes.begin(), b.scopes.end(),
                                                [](Scope x, Scope y) { return x.hi != y.hi ? x.hi < y.hi : x.lo < y.lo; });
        }
    };
    const Theme* theme_;
    std::map<StackKey, Style> cache_;
};

} // namespace glyve::hl
