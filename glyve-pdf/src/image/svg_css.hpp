#pragma once
// The CSS of SVG drawing: `<style>` sheets with type, universal, class and
// id selectors, compounds of them, descendant and child combinators and
// selector lists (any other selector, and every at-rule, is skipped), the
// declarations of `style` attributes with `!important`, and colours.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "glyve-svg/src/svg.hpp"

namespace glyve::svgdraw {

struct Decl {
    std::string name;
    std::string value;
    bool important = false;
};

// Declarations of one block or `style` attribute, in source order.
std::vector<Decl> parse_declarations(std::string_view text);

using ParentMap = std::unordered_map<const svg::SvgNode*, const svg::SvgNode*>;

class Sheet {
public:
    // Adds the rules of one sheet after those already read.
    void parse(std::string_view css);
    bool empty() const { return rules_.empty(); }
    // The declarations that apply to `node`, in cascade order: ascending
    // specificity, source order among equals.
    void match(const svg::SvgNode& node, const ParentMap& parents, std::vector<const Decl*>& out) const;

private:
    struct Compound {
        std::string type;  // empty: any
        std::vector<std::string> classes;
        std::vector<std::string> ids;
    };
    struct Rule {
        std::vector<Compound> parts;  // left to right
        std::vector<char> joins;      // between parts: ' ' descendant, '>' child
        uint32_t specificity = 0;
        uint32_t order = 0;
        uint32_t block = 0;
    };
    static bool parse_selector(std::string_view text, Rule& rule);
    static bool matches(const Compound& c, const svg::SvgNode& node);
    // `steps` bounds the backtracking of descendant combinators on deep
    // trees; a rule that runs out of them does not match.
    bool matches_from(const Rule& rule, std::size_t part, const svg::SvgNode& node, const ParentMap& parents,
                      std::size_t& steps) const;

    std::vector<Rule> rules_;
    std::deque<std::vector<Decl>> blocks_;
};

struct Rgba {
    uint8_t r = 0, g = 0, b = 0;
    float a = 1;
};

// A colour as CSS writes it: one of the 147 names, #rgb, #rrggbb, rgb(),
// rgba(), hsl(), hsla() or `transparent`; not `currentColor` or `none`.
std::optional<Rgba> parse_color(std::string_view text);

std::string_view css_trim(std::string_view s);

} // namespace glyve::svgdraw
