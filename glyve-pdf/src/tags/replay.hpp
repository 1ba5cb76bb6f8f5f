#pragma once
// The replay: the second pass over the pages' tags, while they are drawn.
// A cursor walks the builder's `parents` log, one step for every tag item
// that counts (`tag_takes_part`) and for every logical-child boundary,
// never inside a tiling. Where the group changes, a break record at the
// position says how many groups close and how many are entered; without
// one, a child of the previous group is entered (0, 1) and a move to the
// parent closes one (1, 0). Anything else is a fault of the walk.
//
// Entering a logical child draws its frame into a content context of its
// own, built from the group and its ancestors, so the child's content is
// tagged as its logical parent's, wherever it lies on the page. Artifact
// marked content never spans two content streams: it ends before a
// logical child or the page's end and starts again after.

#include "glyve-pdf/src/tags/tree.hpp"

namespace glyve {
struct ExportContext;
struct WalkState;
} // namespace glyve

namespace glyve::pdfw {
class Surface;
}

namespace glyve::tags {

// The counts of the transition to `parents[position]` from the entry
// before it; none when the group stays.
std::optional<GroupCounts> transition_counts(const TagBuilder& builder, uint32_t position);

// Whether the replay runs: tagged export outside tilings.
bool replay_active(const ExportContext& ctx) noexcept;

// A tag item that counts was drawn.
void replay_tag(ExportContext& ctx, const WalkState& walk, pdfw::Surface& surface);

// Around the frame of a group item that names a logical parent.
void enter_logical_parent(ExportContext& ctx, const WalkState& walk, pdfw::Surface& surface);
void leave_logical_parent(ExportContext& ctx, const WalkState& walk, pdfw::Surface& surface);

// The replay's close step: ends what the group started in the content
// context, then attaches it (close.hpp).
GroupId close_group(ExportContext& ctx, GroupId group);

// An open artifact ends with its page's content and starts again on the
// next page.
void start_page_tags(ExportContext& ctx, const WalkState& walk, pdfw::Surface& surface);
void end_page_tags(ExportContext& ctx, pdfw::Surface& surface);

// After the last page: the cursor at the log's end, only the base content
// context left, every logical child's end consumed.
SourceResult<void> check_tag_traversal(const ExportContext& ctx);

} // namespace glyve::tags
