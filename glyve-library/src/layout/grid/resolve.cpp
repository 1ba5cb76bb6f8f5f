// The grid's instantiation of the resolver; the table's is
// ../../model/table_resolve.cpp.
#include "glyve-library/src/layout/grid/resolve.hpp"

#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/grid/resolve_impl.hpp"

namespace glyve {

// Resolves afresh on each call, without the memo of the synthesis path, and leaves the element's
// own `grid` slot alone.
SourceResult<CellGridRef> cell_grid_from_grid(const Content& grid, Engine& engine, const StyleChain& styles) {
    return resolve_impl::CellGridResolver<GridFamily>(grid, engine, styles).run();
}

SourceResult<std::monostate> resolve_grid_cell_grid(Content& elem, Engine& engine, StyleChain styles) {
    return resolve_impl::synthesize<GridFamily>(elem, engine, styles);
}

Content default_grid_cell() { return resolve_impl::default_cell<GridFamily>(); }

// The pointer is borrowed from the element's grid reference, so it must not be used once the last
// holder of that grid is gone.
const CellGrid* element_cell_grid(const Content& elem) {
    if (content_is<TableElem>(elem)) return content_fields<TableElem>(elem).grid.get();
    if (content_is<GridElem>(elem)) return content_fields<GridElem>(elem).grid.get();
    return nullptr;
}

const CellGrid* shown_cell_grid(const Content& content) {
    if (!content_is<BlockElem>(content)) return element_cell_grid(content);
    const std::optional<BlockBody>& body = content_fields<BlockElem>(content).body;
    // A block without a body, or with plain content as its body, gives null; for the other kinds
    // the wrapped element is read from `content`.
    if (!body || !*body || (*body)->kind == BlockInner::Kind::Content) return nullptr;
    return element_cell_grid((*body)->content);
}

} // namespace glyve
