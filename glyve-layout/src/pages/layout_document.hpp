#pragma once
// `layout_document`: one compile pass's layout of the document's content
// into a `PagedDocument`. The content is realized into flow-level children
// and page breaks, collected into page items, the runs laid out in parallel
// on the layout pool (each task with a fresh sink, merged in run order
// before any result is read), every page finalised in item order on the
// calling thread (blank pages for parity requests), and the introspector
// built from the finished frames. Memoised (cache "layout document").

#include "glyve-layout/src/pages/paged_document.hpp"
#include "glyve-layout/src/pages/stand_in.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

SourceResult<PagedDocumentRef> layout_document(Engine& engine, const Content& content, StyleChain styles);

// The introspector of finished pages: one numbering and supplement per page.
PagedIntrospectorPtr introspect_pages(const CowVec<Page>& pages);

} // namespace glyve
