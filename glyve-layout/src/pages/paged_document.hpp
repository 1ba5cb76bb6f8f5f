#pragma once
// `PagedDocument`: what a compilation for paged output makes, the pages in
// order and the introspector built from them, which the next compile pass
// and the convergence reports read. Counted: the compile driver holds the
// documents of unsettled passes while later passes read their
// introspectors, and hands the last one to its caller.
//
// A `Page` carries the numbering in effect on it (none when the page is
// unnumbered) and its supplement. The document's metadata (`DocumentMeta`)
// comes from the layout's chain and the top-level set rules. Each page holds
// its frame (the whole page: tags from between pages, background, header,
// body, footer, foreground), its bleed with left and right already swapped
// on pages whose inside is on the right, and its fill, which the frame does
// not draw. The document keeps no realized pairs: their arenas die with the
// layout call.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/stroke.hpp"
#include "glyve-library/src/introspection/paged_introspector.hpp"
#include "glyve-library/src/model/numbering.hpp"
#include "glyve-realize/src/arenas.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/cow_vec.hpp"

namespace glyve {

// The bleed of a page: how far its paper reaches beyond the frame on each
// side.
struct PageBleedSides {
    Abs left;
    Abs top;
    Abs right;
    Abs bottom;
    bool is_zero() const noexcept { return left.is_zero() && top.is_zero() && right.is_zero() && bottom.is_zero(); }
    friend bool operator==(const PageBleedSides&, const PageBleedSides&) = default;
};

struct Page {
    // The page's content; its size is the trimmed page.
    Frame frame;
    PageBleedSides bleed;
    // Auto, none, or the paint under the frame and its bleed.
    Smart<std::optional<Paint>> fill = Smart<std::optional<Paint>>::auto_();
    std::optional<Numbering> numbering;
    Content supplement = content_empty_static();
    // The logical page number: the page counter's value on this page.
    std::size_t number = 1;
    // Whether the frame may hold page-counter updates, which numbering
    // walks it for (false only once a walk found none).
    bool counter_updates = true;
};

class PagedDocument final : public Counted {
public:
    // `pages` is never empty.
    PagedDocument(CowVec<Page> pages, PagedIntrospectorPtr introspector) noexcept
        : pages_(std::move(pages)), introspector_(std::move(introspector)) {}

    const CowVec<Page>& pages() const noexcept { return pages_; }
    const PagedIntrospector& introspector() const noexcept { return *introspector_; }
    const PagedIntrospectorPtr& shared_introspector() const noexcept { return introspector_; }

    // The document's metadata, for the PDF writer.
    const DocumentMeta& meta() const noexcept { return meta_; }
    void set_meta(DocumentMeta meta) noexcept { meta_ = std::move(meta); }

private:
    CowVec<Page> pages_;
    PagedIntrospectorPtr introspector_;
    DocumentMeta meta_;
};

using PagedDocumentRef = IntrusivePtr<const PagedDocument>;

} // namespace glyve
