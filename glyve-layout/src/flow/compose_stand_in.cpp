/*
 * Lays a flow's remaining children into one region frame in two passes. The first walks the
 * children from the work's cursor, stacks lines and blocks downwards and records where each item
 * goes; the second pushes the records into a frame once its width and height are settled. The
 * passes are separate because horizontal alignment, and vertical alignment of fixed placements,
 * need the final size. The cursor belongs to the caller's work, so it stands at the end after
 * success and on the failing child when a layout error returns early.
 */
#include "glyve-layout/src/flow/compose.hpp"

#include <algorithm>

#include "glyve-layout/src/flow/child_cache.hpp"

namespace glyve {

SourceResult<Frame> compose_region(Engine& engine, FlowWork& work, const Locator&, const Regions& regions) {
    // Blocks and placed elements bring their frame along; a placed one is
    // aligned once the region's size is known and takes no room.
    struct Placed {
        // Top edge within the region; -1 marks a fixed placement, whose position waits for the
        // final height.
        double y;
        const FlowChild* child;
        std::optional<Frame> frame{};
        Axes<ResolvedAlignment> align{ResolvedAlignment::Start, ResolvedAlignment::Start};
    };
    // Pairs the region's width with its full height, so relative block sizes and offsets don't
    // depend on how much height is left.
    const Size base{regions.size.width, regions.full};
    std::vector<Placed> placed;
    double y = 0;
    double pending = 0; // weak spacing, kept only between placed content
    double widest = 0;
    bool started = false;
    for (; work.cursor < work.children.size(); ++work.cursor) {
        const FlowChild& c = work.children[work.cursor];
        switch (c.kind) {
        // Adds the pending gap without consuming it, so a tag lands at the same height as the line
        // or block that follows.
        case FlowChild::Kind::Tag: placed.push_back({y + (started ? pending : 0), &c}); break;
        case FlowChild::Kind::Spacing: {
            const double amount = c.spacing().relative_to(regions.full).to_raw();
            if (c.byte == 0) {
                y += pending + amount;
                pending = 0;
                started = true;
            } else if (started) {
                pending += amount;
            }
            break;
        }
        case FlowChild::Kind::Line:
            y += pending;
            pending = 0;
            placed.push_back({y, &c});
            y += c.line->frame.size.height.to_raw();
            widest = std::max(widest, c.line->frame.size.width.to_raw());
            started = true;
            break;
        case FlowChild::Kind::Block:
        case FlowChild::Kind::Breakable: {
            Frame frame;
            Axes<ResolvedAlignment> align;
            if (c.kind == FlowChild::Kind::Block) {
                frame = TRY(layout_single_block_memoized(*c.block, engine, LayoutRegion{base, regions.expand}));
                align = c.block->align;
            } else {
                Fragment fragment = TRY(layout_multi_block_memoized(*c.breakable, engine, regions));
                if (!fragment.empty()) frame = std::move(fragment.front());
                align = c.breakable->align;
            }
            y += pending;
            pending = 0;
            const double height = frame.size.height.to_raw();
            widest = std::max(widest, frame.size.width.to_raw());
            placed.push_back({y, &c, std::move(frame), align});
            y += height;
            started = true;
            break;
        }
        case FlowChild::Kind::Placement: {
            const FlowPlacement& p = *c.placement;
            Frame frame = TRY(layout_placed_child(*c.placement, engine, base));
            const bool fixed = p.y_kind == FlowPlacement::YAlign::Fixed;
            // Neither y, pending nor widest changes here, so a placed element can't push later
            // content down or widen a shrinking region.
            placed.push_back({fixed ? -1.0 : y + (started ? pending : 0), &c, std::move(frame),
                              Axes<ResolvedAlignment>{p.align_x, fixed ? p.align_y : ResolvedAlignment::Start}});
            break;
        }
        case FlowChild::Kind::FrSpacing:
        case FlowChild::Kind::Flush:
        case FlowChild::Kind::ColBreak: break;
        }
    }
    const Abs width = regions.expand.x ? regions.size.width : Abs::from_raw(widest);
    const Abs height = regions.expand.y ? regions.size.height : Abs::from_raw(y);
    Frame frame = frame_new(Size{width, height});
    for (const Placed& p : placed) {
        if (p.child->kind == FlowChild::Kind::Tag) {
            frame_push(frame, Point{Abs::zero(), Abs::from_raw(p.y)}, *p.child->tag);
            continue;
        }
        if (p.frame) {
            // Free space may be negative when an item is larger than the frame, which moves it
            // past the start edge. For a frame 100 wide and an item 40 wide, Center gives 30 and
            // End 60.
            const auto offset = [](ResolvedAlignment a, double free) {
                return a == ResolvedAlignment::Start ? 0.0 : a == ResolvedAlignment::Center ? free / 2 : free;
            };
            double x = offset(p.align.x, width.to_raw() - p.frame->size.width.to_raw());
            double at = p.y;
            if (p.child->kind == FlowChild::Kind::Placement) {
                const FlowPlacement& pl = *p.child->placement;
                if (at < 0) at = offset(p.align.y, height.to_raw() - p.frame->size.height.to_raw());
                // The shift resolves against the region base and not the finished frame, so it
                // stays the same when the frame shrinks to its content.
                x += pl.delta.x.relative_to(base.width).to_raw();
                at += pl.delta.y.relative_to(base.height).to_raw();
            }
            frame_push_frame(frame, Point{Abs::from_raw(x), Abs::from_raw(at)}, *p.frame);
            continue;
        }
        // Only lines get this far: tags and items with their own frame have already continued, and
        // a line's frame is read from its child.
        const Frame& line = p.child->line->frame;
        const double free = width.to_raw() - line.size.width.to_raw();
        double x = 0;
        switch (p.child->line->align.x) {
        case ResolvedAlignment::Start: break;
        case ResolvedAlignment::Center: x = free / 2; break;
        case ResolvedAlignment::End: x = free; break;
        }
        frame_push_frame(frame, Point{Abs::from_raw(x), Abs::from_raw(p.y)}, line);
    }
    return frame;
}

} // namespace glyve
