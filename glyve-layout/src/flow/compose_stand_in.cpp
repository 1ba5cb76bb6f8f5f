#include "glyve-layout/src/flow/compose.hpp"

#include <algorithm>

namespace glyve {

SourceResult<Frame> compose_region(Engine&, FlowWork& work, const Locator&, const Regions& regions) {
    struct Placed {
        double y;
        const FlowChild* child;
    };
    std::vector<Placed> placed;
    double y = 0;
    double pending = 0; // weak spacing, kept only between placed content
    double widest = 0;
    bool started = false;
    for (; work.cursor < work.children.size(); ++work.cursor) {
        const FlowChild& c = work.children[work.cursor];
        switch (c.kind) {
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
        case FlowChild::Kind::Breakable:
        case FlowChild::Kind::Placement:
            return err(hinted_error_at(Span::detached(), hinted_from_message("block layout: not available yet")));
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
