/*
 * Turns CSS text into selector rules and reports which declarations apply to a node.
 * SvgSheet::parse strips comments, cuts the sheet at braces, and stores a declaration block once
 * while the selectors of its list refer to it by index. SvgSheet::match then tests the rules from
 * their rightmost compound towards the left, climbing parents through the caller's callback, and
 * sorts the hits by weight. The results point into blocks_, a deque, so parsing another sheet
 * leaves them valid, but they must not outlive the SvgSheet.
 */
#include "glyve-svg/src/svg_sheet.hpp"

#include <algorithm>

namespace glyve::svg {

namespace {

bool css_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Bytes from 0x80 up count, so UTF-8 names pass whole; the cast is needed because plain char may
// be signed.
bool css_ident_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Compares whole words, case-sensitively: "b" is found in "q b" but not in "bold".
bool css_has_class(const SvgNode& node, std::string_view k) {
    const std::string* list = node.attr("class");
    if (!list) return false;
    std::string_view s(*list);
    while (!s.empty()) {
        while (!s.empty() && css_space(s.front())) s.remove_prefix(1);
        std::size_t end = 0;
        while (end < s.size() && !css_space(s[end])) ++end;
        if (end > 0 && s.substr(0, end) == k) return true;
        s.remove_prefix(end);
    }
    return false;
}

} // namespace

// The result views the caller's storage, which must stay alive as long as it is used.
std::string_view svg_css_trim(std::string_view s) {
    while (!s.empty() && css_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && css_space(s.back())) s.remove_suffix(1);
    return s;
}

// Cuts at top-level semicolons, then at the first colon, so "fill: url(data:a;b)" gives the name
// "fill" and the value "url(data:a;b)". Pieces without a colon or a name are dropped; repeated
// names are all kept, in order.
std::vector<SvgDecl> svg_parse_declarations(std::string_view text) {
    std::vector<SvgDecl> out;
    std::size_t at = 0;
    while (at < text.size()) {
        // A semicolon inside parentheses (a data URL) does not end the value.
        std::size_t end = at;
        int depth = 0;
        char quote = 0;
        for (; end < text.size(); ++end) {
            const char c = text[end];
            if (quote) { if (c == quote) quote = 0; continue; }
            if (c == '"' || c == '\'') quote = c;
            else if (c == '(') ++depth;
            else if (c == ')' && depth > 0) --depth;
            else if (c == ';' && depth == 0) break;
        }
        const std::string_view decl = text.substr(at, end - at);
        // For the last piece this lands one past the size, which ends the loop.
        at = end + 1;
        const std::size_t colon = decl.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view name = svg_css_trim(decl.substr(0, colon));
        std::string_view value = svg_css_trim(decl.substr(colon + 1));
        bool important = false;
        // Only the text after the last '!' is tested: "bold ! IMPORTANT" becomes "bold" with the
        // flag set, while any other word leaves the value whole.
        if (const std::size_t bang = value.rfind('!'); bang != std::string_view::npos) {
            std::string word(svg_css_trim(value.substr(bang + 1)));
            std::transform(word.begin(), word.end(), word.begin(), [](char c) { return char(c | 0x20); });
            if (word == "important") {
                important = true;
                value = svg_css_trim(value.substr(0, bang));
            }
        }
        if (name.empty()) continue;
        std::string lname(name);
        // Unlike the scratch word above, the name is kept, so only A to Z may change; a bare |
        // 0x20 would turn '_' (0x5F) into 0x7F.
        std::transform(lname.begin(), lname.end(), lname.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c; });
        out.push_back({std::move(lname), std::string(value), important});
    }
    return out;
}

// Reads compounds and combinators in turn. For "g > text.t" the parts are g and text.t, the one
// join is '>' and the specificity is 1 << 8 | 2 = 258. After a false return the rule may be half
// filled and must be discarded.
bool SvgSheet::parse_selector(std::string_view text, Rule& rule) {
    text = svg_css_trim(text);
    if (text.empty()) return false;
    std::size_t i = 0;
    char join = 0;
    uint32_t ids = 0, classes = 0, types = 0;
    while (i < text.size()) {
        if (css_space(text[i]) || text[i] == '>') {
            bool child = false;
            while (i < text.size() && (css_space(text[i]) || text[i] == '>')) {
                if (text[i] == '>') {
                    if (child) return false;
                    child = true;
                }
                ++i;
            }
            // Rejects a leading combinator and a trailing one.
            if (rule.parts.empty() || i >= text.size()) return false;
            join = child ? '>' : ' ';
            continue;
        }
        Compound c;
        bool any = false;
        if (text[i] == '*') {
            ++i;
            any = true;
        } else {
            const std::size_t s = i;
            while (i < text.size() && css_ident_char(text[i])) ++i;
            if (i > s) {
                c.type = std::string(text.substr(s, i - s));
                ++types;
                any = true;
            }
        }
        while (i < text.size() && (text[i] == '.' || text[i] == '#')) {
            const char kind = text[i++];
            const std::size_t s = i;
            while (i < text.size() && css_ident_char(text[i])) ++i;
            if (i == s) return false;
            if (kind == '.') c.classes.emplace_back(text.substr(s, i - s)), ++classes;
            else c.ids.emplace_back(text.substr(s, i - s)), ++ids;
            any = true;
        }
        // Nothing was consumed, so going on would loop forever on the same character.
        if (!any) return false;
        // Attribute selectors, pseudo-classes and sibling combinators are not ours.
        if (i < text.size() && !css_space(text[i]) && text[i] != '>') return false;
        if (!rule.parts.empty()) rule.joins.push_back(join);
        rule.parts.push_back(std::move(c));
    }
    // Each count is capped to its own byte, so even 300 classes cannot carry over and outweigh one
    // id.
    rule.specificity = std::min(ids, 255u) << 16 | std::min(classes, 255u) << 8 | std::min(types, 255u);
    return !rule.parts.empty();
}

