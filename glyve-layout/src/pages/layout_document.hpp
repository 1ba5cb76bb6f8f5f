#pragma once
// `layout_document`: one compile pass's layout of the document's content
// into a `PagedDocument`. The content is realized into flow-level children
// and page breaks, collected into page items, the runs laid out in parallel
// on the layout pool (each task with a fresh sink, merged in run order
// before any result is read), every page finalised in item order on the
// calling thread (blank pages for parity requests), and the introspector
// built from the finished frames. Memoised (cache "layout document").

#include "glyve-layout/src/pages/paged_document.hpp"
#include <memory>
#include <vector>

#include "glyve-realize/src/arenas.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

SourceResult<PagedDocumentRef> layout_document(Engine& engine, const Content& content, StyleChain styles);

// A document's content realized as document layout realizes it: under the
// chain marked as applying outside any container, with the metadata the
// top-level set rules leave; `locator` hands out the elements' locators
// and goes on to page-run collection. The pairs borrow from the arenas, which also
// own the copies of the content and of the chain's entries.
struct RealizedDocument {
    std::unique_ptr<Arenas> arenas;
    std::vector<Pair> pairs;
    // The marked chain the content was realized under (in the arenas).
    StyleChain styles;
    DocumentMeta meta;
};
// `breaks` hears of the page breaks at the top level as they are realized,
// and is settled before the arenas go when realization fails.
SourceResult<RealizedDocument> realize_document(Engine& engine, SplitLocator& locator, const Content& content,
                                                StyleChain styles, PageBreakWatch* breaks = nullptr);

// The same for tools and tests that read a pass's realized pairs beside its
// laid-out document: realized with the pass's introspector into a sink of
// its own, so that what the layout already reported is not reported twice,
// from a fresh root locator.
SourceResult<RealizedDocument> realize_document_apart(Engine& engine, const Content& content, StyleChain styles);

// The introspector of finished pages: one numbering and supplement per page.
PagedIntrospectorPtr introspect_pages(const CowVec<Page>& pages);

} // namespace glyve
