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

#include <string>

#include "glyve-library/src/foundations/frame.hpp"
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

// The group at the cursor: where drawn content goes.
GroupId current_node(const TagBuilder& builder);

// The attributes of `text` drawn under the level's open text attributes,
// innermost first, the first of each sort winning: a script's line height
// and baseline shift (its own size and baseline, else the font's script
// metrics, at the run's size), a highlight's fill colour, a line's stroke
// colour and thickness. Under PDF/UA-1 two decorations of different lines
// add "cannot combine" to `diagnostics`.
TextAttrs derive_text_attrs(const ContentContext& level, const TextItem& text, bool ua1, Diagnostics& diagnostics);

// Whether drawn content is outside every artifact and so gets a Span.
bool in_artifact(const ExportContext& ctx) noexcept;

// Widens the innermost open bounding box (PDF/UA-1, on a page, outside
// tilings) by a rectangle in the item's raw coordinates under the walk's
// transform; NaN corners and non-finite products with a translation are 0.
bool wants_bbox(const ExportContext& ctx, const WalkState& walk) noexcept;
void extend_open_bbox(ExportContext& ctx, const WalkState& walk, double x0, double y0, double x1, double y1);

// A shape's drawing outside artifacts becomes an artifact of `type` (a
// background one is of no type in PDF 1.7); true when one was started.
bool start_shape_artifact(ExportContext& ctx, pdfw::Surface& surface, pdfw::ArtifactType type);

// Text outside artifacts: starts a Span (with `/Lang` unless the group
// takes the run's language) and attaches it as a leaf or to a text run;
// true when a Span was started.
bool start_text_span(ExportContext& ctx, const WalkState& walk, pdfw::Surface& surface, const TextItem& text);

// What a tagged link annotation needs (the link conversion asks while it
// collects a link area): the link group above the cursor, whether the
// content is inside an artifact, the link's span. Fails under PDF/UA-1
// for links in artifacts or tilings; outside a tiling without a link
// group is an internal error.
struct LinkTag {
    // Untagged collection (a tiling without PDF/UA-1).
    bool untagged = false;
    GroupId node;
    bool in_artifact = false;
    Span span = Span::detached();
};
SourceResult<LinkTag> link_tag(const ExportContext& ctx);
// The annotation slot becomes a child of the link group.
void attach_link_annotation(ExportContext& ctx, GroupId node, uint32_t slot);

// After the last page: the cursor at the log's end, only the base content
// context left, every logical child's end consumed.
SourceResult<void> check_tag_traversal(const ExportContext& ctx);

} // namespace glyve::tags
