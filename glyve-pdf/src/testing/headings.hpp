#pragma once
// Headings and other located elements for the export's tests, placed on
// the pages of a hand-built document as layout would record them:
//
//   Located placed;
//   placed.add(heading(1, "Intro", "intro"), 1, point_pt(72, 100));
//   PagedDocumentRef doc = placed.on(PagedBuilder().page(a4()));
//
// Each element gets the next location; lengths are points.

#include <optional>
#include <string_view>

#include "glyve-library/src/model/figure.hpp"
#include "glyve-library/src/model/heading.hpp"
#include "glyve-pdf/src/testing/paged_builder.hpp"

namespace glyve::pdf_testing {

inline Frame a4() { return frame_new(Size{Abs::pt(595.2755905511812), Abs::pt(841.8897637795276)}); }

struct HeadingSpec {
    std::size_t level = 1;
    std::string_view body;
    std::string_view label; // empty: none
    std::optional<std::string_view> numbers;
    std::optional<bool> outlined;
    std::optional<Smart<bool>> bookmarked;
};

inline Content heading_of(const HeadingSpec& spec) {
    HeadingElem::Fields f{.level = heading_level_custom(spec.level),
                          .outlined = spec.outlined,
                          .bookmarked = spec.bookmarked,
                          .body = text_content_new(Str(spec.body))};
    if (spec.numbers) f.numbers = Str(*spec.numbers);
    Content c = content_new<HeadingElem>(std::move(f));
    if (!spec.label.empty()) content_set_label(c, Label::intern(spec.label));
    return c;
}
inline Content heading(std::size_t level, std::string_view body, std::string_view label = {}) {
    return heading_of(HeadingSpec{level, body, label});
}
inline Content figure(std::string_view label) {
    Content c = content_new<FigureElem>({.body = text_content_new(Str("figure"))});
    content_set_label(c, Label::intern(label));
    return c;
}

class Located {
public:
    // `page` from 1. Returns the element's location.
    Location add(Content element, std::size_t page = 1, Point point = {}) {
        const Location at{next_++, 0x6c6e6b};
        BlockHeader& header = content_header_mut(element);
        header.location_present = 1;
        header.location = at;
        index_.locations[at] = IndexRange{index_.elements.size(), index_.elements.size() + 1};
        index_.elements.push_back(PagedElement{std::move(element), PagedPosition{page, point}});
        return at;
    }

    // The builder's pages with these elements in their introspector.
    PagedDocumentRef on(const PagedBuilder& pages) const {
        const PagedDocumentRef built = pages.build();
        PagedIndex index = index_;
        index.pages = built->pages().size();
        auto doc = make_counted<PagedDocument>(built->pages(), make_counted<const PagedIntrospector>(std::move(index)));
        doc->set_meta(built->meta());
        return doc;
    }

private:
    PagedIndex index_;
    uint64_t next_ = 1;
};

} // namespace glyve::pdf_testing
