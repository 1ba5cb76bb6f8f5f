#pragma once
// `layout_columns`: the layout callback of the columns element's block. It
// settles only the column count and the gutter where the element stands
// (own value, else the style chain, else 2 and 4 %), the gutter's em part
// against the text size in effect there rather than inside the body, and
// hands the body to the flow's column layout, whose result it returns
// unchanged.

#include <cstdint>

#include "glyve-layout/src/containers/flow_entry.hpp"

namespace glyve {

struct ColumnsSettings {
    uint64_t count = 2;
    RelAbs gutter;
};

ColumnsSettings columns_settings(const Content& elem, const StyleChain& styles);

// The block callback (the signature of `BlockMultiFn`).
SourceResult<Fragment> layout_columns(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                      const Regions& regions);
// The same through a given flow entry.
SourceResult<Fragment> layout_columns_with(const Content& elem, Engine& engine, Locator& locator,
                                           const StyleChain& styles, const Regions& regions, FlowColumnsFn flow);

} // namespace glyve
