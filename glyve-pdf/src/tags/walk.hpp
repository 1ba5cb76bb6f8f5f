#pragma once
// The tag walk: the first of the two passes over the pages' frames. Before
// anything is drawn it visits every page's introspection tags in order,
// opens and closes the groups the elements call for, decides where a tag
// would be split, and logs on the builder's `parents` the group current
// after every marker and logical-child boundary. The page conversion later
// replays that log marker by marker (replay.hpp), so both passes must count
// exactly the same items: `tag_takes_part` is their one rule.
//
// The walk is iterative over nested frames, so deep nesting costs no call
// depth. A group item that names a logical parent (a footnote entry laid
// out at the page bottom, a float, a cell continued in another region) is
// a logical child: a group of its own, recorded under the parent's
// location and tied to the parent's group once all pages are walked
// (`finish_tag_walk`). Elements still open when a logical child ends are
// saved under the location and continued by its next logical child.
//
// An end tag that finds its element below other open ones splits or ends
// early what it can (open.hpp's repairs, chosen by split class and level);
// what cannot be split fails the export with the paragraph-grouping hints.

#include <cstdint>
#include <span>
#include <vector>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-pdf/src/tags/tree.hpp"

namespace glyve::tags {

// Whether a tag item counts for tagging. Start tags carry two marks, the
// introspection one and the one of elements located only to be tagged;
// either makes the element part of the tree. End tags always count: the
// end of an element that opened no group is ignored by the walk.
bool tag_takes_part(const Tag& tag) noexcept;

// The root's language, before the first page is walked.
void set_root_locale(TagBuilder& builder, std::optional<Locale> locale);

// What the builder acts on in a page's frame, in walking order: the tags
// that take part and the bounds of logical children, each with what it
// needs of its item. Gathering them reads nothing but the frame, so the
// pages are gathered side by side; the builder then meets its elements in
// a flat list, which it can ask the memory for well ahead.
struct TagStep {
    enum class Kind : uint8_t { Start, End, EnterLogical, EnterInheriting, LeaveLogical };
    Kind kind = Kind::Start;
    // Start: the tag's element (held by the frame).
    const Content* element = nullptr;
    // End: the element's; a logical child's start: its parent's.
    Location location;
};
using TagSteps = std::vector<TagStep>;

TagSteps tag_steps(const Frame& frame);

// Walks one page's steps, or its frame; the first failure ends the walk.
SourceResult<void> build_tag_tree(TagBuilder& builder, std::span<const TagStep> steps);
SourceResult<void> build_tag_tree(TagBuilder& builder, const Frame& frame);

// The checks after the last page: every element closed, every logical
// child's parent known (and only once under PDF/UA-1); then each logical
// child gets its parent's group.
SourceResult<void> finish_tag_walk(TagBuilder& builder);

} // namespace glyve::tags
