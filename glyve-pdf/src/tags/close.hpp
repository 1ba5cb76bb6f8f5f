#pragma once
// Closing a group during the replay: it joins its parent's children, or a
// context places it (list items, outline levels, table and grid cells,
// figure captions, term labels). Groups join their parent only here, so the
// children come in the order the groups close, which is drawing order.
//
// Transparent kinds (logical-child carriers, logical children, paragraphs,
// text attributes and stray cells) are looked through when a context is
// looked for: a cell inside a paragraph inside a table is still the
// table's. A group a context takes has the context's group as its parent
// afterwards, except term labels and captions, which are only recorded.
//
// Logical children are attached to their logical parent's group; a
// carrier (a footnote or float) inserts its own in front of its children
// when it closes. An inheriting one whose logical parent sits inside an
// artifact stays unattached: artifacts carry no structure, and its
// content then belongs to no element, as an artifact's would.

#include <span>

#include "glyve-pdf/src/tags/tree.hpp"

namespace glyve::tags {

// Kinds 2, 3, 24, 25 and 26.
bool is_transparent(const GroupKind& kind) noexcept;

// The nearest ancestor of `id` of a kind that is not transparent, or
// `kNoGroup`.
GroupId effective_parent(const Groups& groups, GroupId id);

// Puts `ids` in front of `parent`'s children, in order.
void insert_front_group_ids(Groups& groups, GroupId parent, std::span<const GroupId> ids);

// Attaches `id` as its kind says; returns the group to close after it
// (its parent when it was closed). The root never closes.
GroupId close_tree_group(TagBuilder& builder, GroupId id);

} // namespace glyve::tags
