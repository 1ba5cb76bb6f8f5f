#include "glyve-pdf/src/outline.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "glyve-layout/src/pages/paged_document.hpp"
#include "glyve-library/src/foundations/plain_text.hpp"
#include "glyve-library/src/model/heading.hpp"
#include "glyve-pdf/src/link.hpp"
#include "glyve-pdf/src/options.hpp"
#include "glyve-pdf/src/page.hpp"

namespace glyve {

namespace {

bool outline_page_exported(const PdfOptions& options, std::size_t page) {
    if (options.page_ranges.empty()) return true;
    return std::any_of(options.page_ranges.begin(), options.page_ranges.end(),
                       [&](const PageRange& r) { return r.contains(page); });
}

std::string outline_title(const Content& heading) {
    const HeadingElem::Fields& f = content_fields<HeadingElem>(heading);
    Str title;
    if (f.numbers) {
        title = *f.numbers;
        title.push_back(' ');
    }
    content_plain_text_into(f.body, title);
    return std::string(title.view());
}

} // namespace

std::vector<pdfw::OutlineItem> build_pdf_outline(const PagedDocument& document, const PdfOptions& options,
                                                 const PageSelection& pages) {
    const PagedIntrospector& introspector = document.introspector();
    std::vector<pdfw::OutlineItem> items;
    // The levels of the open entries, outermost first. Each nests under the
    // one before with a smaller level, so they rise strictly.
    std::vector<uint64_t> open;
    std::optional<uint64_t> least_skipped;
    // The entries below this depth belong to an entry whose page is not
    // exported and are left out with it; the largest value while none is.
    constexpr std::size_t kNoneDropped = std::numeric_limits<std::size_t>::max();
    std::size_t dropped_depth = kNoneDropped;
    for (const Content& heading : introspector.query(Selector::elem(HeadingElem::kElement))) {
        // The fields were fixed during realization: no styles.
        const uint64_t level = heading_level_of(heading, StyleChain());
        const BlockHeader& header = heading.header();
        const PagedPosition position = (header.location_present ? introspector.position(header.location) : std::nullopt)
                                           .value_or(PagedPosition{});
        if (!heading_bookmarked_resolved(heading, StyleChain()) || !outline_page_exported(options, position.page)) {
            least_skipped = std::min(least_skipped.value_or(level), level);
            continue;
        }
        const uint64_t bound = std::min(level, least_skipped.value_or(level));
        least_skipped.reset();
        while (!open.empty() && open.back() >= bound) open.pop_back();
        const std::size_t depth = open.size();
        open.push_back(level);

        if (depth > dropped_depth) continue;
        dropped_depth = kNoneDropped;
        const std::optional<pdfw::XyzDestination> dest = xyz_destination_at(pages, document.pages(), position);
        if (!dest) {
            dropped_depth = depth;
            continue;
        }
        items.push_back(pdfw::OutlineItem{outline_title(heading), *dest, static_cast<uint32_t>(depth), false});
    }
    return items;
}

} // namespace glyve
