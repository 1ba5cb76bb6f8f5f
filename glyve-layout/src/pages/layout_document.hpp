#pragma once
// `layout_document`: one compile pass's layout of the document's content
// into a `PagedDocument`.
//
// Until flow and page layout exist this is a stand-in that does what the
// compile loop needs of a pass: it realizes the content (routine 4, the
// Document kind, a fresh root locator) and keeps the pairs in the document;
// its errors are the pass's. Realization has applied every show rule (so
// context, state and counter updates and metadata have read the pass's
// introspector once) and placed a start and end tag around each located
// element; the stand-in takes those tags in order, from the pairs and from
// what grouping built of them, as a page's frames would carry them. So the
// introspector knows the very locations realization gave, and the next
// pass's reads, made at those locations, find them. Everything is on one
// page; nothing is laid out yet.
//
// `StandInPages` lets tests shape the pages the walk reports: how many
// there are, where an element starts and the numbering of each page.

#include <cstddef>
#include <functional>
#include <optional>

#include "glyve-layout/src/pages/paged_document.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

struct StandInPages {
    std::size_t page_count = 1;
    // The page (from 1) an element starts on; page 1 when unset.
    std::function<std::size_t(const Content& element)> page_of;
    // The numbering of a page (from 1); none when unset.
    std::function<std::optional<Numbering>(std::size_t page)> numbering;
};

SourceResult<PagedDocumentRef> layout_document(Engine& engine, const Content& content, StyleChain styles);
SourceResult<PagedDocumentRef> layout_document_with(Engine& engine, const Content& content, StyleChain styles,
                                                    const StandInPages& pages);

} // namespace glyve
