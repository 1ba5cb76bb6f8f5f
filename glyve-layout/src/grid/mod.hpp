#pragma once
// The layout callbacks of the grid's and the table's blocks: the element's
// resolved cell grid through one grid layouter, so a table and a grid with
// the same cell grid lay out alike. The element always carries its grid by
// the time it is laid out; one without is a program fault.

#include "glyve-layout/src/grid/layouter.hpp"

namespace glyve {

// The signature of `BlockMultiFn`.
SourceResult<Fragment> layout_grid_elem(const Content& elem, Engine& engine, Locator& locator,
                                        const StyleChain& styles, const Regions& regions);
SourceResult<Fragment> layout_table_elem(const Content& elem, Engine& engine, Locator& locator,
                                         const StyleChain& styles, const Regions& regions);

} // namespace glyve
