#include "glyve-syntax/src/toml_nesting.hpp"

#include <vector>

namespace glyve {

namespace {

// Skips a string starting at `i` (a quote); answers the index after it. A
// line break ends an unterminated one-line string.
std::size_t skip_string(std::string_view s, std::size_t i) {
    const char q = s[i];
    const bool basic = q == '"';
    if (s.substr(i, 3) == std::string_view(basic ? "\"\"\"" : "'''")) {
        const std::string_view close = basic ? "\"\"\"" : "'''";
        for (std::size_t j = i + 3; j < s.size(); ++j) {
            if (basic && s[j] == '\\') {
                ++j;
                continue;
            }
            if (s.substr(j, 3) == close) {
                j += 3;
                while (j < s.size() && s[j] == q) ++j; // up to two quotes may end the content
                return j;
            }
        }
        return s.size();
    }
    for (std::size_t j = i + 1; j < s.size(); ++j) {
        if (basic && s[j] == '\\') {
            ++j;
            continue;
        }
        if (s[j] == q) return j + 1;
        if (s[j] == '\n') return j;
    }
    return s.size();
}

} // namespace

// A level needs a dot inside a key, a bracket or a brace;
// so the scan keeps the open brackets and braces with the dots of the key
// being defined at each, and the dots of numbers and dates (in values) do
// not count.
std::size_t toml_nesting_bound(std::string_view s) {
    struct Level {
        char open; // 0 for the statement itself, '{' or '['
        std::size_t dots;
    };
    std::vector<Level> levels{{0, 0}};
    std::size_t depth = 0, deepest = 0, max_header = 0, max_pair = 0;
    bool key = true, header = false, line_start = true;
    const auto deeper = [&](std::size_t n) {
        depth += n;
        deepest = std::max(deepest, depth);
    };
    const auto end_statement = [&] {
        std::size_t& max = header ? max_header : max_pair;
        max = std::max(max, deepest);
        levels.assign(1, Level{0, 0});
        depth = deepest = 0;
        header = false;
        key = true;
    };
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '#') {
            while (i < s.size() && s[i] != '\n') ++i;
            continue;
        }
        if (c == '"' || c == '\'') {
            i = skip_string(s, i);
            line_start = false;
            continue;
        }
        if (c == '\n') {
            if (levels.size() == 1) end_statement();
            line_start = true;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        const bool at_start = line_start && levels.size() == 1;
        line_start = false;
        ++i;
        // A header component may stand for an array of tables and its last
        // table: two levels.
        if (at_start && c == '[') {
            header = true;
            deeper(2);
            continue;
        }
        switch (c) {
        case '.':
            if (key) {
                ++levels.back().dots;
                deeper(header ? 2 : 1);
            }
            break;
        case '=': key = false; break;
        case '{':
            levels.push_back(Level{'{', 0});
            deeper(1);
            key = true;
            break;
        case '[':
            if (!header) {
                levels.push_back(Level{'[', 0});
                deeper(1);
                key = false;
            }
            break;
        case ',':
            if (levels.back().open == '{') {
                depth -= levels.back().dots;
                levels.back().dots = 0;
                key = true;
            }
            break;
        case '}':
        case ']':
            if (levels.size() > 1 && levels.back().open == (c == '}' ? '{' : '[')) {
                depth -= levels.back().dots + 1;
                levels.pop_back();
            }
            key = false;
            break;
        default: break;
        }
    }
    end_statement();
    return max_header + max_pair;
}

} // namespace glyve
