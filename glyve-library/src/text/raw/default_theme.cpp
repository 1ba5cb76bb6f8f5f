/*
 * Builds the built-in highlighting theme from a constant table of selectors, colours and font
 * styles. The first call of raw_default_theme runs build_default_theme, which sends each row
 * through parse_scope_selector and, if the row has a colour, theme_color; later calls return the
 * same object. A row that fails to parse ends in glyve_fault, so a mistake in the table shows at
 * first use and not as a missing rule. Other callers of parse_scope_selector get nullopt for bad
 * text instead.
 */
#include "glyve-library/src/text/raw/default_theme.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "glyve-library/src/visualize/color_convert.hpp"
#include "glyve-library/src/visualize/color_ctor.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

// The views point at string literals, which live as long as the program. An unset style differs
// from one with three false flags: it leaves the rule's font_style unset.
struct RuleRow {
    std::string_view selector;
    std::string_view foreground; // empty: none
    std::optional<ThemeFontStyle> style;
};

// The flags follow the field order of ThemeFontStyle: bold, italic, underline.
constexpr ThemeFontStyle kBold{true, false, false};
constexpr ThemeFontStyle kItalic{false, true, false};
constexpr ThemeFontStyle kUnderline{false, false, true};
constexpr ThemeFontStyle kBoldUnderline{true, false, true};

// Row order becomes rule order, and the tests address rules by index (6, 9, 10, 14, 25), so a row
// put in the middle shifts them.
const RuleRow kRules[] = {
    {"comment", "#74747c", std::nullopt},
    {"constant.character.escape", "#1d6c76", std::nullopt},
    {"markup.bold", "", kBold},
    {"markup.italic", "", kItalic},
    {"markup.underline", "", kUnderline},
    {"markup.raw", "#6b6b6f", std::nullopt},
    {"string.other.math.glyve", "", std::nullopt},
    {"punctuation.definition.math", "#198810", std::nullopt},
    {"keyword.operator.math, punctuation.math.glyve", "#1d6c76", std::nullopt},
    {"markup.heading, entity.name.section", "", kBold},
    {"markup.heading.glyve", "", kBoldUnderline},
    {"punctuation.definition.list", "#8b41b1", std::nullopt},
    {"markup.list.term", "", kBold},
    {"entity.name.label, markup.other.reference", "#1d6c76", std::nullopt},
    {"keyword, constant.language, variable.language", "#d73948", std::nullopt},
    {"storage.type, storage.modifier", "#d73948", std::nullopt},
    {"constant", "#b60157", std::nullopt},
    {"string", "#198810", std::nullopt},
    {"entity.name, variable.function, support", "#4b69c6", std::nullopt},
    {"support.macro", "#16718d", std::nullopt},
    {"meta.annotation", "#301414", std::nullopt},
    {"entity.other, meta.interpolation", "#8b41b1", std::nullopt},
    {"meta.diff.range", "#8b41b1", std::nullopt},
    {"markup.inserted, meta.diff.header.to-file", "#198810", std::nullopt},
    {"markup.deleted, meta.diff.header.from-file", "#d73948", std::nullopt},
    {"meta.mapping.key.json string.quoted.double.json", "#4b69c6", std::nullopt},
    {"meta.mapping.value.json string.quoted.double.json", "#198810", std::nullopt},
};

// The dot belongs to a scope name, so "constant.language" stays one scope. Comma and space are
// left out because they separate alternatives and nested scopes.
bool scope_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_' || c == '+';
}
bool space_char(char c) { return c == ' ' || c == '\t'; }

Rgba8 theme_color(std::string_view hex) {
    Result<ProcessColor, std::string_view> parsed = parse_hex_color(hex);
    if (!parsed) glyve_fault("a colour of the default highlighting theme does not parse");
    const std::array<float, 4> rgba = color_to_rgba(*parsed);
    // Clamped before the cast, since converting a value outside 0 to 255 to uint8_t is undefined.
    // Rounding matters because a channel such as 215/255 may come back as slightly less than 215,
    // which truncation would turn into 214.
    auto byte = [](float x) {
        const double v = std::min(static_cast<double>(x) * 255.0, 255.0);
        return static_cast<uint8_t>(std::round(std::max(v, 0.0)));
    };
    return Rgba8{byte(rgba[0]), byte(rgba[1]), byte(rgba[2]), byte(rgba[3])};
}

HighlightTheme build_default_theme() {
    HighlightTheme theme;
    theme.name = "Glyve Light";
    theme.rules.reserve(std::size(kRules));
    for (const RuleRow& row : kRules) {
        std::optional<ThemeScopeSelector> selector = parse_scope_selector(row.selector);
        if (!selector) glyve_fault("a selector of the default highlighting theme does not parse");
        ThemeRule rule;
        rule.selector = std::move(*selector);
        if (!row.foreground.empty()) rule.foreground = theme_color(row.foreground);
        rule.font_style = row.style;
        theme.rules.push_back(std::move(rule));
    }
    return theme;
}

} // namespace

std::optional<ThemeScopeSelector> parse_scope_selector(std::string_view text) {
    ThemeScopeSelector out;
    out.text = std::string(text);
    std::size_t start = 0;
    // The `<=` gives an empty text, and the empty part after a trailing comma as in "a,", a pass
    // of its own, which then fails the empty path check.
    while (start <= text.size()) {
        // Without a further comma the part runs to the end, and start becomes size + 1, which ends
        // the loop.
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view part = text.substr(start, comma - start);
        ScopePath path;
        std::size_t i = 0;
        while (i < part.size()) {
            if (space_char(part[i])) {
                ++i;
                continue;
            }
            const std::size_t begin = i;
            while (i < part.size() && scope_char(part[i])) ++i;
            // Also guarantees progress: on a character such as '|' neither branch would advance i.
            if (i == begin) return std::nullopt; // a character outside scope names
            path.emplace_back(part.substr(begin, i - begin));
        }
        if (path.empty()) return std::nullopt;
        out.alternatives.push_back(std::move(path));
        start = comma + 1;
    }
    return out;
}

// The reference names the same object on each call, so its address can be kept and compared. The
// build must not call back into this function, as re-entering a static's initialisation is
// undefined.
const HighlightTheme& raw_default_theme() {
    // A function-local static is built under the language's one-time
    // initialisation: concurrent first users wait for the one build.
    static const HighlightTheme theme = build_default_theme();
    return theme;
}

} // namespace glyve
