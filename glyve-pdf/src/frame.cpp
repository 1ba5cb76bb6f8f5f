/*
 * Walks a laid-out frame and draws its items onto a writer surface. convert_frame sets up the
 * frame's state and hands each item to convert_item, which dispatches on its kind; a group goes on
 * to draw_group, which clips and calls convert_frame again for the nested frame. The FrameWalk
 * passed along is a stack of states whose top holds the current transform, so pushes and pops have
 * to balance. for_page or for_tile supplies the first state before the walk begins.
 */
#include "glyve-pdf/src/frame.hpp"

#include <variant>

#include "glyve-layout/src/pages/paged_document.hpp"
#include "glyve-pdf/src/convert.hpp"
#include "glyve-pdf/src/image/convert.hpp"
#include "glyve-pdf/src/path.hpp"
#include "glyve-pdf/src/shape.hpp"
#include "glyve-pdf/src/tags/replay.hpp"
#include "glyve-pdf/src/tags/walk.hpp"
#include "glyve-pdf/src/text.hpp"
#include "glyve-pdf/src/util.hpp"

namespace glyve {

namespace {

SourceResult<void> convert_item(FrameWalk& walk, const FrameItem& item, pdfw::Surface& surface, ExportContext& ctx) {
    // The case numbers are the positions of the alternatives in FrameItem. Reordering that variant
    // without changing them would make std::get throw.
    switch (item.index()) {
    case 0: {
        const auto& group = std::get<GroupItem>(item);
        walk.push();
        walk.top().transform = pre_concat(walk.top().transform, group.transform);
        // Content laid out for a logical parent elsewhere is tagged as the
        // parent's, in a content context of its own.
        const bool logical = group.parent && tags::replay_active(ctx);
        if (logical) tags::enter_logical_parent(ctx, walk.top(), surface);
        TRY(draw_group(group, ctx, walk, surface));
        if (logical) tags::leave_logical_parent(ctx, walk.top(), surface);
        walk.pop();
        return {};
    }
    case 1: {
        return convert_text(walk, std::get<TextItem>(item), surface, ctx);
    }
    case 2: {
        const auto& shape = std::get<Shape>(item);
        return draw_shape(walk, shape, surface, ctx, shape.span, pdfw::ArtifactType::Layout);
    }
    case 3: {
        const auto& image = std::get<ImageItem>(item);
        return convert_image(ctx, walk.top(), *image.image, image.size, surface, image.span);
    }
    case 4: {
        const auto& link = std::get<LinkItem>(item);
        return collect_link(walk, link.size, link.destination, ctx);
    }
    default: {
        // Introspection tags drive the tag replay of tagged export; they
        // draw nothing.
        const auto& tag = std::get<Tag>(item);
        if (tags::replay_active(ctx) && tags::tag_takes_part(tag)) tags::replay_tag(ctx, walk.top(), surface);
        return {};
    }
    }
}

} // namespace

FrameWalk FrameWalk::for_page(std::size_t index, Size size) {
    FrameWalk walk;
    walk.states.push_back(WalkState{Transform::identity(), Transform::identity(), size, WalkPage{index, size}});
    return walk;
}

// A tile has no page, so the state's last field stays empty, where for_page records the index and
// size.
FrameWalk FrameWalk::for_tile(Size size) {
    FrameWalk walk;
    walk.states.push_back(WalkState{Transform::identity(), Transform::identity(), size, std::nullopt});
    return walk;
}

SourceResult<void> convert_frame(FrameWalk& walk, const Frame& frame, const PageBleedSides& bleed,
                                 const std::optional<Paint>& fill, pdfw::Surface& surface, ExportContext& ctx) {
    GLV_ASSERT(!walk.states.empty(), "the caller pushes the walk's first state");
    walk.push();
    // A hard frame becomes the container for what it holds; other frames keep the enclosing one.
    // This is recorded before the bleed shifts the origin.
    if (frame.kind == FrameKind::Hard) {
        walk.top().container_transform = walk.top().transform;
        walk.top().container_size = frame.size;
    }
    if (fill) {
        // The background covers the bleed as well: a frame 100 wide with 5 on the left and right
        // is filled 110 wide. It is drawn before the shift below, so it starts at the outer
        // corner.
        const Size area{Abs{frame.size.width.raw + bleed.left.raw + bleed.right.raw},
                        Abs{frame.size.height.raw + bleed.top.raw + bleed.bottom.raw}};
        const Shape background{Geometry(area), *fill, FillRule::NonZero, std::nullopt, Span::detached()};
        TRY(draw_shape(walk, background, surface, ctx, Span::detached(), pdfw::ArtifactType::Background));
    }
    walk.push();
    // Right and bottom bleed enlarge the area without moving the content, so they play no part
    // here.
    if (!bleed.left.is_zero() || !bleed.top.is_zero()) {
        walk.top().transform = pre_translate(walk.top().transform, bleed.left, bleed.top);
    }
    for (const PositionedItem& entry : frame_items(frame)) {
        // An item's state differs from its frame's by the translation alone,
        // so the transform is moved and put back rather than a whole state
        // pushed; a group pushes its own.
        const Transform frame_transform = walk.top().transform;
        if (!entry.first.is_zero()) walk.top().transform = pre_translate(frame_transform, entry.first.x, entry.first.y);
        TRY(convert_item(walk, entry.second, surface, ctx));
        walk.top().transform = frame_transform;
    }
    walk.pop();
    walk.pop();
    return {};
}

SourceResult<void> draw_group(const GroupItem& group, ExportContext& ctx, FrameWalk& walk, pdfw::Surface& surface) {
    bool clipped = false;
    if (group.clip) {
        pdfw::Path path;
        curve_to_path(*group.clip, path);
        // A clip path with fewer than two commands or without bounds is skipped, and the group is
        // then drawn unclipped. The bounds are tested again once the path is transformed.
        if (path_command_count(path) >= 2 && path.bounds()) {
            pdfw::Path placed = path.transformed(writer_transform(walk.top().transform));
            if (placed.bounds()) {
                surface.push_clip(placed, pdfw::FillRule::NonZero);
                clipped = true;
            }
        }
    }
    static const PageBleedSides kNoBleed{};
    // The result is held rather than passed through TRY, so that the clip is popped on failure too
    // and the surface's stack stays balanced.
    SourceResult<void> result = convert_frame(walk, group.frame, kNoBleed, std::nullopt, surface, ctx);
    if (clipped) surface.pop();
    return result;
}

} // namespace glyve
