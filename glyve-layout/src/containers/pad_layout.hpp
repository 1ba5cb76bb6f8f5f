#pragma once
// `layout_pad`: the layout callback of the pad element's block. The regions
// shrink by the padding before the body is laid out, and every frame the
// body gives grows back by it, so ratios are measured against the grown
// size: padding the grown frame by the same sides gives the body's size
// again. Each side is its ratio plus its absolute part, the em part
// resolved against the text size where the pad stands.

#include "glyve-layout/src/containers/flow_entry.hpp"

namespace glyve {

// The block callback (the signature of `BlockMultiFn`).
SourceResult<Fragment> layout_pad(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                  const Regions& regions);
// The same through a given flow entry.
SourceResult<Fragment> layout_pad_with(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                       const Regions& regions, FlowFragmentFn flow);

} // namespace glyve
