#include "glyve-pdf/src/tags/replay.hpp"

#include <algorithm>

#include "glyve-library/src/foundations/internal_error.hpp"
#include "glyve-pdf/src/convert.hpp"
#include "glyve-pdf/src/frame.hpp"
#include "glyve-pdf/src/tags/close.hpp"

namespace glyve::tags {

std::optional<GroupCounts> transition_counts(const TagBuilder& b, uint32_t position) {
    if (position == 0 || position >= b.parents.size()) glyve_fault("a replay position inside the tag log");
    const GroupId before = b.parents[position - 1];
    const GroupId after = b.parents[position];
    const auto at = std::lower_bound(b.breaks.begin(), b.breaks.end(), position,
                                     [](const BreakRecord& r, uint32_t pos) { return r.position < pos; });
    if (at != b.breaks.end() && at->position == position) return at->counts;
    if (before == after) return std::nullopt;
    if (b.groups[after].parent == before) return GroupCounts{0, 1};
    if (b.groups[before].parent == after) return GroupCounts{1, 0};
    glyve_fault("a recorded split where the current group changes");
}

bool replay_active(const ExportContext& ctx) noexcept { return ctx.options.tagged && !ctx.tagging_suspended; }

namespace {

uint32_t advance(TagBuilder& b) {
    if (b.cursor + 1 >= b.parents.size()) glyve_fault("the tag cursor to stay inside the tag log");
    return ++b.cursor;
}

// The level's artifact section ends or starts in the stream.
void end_artifact(ContentContext& level, pdfw::Surface& surface) {
    if (level.artifact && surface.open_marked() > 0) surface.end_marked();
}

void start_artifact(const ContentContext& level, pdfw::Surface& surface) {
    if (level.artifact) surface.start_artifact(level.artifact->type, level.artifact->bbox);
}

// Every group from `id` out to the root, entered into a fresh level.
std::size_t chain_length(const Groups& groups, GroupId id) {
    std::size_t n = 0;
    for (GroupId at = id; at != kNoGroup && !is<kinds::Root>(groups[at].kind); at = groups[at].parent) ++n;
    return n;
}

} // namespace

GroupId close_group(ExportContext& ctx, GroupId group) {
    if (!ctx.contexts.empty()) {
        ContentContext& level = ctx.contexts.back();
        if (level.artifact && level.artifact->group == group) {
            level.artifact.reset();
            // The stream's section is ended by whoever owns the surface:
            // the transition that closes it passes through here only with
            // the page's surface current (see `replay_tag`).
        }
        const Group& g = ctx.tags.groups[group];
        std::optional<BBoxId> bbox;
        if (const auto* k = std::get_if<kinds::Table>(&g.kind)) bbox = k->bbox;
        if (const auto* k = std::get_if<kinds::Figure>(&g.kind)) bbox = k->bbox;
        if (const auto* k = std::get_if<kinds::Caption>(&g.kind)) bbox = k->bbox;
        if (const auto* k = std::get_if<kinds::Image>(&g.kind)) bbox = k->bbox;
        if (const auto* k = std::get_if<kinds::Equation>(&g.kind)) bbox = k->bbox;
        if (bbox && !level.bbox_ids.empty() && level.bbox_ids.back() == *bbox) level.bbox_ids.pop_back();
        if (!level.inline_styles.empty() && level.inline_styles.back().group == group) {
            level.inline_styles.pop_back();
        }
        level.attrs = kNoAttrs;
    }
    return close_tree_group(ctx.tags, group);
}

void replay_tag(ExportContext& ctx, const WalkState& walk, pdfw::Surface& surface) {
    TagBuilder& b = ctx.tags;
    const uint32_t at = advance(b);
    const std::optional<GroupCounts> counts = transition_counts(b, at);
    if (!counts) return;
    ContentContext& level = ctx.contexts.back();
    const bool had_artifact = level.artifact.has_value();
    const GroupId before = b.parents[at - 1];
    const GroupId after = b.parents[at];
    GroupId resume = before;
    for (uint16_t i = 0; i < counts->close; ++i) resume = close_group(ctx, resume);
    if (had_artifact && !ctx.contexts.back().artifact && surface.open_marked() > 0) surface.end_marked();
    enter_groups(ctx, walk, surface, resume, after, GroupCounts{0, counts->enter}, close_group);
}

void enter_logical_parent(ExportContext& ctx, const WalkState& walk, pdfw::Surface& surface) {
    TagBuilder& b = ctx.tags;
    const uint32_t at = advance(b);
    const GroupId after = b.parents[at];
    if (after == b.parents[at - 1]) return;
    end_artifact(ctx.contexts.back(), surface);
    // A fresh level holds the chain from the new group out to the root;
    // the transition's entering rules build it, starting no artifact yet.
    ctx.contexts.push_back(ContentContext{});
    const std::size_t n = std::min<std::size_t>(chain_length(b.groups, after), 0xffff);
    enter_groups(ctx, walk, surface, after, after, GroupCounts{0, static_cast<uint16_t>(n)}, close_group);
}

void leave_logical_parent(ExportContext& ctx, const WalkState& walk, pdfw::Surface& surface) {
    TagBuilder& b = ctx.tags;
    const uint32_t at = advance(b);
    if (b.parents[at] == b.parents[at - 1]) return;
    GroupId closing = b.parents[at - 1];
    if (b.pops_done < b.logical_pops.size() && b.logical_pops[b.pops_done].position == at) {
        closing = b.logical_pops[b.pops_done++].group;
    }
    ContentContext& level = ctx.contexts.back();
    const bool had_artifact = level.artifact.has_value();
    close_group(ctx, closing);
    if (had_artifact && surface.open_marked() > 0) surface.end_marked();
    if (ctx.contexts.size() <= 1) glyve_fault("a logical child's content context to leave");
    ctx.contexts.pop_back();
    start_artifact(ctx.contexts.back(), surface);
    (void)walk;
}

void start_page_tags(ExportContext& ctx, const WalkState& walk, pdfw::Surface& surface) {
    (void)walk;
    if (!ctx.options.tagged || ctx.contexts.empty()) return;
    start_artifact(ctx.contexts.back(), surface);
}

void end_page_tags(ExportContext& ctx, pdfw::Surface& surface) {
    if (!ctx.options.tagged || ctx.contexts.empty()) return;
    end_artifact(ctx.contexts.back(), surface);
}

SourceResult<void> check_tag_traversal(const ExportContext& ctx) {
    const TagBuilder& b = ctx.tags;
    if (b.cursor + 1 != b.parents.size() || ctx.contexts.size() != 1 || b.pops_done != b.logical_pops.size()) {
        return err(hinted_error_at(Span::detached(), internal_error("tree traversal didn't complete properly")));
    }
    return {};
}

} // namespace glyve::tags
