#pragma once
// Block layout: `layout_single_block` lays a block out into one region,
// `layout_multi_block` across regions, continuing into the next region
// where its body or its fixed height does not fit.
//
// Both size a pod from the block's width and height, shrink it by the
// inset, lay the body out into it (nothing, content as a flow, or the
// callback a built-in rule gave the block), force the pod's size on the
// axes it expands, grow the result by the inset again, then clip, put the
// fill and stroke under the contents (outside the clip) and wrap the frame
// into its label. Bodies that are nothing or content make hard frames;
// callbacks keep the kind they chose. Radius and outset are resolved only
// when a frame is clipped or decorated, at most once per call.
//
// Across regions a fixed height is spread over the regions offered
// (`distribute_height`); the rest of a height that cannot be placed goes
// onto the last region used, which then overflows. A content body that
// comes back in frames of different widths is laid out once more at the
// widest of them, so that a block keeps one width across regions.

#include <span>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve-library/src/layout/sides.hpp"
#include "glyve-utils/src/small_vec.hpp"

namespace glyve {

struct Engine;
struct Locator;

// Two lengths are one when closer than this (raw units).
inline constexpr double kBlockTolerance = 1e-4;

using BlockHeights = SmallVec<Abs, 2>;

SourceResult<Frame> layout_single_block(const Content& elem, Engine& engine, Locator& locator,
                                        const StyleChain& styles, const LayoutRegion& region);
SourceResult<Fragment> layout_multi_block(const Content& elem, Engine& engine, Locator& locator,
                                          const StyleChain& styles, const Regions& regions);

// The first height and the ones after it, pushed into `heights` (which the
// caller owns and passes empty); the backlog points into it.
struct DistributedHeight {
    Abs first;
    std::span<const Abs> backlog;
};
DistributedHeight distribute_height(Abs height, const Regions& regions, BlockHeights& heights);

// The regions a breakable block's body is laid out into: the offered ones
// for an automatic or fractional height, the fixed height distributed over
// them otherwise; every height less the vertical inset.
Regions multi_region_pod(const Sizing& width, const Sizing& height, const Sides<RelAbs>& inset,
                         const StyleChain& styles, const Regions& regions, BlockHeights& heights);

// How often a block layout has resolved its radius and outset (each
// resolution counts one), for tests that check they stay unread.
uint64_t block_corner_resolutions_for_testing() noexcept;

} // namespace glyve
