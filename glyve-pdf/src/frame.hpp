#pragma once
// The walk over a frame tree: a page's frame, a group's child frame or the
// body of a tiling, handed to the writer's surface item by item.
//
// The walk keeps a stack of coordinate states rather than pushing writer
// transforms for every group: each drawing pushes the full transform of its
// state and pops it again, so the writer's graphics state stays shallow and
// a clip is pushed in the root's coordinates, already transformed. Every
// push of a state is matched by a pop on success; on an error the walk stops
// at once and the export is abandoned, so nothing unwinds the stack then.
//
// A state's container is the innermost hard frame: paints relative to their
// parent span it (paint.hpp). The page a walk draws on travels in every
// state, so that drawing and tagging read one record.

#include <cstddef>
#include <optional>
#include <vector>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-pdf/src/link.hpp"
#include "glyve-pdf/src/writer/surface.hpp"

namespace glyve {

struct ExportContext;
struct PageBleedSides;

// The page of a walk: its index among the exported pages and the walk's
// first container size (the page with its bleed).
struct WalkPage {
    std::size_t index = 0;
    Size size;
};

struct WalkState {
    // From the walk's root into the current item's coordinates; translations
    // in raw units.
    Transform transform;
    // The innermost hard frame's transform and size.
    Transform container_transform;
    Size container_size;
    // None for the body of a tiling.
    std::optional<WalkPage> page;
};

struct FrameWalk {
    // Never empty while a frame is converted: the caller pushes the first.
    std::vector<WalkState> states;
    // The page's link annotations, added once its content is finished; a
    // tiling's body collects none that reach a page.
    LinkMap links;

    WalkState& top() { return states.back(); }
    const WalkState& top() const { return states.back(); }
    void push() { states.push_back(states.back()); }
    void pop() { states.pop_back(); }

    // A walk over a page of `size` (frame plus bleed) with the identity as
    // both transforms.
    static FrameWalk for_page(std::size_t index, Size size);
    // A walk over a tiling's body of `size`, on no page.
    static FrameWalk for_tile(Size size);
};

// Draws `frame` under the walk's top state: the fill (when given) over the
// frame and its bleed, then every item shifted by the bleed. Page frames
// pass the page's bleed and fill; groups and tiling bodies pass zero bleed
// and no fill.
SourceResult<void> convert_frame(FrameWalk& walk, const Frame& frame, const PageBleedSides& bleed,
                                 const std::optional<Paint>& fill, pdfw::Surface& surface, ExportContext& ctx);

// A group's child frame under its clip; the caller has pushed the group's
// state. A clip needs at least two path commands and finite bounds, and is
// popped whether or not the child converts.
SourceResult<void> draw_group(const GroupItem& group, ExportContext& ctx, FrameWalk& walk, pdfw::Surface& surface);

} // namespace glyve