void SvgSheet::parse(std::string_view input) {
    const std::string css = svg_css_without_comments(input);
    std::string_view rest(css);
    while (true) {
        rest = svg_css_trim(rest);
        if (rest.empty()) break;
        if (rest.front() == '@') {
            // An at-rule: up to its semicolon, or its whole block.
            const std::size_t semi = rest.find(';'), brace = rest.find('{');
            // A statement such as "@import x;" ends at its semicolon; with neither semicolon nor
            // brace the rest of the sheet is dropped.
            if (brace == std::string_view::npos || (semi != std::string_view::npos && semi < brace)) {
                if (semi == std::string_view::npos) break;
                rest.remove_prefix(semi + 1);
                continue;
            }
            int depth = 0;
            std::size_t i = brace;
            for (; i < rest.size(); ++i) {
                if (rest[i] == '{') ++depth;
                else if (rest[i] == '}' && --depth == 0) break;
            }
            if (i >= rest.size()) break;
            rest.remove_prefix(i + 1);
            continue;
        }
        const std::size_t open = rest.find('{');
        if (open == std::string_view::npos) break;
        const std::size_t close = rest.find('}', open);
        if (close == std::string_view::npos) break;
        std::vector<SvgDecl> decls = svg_parse_declarations(rest.substr(open + 1, close - open - 1));
        std::string_view selectors = rest.substr(0, open);
        bool any = false;
        // The index the block will get if it is stored. It is pushed only when a selector was
        // accepted, so the rules below always name the right entry.
        const auto block = static_cast<uint32_t>(blocks_.size());
        while (true) {
            const std::size_t comma = selectors.find(',');
            Rule rule;
            // A selector that fails drops only itself; the others in the list still apply.
            if (parse_selector(selectors.substr(0, comma), rule)) {
                rule.order = static_cast<uint32_t>(rules_.size());
                rule.block = block;
                rules_.push_back(std::move(rule));
                any = true;
            }
            if (comma == std::string_view::npos) break;
            selectors.remove_prefix(comma + 1);
        }
        if (any) blocks_.push_back(std::move(decls));
        rest.remove_prefix(close + 1);
    }
}

bool SvgSheet::matches(const Compound& c, const SvgNode& node) {
    // A type selector matches only nodes whose ns is empty; class and id selectors do not look at
    // ns.
    if (!c.type.empty() && (c.type != node.name || !node.ns.empty())) return false;
    for (const std::string& id : c.ids) {
        const std::string* own = node.attr("id");
        if (!own || *own != id) return false;
    }
    for (const std::string& k : c.classes)
        if (!css_has_class(node, k)) return false;
    return true;
}

// Tests one compound, then recurses to the part on its left with a parent or ancestor. The step
// count is shared by the whole search for a rule.
bool SvgSheet::matches_from(const Rule& rule, std::size_t part, const SvgNode& node, const SvgParentOf& parent,
                         std::size_t& steps) const {
    if (steps == 0) return false;
    --steps;
    if (!matches(rule.parts[part], node)) return false;
    if (part == 0) return true;
    const char join = rule.joins[part - 1];
    const SvgNode* up = parent(node);
    if (join == '>') return up && matches_from(rule, part - 1, *up, parent, steps);
    // The nearest fitting ancestor may fail further left, so the climb goes on. For "a > b c" with
    // c inside b inside b inside a, the inner b fails because its parent is b, and the outer one
    // succeeds.
    for (; up && steps > 0;) {
        if (matches_from(rule, part - 1, *up, parent, steps)) return true;
        up = parent(*up);
    }
    return false;
}

// Appends to out without clearing it. The important flag does not affect the order, so the caller
// has to weigh it.
void SvgSheet::match(const SvgNode& node, const SvgParentOf& parent, std::vector<const SvgDecl*>& out) const {
    std::vector<const Rule*> hits;
    for (const Rule& r : rules_) {
        std::size_t steps = 4096;
        // The subtraction cannot wrap, because parse_selector accepts only rules with at least one
        // part.
        if (matches_from(r, r.parts.size() - 1, node, parent, steps)) hits.push_back(&r);
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Rule* a, const Rule* b) {
        return a->specificity != b->specificity ? a->specificity < b->specificity : a->order < b->order;
    });
    for (const Rule* r : hits)
        for (const SvgDecl& d : blocks_[r->block]) out.push_back(&d);
}

} // namespace glyve::svg
