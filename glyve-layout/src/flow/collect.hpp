#pragma once
// Flow child collection: the realized pairs, in order, become tags,
// spacing with its weakness level, paragraph lines (each paragraph laid out
// once at the width of one column), flushes and column breaks. The first
// error ends collection; warnings before it stay in the sink, and only
// those: on the parallel path the warnings of paragraphs after the error
// are dropped with their lines.

#include <span>
#include <vector>

#include "glyve-layout/src/flow/child.hpp"
#include "glyve-layout/src/flow/flow.hpp"
#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/introspection/locator.hpp"

namespace glyve {

// Weakness levels of spacing children.
inline constexpr uint8_t kVStrong = 0;
inline constexpr uint8_t kVWeak = 1;
inline constexpr uint8_t kBlockSpacing = 3;
inline constexpr uint8_t kParSpacing = 4;
// The fraction byte of a block's fractional side.
inline constexpr uint8_t kBlockFraction = 2;
// From this many paragraphs on, a page flow lays its paragraphs out in
// parallel first and collects the children after, with the result of the
// one pass.
inline constexpr std::size_t kParallelParagraphs = 16;

struct FlowCollectInput {
    std::span<const Pair> pairs;
    Size base;    // one column's width, the first region's full height
    bool expand = false;
    FlowKind kind = FlowKind::Block;
    // An inline flow of one plain line that any wider region repeats but for
    // the width tells the least such width here (left alone otherwise).
    Abs* width_free_from = nullptr;
};

SourceResult<std::vector<FlowChild>> collect_flow_children(Engine& engine, FlowArena& arena, SplitLocator& locator,
                                                           const FlowCollectInput& input);

} // namespace glyve
