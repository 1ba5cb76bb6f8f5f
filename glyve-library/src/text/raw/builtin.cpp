/*
 * Builds the two shared defaults for highlighting raw text: a syntax set loaded from embedded
 * definition texts, and a theme made from a table of rules. Each accessor does its work inside a
 * function-local static, so concurrent first callers wait for a single build and later calls just
 * return the reference. Bad built-in data ends in a fault, as there is nothing to fall back on.
 */
#include "glyve-library/src/text/raw/builtin.hpp"

#include <array>
#include <string_view>

#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

// Declared before the include below, which supplies the `kBuiltinSyntaxFiles` array that uses this
// type.
struct BuiltinSyntaxFile {
    std::string_view name;
    std::string_view text;
};

#include "builtin_syntaxes.inc"

// In a selector, commas separate alternatives and a space asks for nested scopes. The text is
// parsed when the theme is built, not at compile time.
struct ThemeRow {
    std::string_view selector;
    std::string_view foreground; // empty: none
    uint8_t font_style;
};

// Marks a row that says nothing about style. Zero would not do, as it is a style value of its own.
constexpr uint8_t kNoStyle = 0xFF;

// The rules in order; a later rule wins a tie.
constexpr ThemeRow kGlyveLight[] = {
    {"comment", "#74747c", kNoStyle},
    {"constant.character.escape", "#1d6c76", kNoStyle},
    {"markup.bold", "", hl::kBold},
    {"markup.italic", "", hl::kItalic},
    {"markup.underline", "", hl::kUnderline},
    {"markup.raw", "#6b6b6f", kNoStyle},
    {"string.other.math.glyve", "", kNoStyle},
    {"punctuation.definition.math", "#198810", kNoStyle},
    {"keyword.operator.math, punctuation.math.glyve", "#1d6c76", kNoStyle},
    {"markup.heading, entity.name.section", "", hl::kBold},
    {"markup.heading.glyve", "", hl::kBold | hl::kUnderline},
    {"punctuation.definition.list", "#8b41b1", kNoStyle},
    {"markup.list.term", "", hl::kBold},
    {"entity.name.label, markup.other.reference", "#1d6c76", kNoStyle},
    {"keyword, constant.language, variable.language", "#d73948", kNoStyle},
    {"storage.type, storage.modifier", "#d73948", kNoStyle},
    {"constant", "#b60157", kNoStyle},
    {"string", "#198810", kNoStyle},
    {"entity.name, variable.function, support", "#4b69c6", kNoStyle},
    {"support.macro", "#16718d", kNoStyle},
    {"meta.annotation", "#301414", kNoStyle},
    {"entity.other, meta.interpolation", "#8b41b1", kNoStyle},
    {"meta.diff.range", "#8b41b1", kNoStyle},
    {"markup.inserted, meta.diff.header.to-file", "#198810", kNoStyle},
    {"markup.deleted, meta.diff.header.from-file", "#d73948", kNoStyle},
    {"meta.mapping.key.json string.quoted.double.json", "#4b69c6", kNoStyle},
    {"meta.mapping.value.json string.quoted.double.json", "#198810", kNoStyle},
};

} // namespace

const hl::SyntaxSetPtr& raw_builtin_syntaxes() {
    // The set is allocated once and deliberately not freed, so references stay valid even while
    // other statics are destroyed at exit.
    static const hl::SyntaxSetPtr* set = [] {
        std::array<std::string_view, std::size(kBuiltinSyntaxFiles)> texts;
        for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = kBuiltinSyntaxFiles[i].text;
        auto loaded = hl::syntax_set_load(texts);
        if (!loaded) glyve_fault("built-in syntax definitions: " + loaded.error().message);
        return new hl::SyntaxSetPtr(std::move(loaded).value());
    }();
    return *set;
}

const hl::Theme& raw_default_theme() {
    static const hl::Theme* theme = [] {
        auto* t = new hl::Theme();
        t->name = "Glyve Light";
        for (const ThemeRow& row : kGlyveLight) {
            hl::ThemeRule rule;
            std::optional<hl::Selector> sel = hl::selector_parse(row.selector);
            if (!sel) glyve_fault("Glyve Light: bad selector");
            rule.selector = std::move(*sel);
            // An empty colour leaves the rule's foreground unset instead of parsing as an error.
            // "markup.bold" thus sets a style only, and "string.other.math.glyve" sets neither.
            if (!row.foreground.empty()) {
                rule.foreground = hl::color_parse(row.foreground);
                if (!rule.foreground) glyve_fault("Glyve Light: bad colour");
            }
            if (row.font_style != kNoStyle) rule.font_style = row.font_style;
            // Rules keep the order of the table, on which ties depend.
            t->rules.push_back(std::move(rule));
        }
        return t;
    }();
    return *theme;
}

} // namespace glyve
