#pragma once
// `<style>` sheets and `style` declarations as our SVG front end and the SVG
// drawing read them: type, universal, class and id selectors, compounds of
// them, descendant and child combinators and selector lists (any other
// selector, and every at-rule, is skipped), declarations with `!important`.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "glyve-svg/src/svg.hpp"

namespace glyve::svg {

struct SvgDecl {
    std::string name;  // lower-cased
    std::string value;
    bool important = false;
};

// Declarations of one block or `style` attribute, in source order.
std::vector<SvgDecl> svg_parse_declarations(std::string_view text);

std::string_view svg_css_trim(std::string_view s);

// An element's parent, none at the root.
using SvgParentOf = std::function<const SvgNode*(const SvgNode&)>;

class SvgSheet {
public:
    // Adds the rules of one sheet after those already read.
    void parse(std::string_view css);
    bool empty() const { return rules_.empty(); }
    // The declarations that apply to `node`, in cascade order: ascending
    // specificity, source order among equals.
    void match(const SvgNode& node, const SvgParentOf& parent, std::vector<const SvgDecl*>& out) const;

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
    static bool matches(const Compound& c, const SvgNode& node);
    // `steps` bounds the backtracking of descendant combinators on deep
    // trees; a rule that runs out of them does not match.
    bool matches_from(const Rule& rule, std::size_t part, const SvgNode& node, const SvgParentOf& parent,
                      std::size_t& steps) const;

    std::vector<Rule> rules_;
    std::deque<std::vector<SvgDecl>> blocks_;
};

} // namespace glyve::svg
