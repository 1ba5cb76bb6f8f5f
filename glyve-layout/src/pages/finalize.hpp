#pragma once
// Page finalisation: a laid-out page becomes a finished `Page` once its
// physical number is known, in document order on the calling thread. The
// margins and bleed of two-sided pages swap on the mirrored side, pending
// tags go to the top, the pieces go into one hard frame in the order tags,
// background, header, body, footer, foreground (also the document order the
// introspector reads), page-counter updates on the page move the logical
// number, and the page takes it.

#include <vector>

#include "glyve-layout/src/pages/paged_document.hpp"
#include "glyve-layout/src/pages/run.hpp"
#include "glyve-library/src/introspection/page_counter.hpp"

namespace glyve {

// The page counter of one document layout: the logical number the updates
// move, and the physical position, which stops at its largest value.
struct PageCounterState : PageCounter {
    std::size_t physical = 1;

    void step() noexcept {
        ++logical;
        if (physical != static_cast<std::size_t>(-1)) ++physical;
    }
};

// `assemble_page` then `number_page`; `tags` is left empty.
SourceResult<Page> finalize_page(Engine& engine, PageCounterState& counter, std::vector<Tag>& tags,
                                 LaidOutPage laid);

// The part of finalisation that needs only the physical page number (from
// 1): the swap of the sides, the frame with `tags` at the top. Pages are
// assembled on several threads.
Page assemble_page(std::size_t physical, std::vector<Tag> tags, LaidOutPage laid);

// The part that runs in page order: the page-counter updates on the page
// move the logical number, the page takes it, the counter steps.
SourceResult<void> number_page(Engine& engine, PageCounterState& counter, Page& page);

} // namespace glyve
