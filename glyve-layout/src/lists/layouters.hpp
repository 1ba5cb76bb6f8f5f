#pragma once
// The layout callbacks of bullet and numbered lists, which the list rules
// put into their blocks. Until the list layouter is built they answer
// "{name}: not available yet" at the list's span.

#include "glyve-library/src/layout/container.hpp"

namespace glyve {

SourceResult<Fragment> layout_list_elem(const Content& list, Engine& engine, Locator& locator, const StyleChain& styles,
                                        const Regions& regions);
SourceResult<Fragment> layout_enum_elem(const Content& list, Engine& engine, Locator& locator, const StyleChain& styles,
                                        const Regions& regions);

} // namespace glyve
