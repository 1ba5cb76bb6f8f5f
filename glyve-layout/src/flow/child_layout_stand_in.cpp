/*
 * Lays out block and placed children directly, without reading or filling their cells, so a
 * repeated request runs the body again. The block functions pick the call by the kind of body and
 * adapt between one frame and a fragment where the two differ. It defines the same three functions
 * as child_cache.cpp, so a program can link only one of the two.
 */
#include "glyve-layout/src/flow/child_layout.hpp"

#include "glyve-layout/src/flow/layout.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/place.hpp"

namespace glyve {

namespace {

// Null both for an unset body and for one that is set but empty. Otherwise the pointer leads into
// the element and is valid as long as that is.
const BlockInner* stand_in_block_body(const Content& elem) {
    const auto& body = content_fields<BlockElem>(elem).body;
    if (!body || !*body) return nullptr;
    return &**body;
}

// An axis that does not expand collapses to zero: 100 by 300 expanding only vertically gives 0 by
// 300.
Frame stand_in_empty_block(Size size, Axes<bool> expand) {
    return frame_new(Size{expand.x ? size.width : Abs::zero(), expand.y ? size.height : Abs::zero()},
                     FrameKind::Hard);
}

} // namespace

SourceResult<Frame> layout_single_block_memoized(FlowBlock& child, Engine& engine, const LayoutRegion& region) {
    LayoutRegion pod = region;
    pod.expand.y = pod.expand.y && child.alone;
    const BlockInner* body = stand_in_block_body(*child.elem);
    if (!body) return stand_in_empty_block(pod.size, pod.expand);
    // Copied because the layouters take it by mutable reference; the child's own locator stays as
    // it was for the next call.
    Locator locator = child.locator;
    switch (body->kind) {
    case BlockInner::Kind::Content: return layout_frame(engine, body->content, locator, child.styles, pod);
    case BlockInner::Kind::SingleLayouter: return body->single(body->content, engine, locator, child.styles, pod);
    case BlockInner::Kind::MultiLayouter: {
        SourceResult<Fragment> frames =
            body->multi(body->content, engine, locator, child.styles, Regions::one(pod.size, pod.expand));
        if (!frames) return err(std::move(frames).error());
        // The body was given a single region, so any other number of frames, none included, breaks
        // its contract and faults.
        if (frames->size() != 1) glyve_fault("expected exactly one frame");
        return std::move(frames->front());
    }
    }
    glyve_fault("internal error: entered unreachable code");
}

SourceResult<Fragment> layout_multi_block_memoized(FlowBreakable& child, Engine& engine, const Regions& regions) {
    Regions pod = regions;
    pod.expand.y = pod.expand.y && child.alone;
    const BlockInner* body = stand_in_block_body(*child.elem);
    Locator locator = child.locator;
    // One frame sized from the first region, however many regions follow.
    if (!body) return Fragment{stand_in_empty_block(pod.size, pod.expand)};
    switch (body->kind) {
    case BlockInner::Kind::Content: return layout_fragment(engine, body->content, locator, child.styles, pod);
    // This kind of body cannot break, so it gets the first region only and its frame becomes a
    // fragment of one.
    case BlockInner::Kind::SingleLayouter: {
        SourceResult<Frame> frame =
            body->single(body->content, engine, locator, child.styles, LayoutRegion{pod.size, pod.expand});
        if (!frame) return err(std::move(frame).error());
        return Fragment{std::move(*frame)};
    }
    case BlockInner::Kind::MultiLayouter: return body->multi(body->content, engine, locator, child.styles, pod);
    }
    glyve_fault("internal error: entered unreachable code");
}

SourceResult<Frame> layout_placed_child(FlowPlacement& child, Engine& engine, Size base) {
    Locator locator = child.locator;
    SourceResult<Frame> frame = layout_frame(engine, content_fields<PlaceElem>(*child.elem).body, locator,
                                             child.styles, LayoutRegion{base, {false, false}});
    if (!frame) return frame;
    if (child.float_) {
        const BlockHeader& header = child.elem->header();
        // The marker is made from the element's location, so a floating element must have been
        // given one before it gets here.
        if (!header.location_present) glyve_fault("internal error: entered unreachable code");
        frame_set_parent(*frame, header.location, false);
    }
    return frame;
}

} // namespace glyve
