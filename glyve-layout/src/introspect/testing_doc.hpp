/*
 * Feeds the indexer a start and at once the matching end for each element in list order, so the
 * elements stay siblings and none lies within another. `located` gives an element the location
 * that `build` reads back for its end tag. `build` copies the numberings and supplements, so one
 * `Doc` can be built repeatedly.
 */
#pragma once
// Test-only: located elements and the introspector of a document made of
// them, element n on pages[n] at height n pt, with page numberings and
// supplements per page.

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "glyve-layout/src/introspect/introspect.hpp"
#include "glyve-library/src/foundations/label.hpp"

namespace glyve::testing {

inline Location loc(uint64_t n) { return Location{n, 0x99}; }

inline Content located(Content c, uint64_t n, std::string_view label = {}) {
    BlockHeader& header = content_header_mut(c);
    header.location_present = 1;
    header.location = loc(n);
    if (!label.empty()) header.label = Label::intern(label).raw();
    return c;
}

struct Doc {
    std::vector<Content> elements;
    std::vector<std::size_t> pages;
    std::size_t page_count = 0;
    std::vector<std::optional<Numbering>> numberings;
    std::vector<Content> supplements;

    PagedIntrospectorPtr build() const {
        IntrospectionIndexer indexer;
        for (std::size_t n = 0; n < elements.size(); ++n) {
            // `pages` needs an entry for each element, counted from 1.
            introspect_start(indexer, elements[n], pages[n], Point{Abs::pt(0), Abs::pt(double(n))});
            introspect_end(indexer, elements[n].header().location, Hash128{n, 7});
        }
        // The highest page in use can raise the count: `page_count` 2 with pages {1, 3} gives 3.
        // Both lists are then padded or cut to it.
        std::size_t count = std::max<std::size_t>(page_count, 1);
        for (std::size_t p : pages) count = std::max(count, p);
        std::vector<std::optional<Numbering>> nums = numberings;
        nums.resize(count);
        std::vector<Content> sups = supplements;
        sups.resize(count, content_empty_static());
        return introspect_build(std::move(indexer), std::move(nums), std::move(sups));
    }
};

} // namespace glyve::testing
