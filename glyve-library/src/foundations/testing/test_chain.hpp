#pragma once
// Test-only: a style chain built from lists of entries, outermost first,
// which owns its lists and links: `TestChain c({{outer...}, {inner...}})`.

#include <vector>

#include "glyve-library/src/foundations/styles.hpp"

namespace glyve::testing {

struct TestChain {
    std::vector<Styles> lists;
    std::vector<StyleChain> links;
    explicit TestChain(std::vector<std::vector<StyleEntry>> levels) {
        lists.reserve(levels.size());
        links.reserve(levels.size());
        for (auto& level : levels) {
            Styles list;
            for (StyleEntry& e : level) list.push_back(std::move(e));
            lists.push_back(std::move(list));
        }
        for (std::size_t i = 0; i < lists.size(); ++i) links.emplace_back(lists[i], i ? &links[i - 1] : nullptr);
    }
    const StyleChain& get() const { return links.back(); }
};

} // namespace glyve::testing
