#pragma once
// Test-only: block bodies that are layout callbacks, recording what they
// were offered, and a compact dump of frames to compare layouts by.
//
// The single-region probe answers a frame of its region's size on the
// expanded axes (40pt × 10pt otherwise) holding one line shape at the
// origin, the test line; the multi-region probe answers the frames set in
// `answer`, or one such frame per region it may use.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/layout/align.hpp"
#include "glyve-library/src/layout/container.hpp"
#include "glyve-library/src/layout/regions.hpp"
#include "glyve-library/src/visualize/curve.hpp"

namespace glyve::testing {

struct BlockProbe {
    std::vector<LayoutRegion> single_seen;
    std::vector<Regions> multi_seen;
    std::vector<Alignment> alignments_seen;
    std::optional<Fragment> answer;
    std::optional<Diagnostics> fail;
    FrameKind kind = FrameKind::Soft;
    // Run inside the single-region probe before it answers.
    void (*inside)() = nullptr;
};

inline BlockProbe& block_probe() {
    static BlockProbe probe;
    return probe;
}

inline Frame probe_line_frame(Size size) {
    Frame frame = frame_new(size, block_probe().kind);
    frame_push(frame, Point::zero(), Shape{LineGeometry{Point{Abs::pt(1), Abs::zero()}}});
    return frame;
}

inline bool is_probe_line(const FrameItem& item) {
    const Shape* shape = std::get_if<Shape>(&item);
    return shape && std::holds_alternative<LineGeometry>(shape->geometry) && !shape->stroke && !shape->fill;
}

inline SourceResult<Frame> probe_single(const Content&, Engine&, Locator&, const StyleChain& styles,
                                        const LayoutRegion& region) {
    BlockProbe& p = block_probe();
    p.single_seen.push_back(region);
    p.alignments_seen.push_back(
        style_get_alignment(styles, AlignElem::kElement, kAlignAlignmentField, kDefaultAlignment));
    if (p.inside) p.inside();
    if (p.fail) return err(*p.fail);
    return probe_line_frame(Size{region.expand.x ? region.size.width : Abs::pt(40),
                                 region.expand.y ? region.size.height : Abs::pt(10)});
}

inline SourceResult<Fragment> probe_multi(const Content&, Engine&, Locator&, const StyleChain&,
                                          const Regions& regions) {
    BlockProbe& p = block_probe();
    p.multi_seen.push_back(regions);
    if (p.fail) return err(*p.fail);
    if (p.answer) return *p.answer;
    const Abs width = regions.expand.x ? regions.size.width : Abs::pt(40);
    Fragment out;
    out.push_back(probe_line_frame(Size{width, regions.expand.y ? regions.size.height : Abs::pt(10)}));
    for (Abs h : regions.backlog) out.push_back(probe_line_frame(Size{width, regions.expand.y ? h : Abs::pt(10)}));
    return out;
}

inline BlockInner probe_single_body() { return BlockInner::of_single(BlockSingleCallback{content_empty_static(), &probe_single}); }
inline BlockInner probe_multi_body() { return BlockInner::of_multi(BlockMultiCallback{content_empty_static(), &probe_multi}); }

inline std::string probe_pt(Abs v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v.to_pt());
    return buf;
}

// "hard 400x20 [fill, group clip soft 10x10 [line]]": kind and size, then
// the items in drawing order; shapes read as line, fill, stroke or shape.
inline std::string probe_frame_dump(const Frame& frame) {
    std::string out = frame.kind == FrameKind::Hard ? "hard " : "soft ";
    out += probe_pt(frame.size.width) + "x" + probe_pt(frame.size.height);
    if (frame_is_empty(frame)) return out;
    out += " [";
    bool first = true;
    for (const PositionedItem& item : frame_items(frame)) {
        if (!first) out += ", ";
        first = false;
        if (const GroupItem* g = std::get_if<GroupItem>(&item.second)) {
            out += "group ";
            if (g->clip) out += "clip ";
            if (g->label) out += "label ";
            if (g->parent) out += g->parent->flag ? "parent1 " : "parent0 ";
            out += probe_frame_dump(g->frame);
        } else if (is_probe_line(item.second)) {
            out += "line";
        } else if (const Shape* s = std::get_if<Shape>(&item.second)) {
            out += s->fill ? "fill" : s->stroke ? "stroke" : "shape";
        } else if (std::holds_alternative<LinkItem>(item.second)) {
            out += "link";
        } else if (std::holds_alternative<Tag>(item.second)) {
            out += "tag";
        } else {
            out += "text";
        }
    }
    return out + "]";
}

} // namespace glyve::testing
