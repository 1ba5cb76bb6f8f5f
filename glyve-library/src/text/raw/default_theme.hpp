#pragma once
// The built-in highlighting theme of raw text, "Glyve Light", and the least
// theme record it needs: a name, settings (all unset here, so the
// highlighter's own defaults apply) and scope rules in order, each a scope
// selector (its text and its parsed alternatives: a comma separates
// alternatives, a space nests scopes), an optional 8-bit RGBA foreground and
// an optional font style. The theme is built once per process, under a
// one-time initialisation, and read-only afterwards.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace glyve {

struct Rgba8 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
    friend bool operator==(Rgba8, Rgba8) = default;
};

struct ThemeFontStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(ThemeFontStyle, ThemeFontStyle) = default;
};

// One alternative of a selector: the scopes it nests, outermost first.
using ScopePath = std::vector<std::string>;

struct ThemeScopeSelector {
    std::string text;
    std::vector<ScopePath> alternatives;
};

// The theme-wide settings; unset ones leave the highlighter's defaults.
struct ThemeSettings {
    std::optional<Rgba8> foreground;
    std::optional<Rgba8> background;
    std::optional<Rgba8> caret;
    std::optional<Rgba8> selection;
    std::optional<Rgba8> line_highlight;

    bool any_set() const noexcept {
        return foreground || background || caret || selection || line_highlight;
    }
};

struct ThemeRule {
    ThemeScopeSelector selector;
    std::optional<Rgba8> foreground;
    std::optional<Rgba8> background;
    std::optional<ThemeFontStyle> font_style;
};

struct HighlightTheme {
    std::string name;
    std::optional<std::string> author;
    ThemeSettings settings;
    std::vector<ThemeRule> rules;
};

// A selector's alternatives; none for text that is not a selector (an
// empty alternative or scope, or a character outside scope names).
std::optional<ThemeScopeSelector> parse_scope_selector(std::string_view text);

// "Glyve Light": 27 rules, no global settings.
const HighlightTheme& raw_default_theme();

} // namespace glyve
