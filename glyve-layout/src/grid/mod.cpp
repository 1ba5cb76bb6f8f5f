/*
 * Both callbacks end in one helper that looks up the element's cell grid, builds a layouter over
 * it and runs that, so a change in the helper affects grids and tables alike.
 */
#include "glyve-layout/src/grid/mod.hpp"

#include "glyve-library/src/layout/grid/resolve.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {
SourceResult<Fragment> layout_resolved(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                       const Regions& regions) {
    const CellGrid* grid = element_cell_grid(elem);
    // Must stay ahead of the return below, which dereferences the pointer.
    if (!grid) glyve_fault("grid laid out without its resolved cell grid");
    // The layouter is built anew for each call, and its result, fragment or error, is returned
    // unchanged.
    return grid_layouter_layout(grid_layouter_new(*grid, regions, locator, styles, elem.span()), engine);
}
} // namespace

SourceResult<Fragment> layout_grid_elem(const Content& elem, Engine& engine, Locator& locator,
                                        const StyleChain& styles, const Regions& regions) {
    return layout_resolved(elem, engine, locator, styles, regions);
}

SourceResult<Fragment> layout_table_elem(const Content& elem, Engine& engine, Locator& locator,
                                         const StyleChain& styles, const Regions& regions) {
    return layout_resolved(elem, engine, locator, styles, regions);
}

} // namespace glyve
