#pragma once
// `layout_layout_elem`: the layout callback of the `layout` element's
// block. The element's function is called with the size of the container
// it stands in, `(width: .., height: ..)` from the first region's width and
// full height, in the element's own context (its location and the chain);
// whatever it returns is displayed as content and laid out across the same
// regions.

#include "glyve-layout/src/containers/flow_entry.hpp"

namespace glyve {

// The size dictionary handed to the function: "width", then "height".
Dict layout_elem_size(const Regions& regions);

// The block callback (the signature of `BlockMultiFn`).
SourceResult<Fragment> layout_layout_elem(const Content& elem, Engine& engine, Locator& locator,
                                          const StyleChain& styles, const Regions& regions);
// The same through a given flow entry.
SourceResult<Fragment> layout_layout_elem_with(const Content& elem, Engine& engine, Locator& locator,
                                               const StyleChain& styles, const Regions& regions, FlowFragmentFn flow);

} // namespace glyve
