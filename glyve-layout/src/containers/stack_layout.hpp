#pragma once
// Stacking frames along one axis over a sequence of regions.
//
// `StackLayouter` holds one stack layout run: spacing and child frames are
// queued for the current region, and closing a region (`stack_finish_region`)
// sizes its frame and places what was queued. Along the main axis a ruler
// remembers the furthest alignment seen so far and never moves back, so a
// child aligned to the end drags every later child with it. Fractional
// spacing shares what the region leaves over, and only when the region's
// length is finite; a region that would get a non-finite size fails with
// "stack spacing is infinite" at the stack's span. Lengths never become NaN
// (the `Abs` arithmetic reads NaN as 0).
//
// `layout_stack` is the stack element's block callback; the list layout
// drives the same layouter with its item frames. A vertical stack shrinks
// the first region as it fills it; a horizontal one leaves the regions
// alone. The regions handed to children never expand along the main axis,
// while the layouter sizes its own frames by the expand flags it was given.
// Each run keeps its state to itself, so page workers may run several.

#include <variant>
#include <vector>

#include "glyve-layout/src/containers/flow_entry.hpp"
#include "glyve-layout/src/containers/layout_lengths.hpp"
#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/dir.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/layout/sides.hpp"

namespace glyve {

// A child's alignment, already resolved against the text direction.
using StackAlign = Axes<ResolvedAlignment>;

struct StackAbsItem {
    Abs amount;
};
struct StackFrItem {
    Fraction fr;
};
struct StackFrameItem {
    Frame frame;
    StackAlign align;
};
using StackItem = std::variant<StackAbsItem, StackFrItem, StackFrameItem>;

class StackLayouter {
public:
    StackLayouter(Span span, Dir dir, const Locator& locator, StyleChain styles, const Regions& regions);

    Span span = Span::detached();
    Dir dir = Dir::Ttb;
    Axis axis = Axis::Y;
    SplitLocator locator;
    StyleChain styles;
    // What children are laid out into: never expanding along the main axis.
    Regions regions;
    // The expand flags as passed in, which size the stack's own frames.
    Axes<bool> expand{false, false};
    Size initial;
    Abs used_main;
    Abs used_cross;
    double fr_sum = 0.0;
    std::vector<StackItem> items;
    std::vector<Frame> finished;
};

// Whether the current region is full while another one could follow.
bool stack_region_is_full(const StackLayouter& s) noexcept;

void stack_push_spacing(StackLayouter& s, const Spacing& spacing);
// Queues the child's frames, closing a region after each but the last.
SourceResult<std::monostate> stack_push_frames(StackLayouter& s, Fragment fragment, StackAlign align);
SourceResult<std::monostate> stack_finish_region(StackLayouter& s);
SourceResult<Fragment> stack_finish(StackLayouter&& s);

// The block callback of the stack element (the signature of `BlockMultiFn`).
SourceResult<Fragment> layout_stack(const Content& elem, Engine& engine, Locator& locator, const StyleChain& styles,
                                    const Regions& regions);
// The same through a given flow entry for the children.
SourceResult<Fragment> layout_stack_with(const Content& elem, Engine& engine, Locator& locator,
                                         const StyleChain& styles, const Regions& regions, FlowFragmentFn flow);

} // namespace glyve
