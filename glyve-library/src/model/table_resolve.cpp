// The table's instantiation of the resolver (../layout/grid/resolve_impl.hpp).
#include "glyve-library/src/layout/grid/resolve.hpp"
#include "glyve-library/src/layout/grid/resolve_impl.hpp"

namespace glyve {

// The resolver object is a temporary that lives for this one run; the grid is handed back by
// value.
SourceResult<CellGridRef> cell_grid_from_table(const Content& table, Engine& engine, const StyleChain& styles) {
    return resolve_impl::CellGridResolver<TableFamily>(table, engine, styles).run();
}

// Called through the table's `Synthesize` record, so its signature must keep matching that one.
SourceResult<std::monostate> resolve_table_cell_grid(Content& elem, Engine& engine, StyleChain styles) {
    return resolve_impl::synthesize<TableFamily>(elem, engine, styles);
}

Content default_table_cell() { return resolve_impl::default_cell<TableFamily>(); }

} // namespace glyve
