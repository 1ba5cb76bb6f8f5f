#pragma once
// Paragraph layout: configuration, collection, preparation, line breaking
// and commit of one paragraph or any other run of inline content, in that
// order. The result holds one frame per line, each as wide as the
// paragraph.
//
// A call owns its working data and releases it before it returns; only the
// shared caches (shaping plans, font instances, the flow's memo) and the
// once-built defaults are shared, so paragraphs on different page workers
// lay out in parallel. The memo is the flow's, not this one's.

#include <optional>
#include <span>

#include "glyve-layout/src/inline/par_records.hpp"
#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve-realize/src/arenas.hpp"

namespace glyve {

struct Engine;

// The computed configuration of a paragraph of `children` under `shared`.
ParConfig par_config_for(std::span<const Pair> children, const StyleChain& shared,
                         std::optional<ParPosition> position, const ParConfigBase& base);

// The paragraph of `children` under `shared`, in a region of `region`
// (whose width may be infinite); `expand` asks for the region's full width.
// Without a position there is neither first-line nor hanging indent. The
// errors of an inline element, a box or a line commit, with no lines.
SourceResult<Fragment> layout_inline(Engine& engine, std::span<const Pair> children, SplitLocator& locator,
                                     StyleChain shared, Size region, bool expand,
                                     std::optional<ParPosition> position, const ParConfigBase& base);

// Inline content that is no paragraph: the base from the chain, no position.
SourceResult<Fragment> layout_inline_entry(Engine& engine, std::span<const Pair> children, SplitLocator& locator,
                                           StyleChain shared, Size region, bool expand);

// `layout_inline_entry` for children that collect alike at every width (no
// boxes, no relative spacing): when the result is one frame that any wider
// region repeats with only the frame's width changed (to the region's width
// when it expands, else kept), `width_free_from` gets the least such width.
SourceResult<Fragment> layout_inline_entry_measured(Engine& engine, std::span<const Pair> children,
                                                    SplitLocator& locator, StyleChain shared, Size region,
                                                    bool expand, Abs& width_free_from);

} // namespace glyve
