#pragma once
// `layout_document_with`: a stand-in pass for tests of the compile loop and
// of realization that shape the pages themselves. It realizes the content
// (routine 4, the Document kind, a fresh root locator), keeps the pairs in
// the document, takes the start and end tags realization placed, in order,
// and builds the introspector from them on the pages `StandInPages`
// describes. Nothing is laid out.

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

SourceResult<PagedDocumentRef> layout_document_with(Engine& engine, const Content& content, StyleChain styles,
                                                    const StandInPages& pages);

} // namespace glyve
