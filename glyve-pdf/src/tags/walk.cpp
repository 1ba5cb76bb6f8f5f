/*
 * Flattens a frame into a list of steps and replays them on the builder, whose stack of open
 * entries follows the elements and logical children. Gathering the steps just reads the frame; the
 * replay opens, closes and splits groups, and logs the current group after each completed end and
 * each entry to or exit from a logical child. `finish_tag_walk` has to run after the whole replay,
 * since it checks that everything was closed and then gives logical children their parents.
 */
#include "glyve-pdf/src/tags/walk.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "glyve-library/src/foundations/internal_error.hpp"
#include "glyve-pdf/src/standards.hpp"
#include "glyve-pdf/src/tags/open.hpp"

namespace glyve::tags {

namespace {

constexpr std::string_view kSplitText = "invalid document structure, this element's PDF tag would be split up";

// Stack entries and logical pops store positions in this log as 32-bit numbers, so it may not grow
// past what those can hold.
void log_current(TagBuilder& b, GroupId group) {
    if (b.parents.size() >= std::numeric_limits<uint32_t>::max()) id_out_of_range();
    b.parents.push_back(group);
}

// With nothing open the answer is the log's first entry, so the log must be seeded before the
// walk; `build_tag_tree` faults when it is empty.
GroupId innermost(const TagBuilder& b) { return b.stack.empty() ? b.parents.front() : b.stack.back().group; }

bool is_par_or_link(const Groups& groups, GroupId id) {
    const GroupKind& kind = groups[id].kind;
    if (is<kinds::Par>(kind) || is<kinds::Link>(kind)) return true;
    if (const auto* t = std::get_if<kinds::Tag>(&kind)) {
        // A tag whose record is empty counts as neither a paragraph nor a link.
        const std::optional<TagRecord>& record = groups.tags[t->tag];
        return record && (record->type == StructType::P || record->type == StructType::Link);
    }
    return false;
}

Diagnostics split_failure(const TagBuilder& b, GroupId ending, GroupId unsplittable, bool par_or_link) {
    PdfStandards standards = b.standards;
    // Works on a copy, so that PDF/UA-1 set in the options alone still counts here and is named in
    // the message.
    standards.ua1 = standards.ua1 || b.options.ua1;
    Span span = b.groups[unsplittable].span;
    // A group without a span borrows that of the ending element, which may be detached as well.
    if (span.is_detached()) span = b.groups[ending].span;
    if (par_or_link || !standards.ua1) {
        SourceDiagnostic d = SourceDiagnostic::error(span, Str(standards_error_message(standards, kSplitText)));
        diag_add_hint(d, Str("this is probably caused by paragraph grouping"));
        diag_add_hint(d, Str("maybe you've used a `parbreak`, `colbreak`, or `pagebreak`"));
        return Diagnostics{std::move(d)};
    }
    SourceDiagnostic d = SourceDiagnostic::error(span, Str(kSplitText));
    diag_add_hint(d, Str("please report this as a bug"));
    return Diagnostics{std::move(d)};
}

// An end tag: the element's entry is found on top (popped), below other
// open elements (split or ended early), or not at all (ignored).
SourceResult<void> end_element(TagBuilder& b, Location loc) {
    std::size_t index = b.stack.size();
    // Searches from the top, so the innermost entry wins when several share a location. Entries of
    // logical children have `real` false and are passed over even if their location matches.
    // `index` ends one past the match, and 0 means none.
    while (index > 0) {
        const StackEntry& e = b.stack[index - 1];
        if (e.real && e.loc == loc) break;
        --index;
    }
    if (index == 0) {
        // An ignored end still adds a log entry, which repeats the current group.
        log_current(b, b.current());
        return {};
    }
    index -= 1;
    if (index + 1 == b.stack.size()) {
        b.stack.pop_back();
        log_current(b, innermost(b));
        return {};
    }
    const bool ua1 = b.options.ua1;
    // Class 2 may be split at any time, class 1 just without PDF/UA-1, and other classes not at
    // all.
    auto splittable = [&](SplitClass c) { return c.cls == 2 || (c.cls == 1 && !ua1); };
    uint8_t lowest = 3;
    std::optional<GroupId> unsplittable;
    bool par_or_link = false;
    // Looks at the groups opened above the ending one. `unsplittable` keeps the outermost of those
    // that may not be split, `lowest` the smallest level among those that may.
    for (std::size_t j = index + 1; j < b.stack.size(); ++j) {
        const GroupId g = b.stack[j].group;
        const SplitClass c = group_split_class(b.groups, b.groups[g].kind);
        if (splittable(c)) {
            lowest = std::min(lowest, c.level);
        } else {
            if (!unsplittable) unsplittable = g;
            par_or_link = par_or_link || is_par_or_link(b.groups, g);
        }
    }
    const GroupId ending = b.stack[index].group;
    const GroupId parent = b.groups[ending].parent;
    const SplitClass own = group_split_class(b.groups, b.groups[ending].kind);
    GroupId now;
    // An ending group that may not be split needs all groups above it to be splittable, or the
    // walk fails. One that may be split gives way as soon as a group above is unsplittable or has
    // a lower level: with an own level of 2, levels 1 and 2 above lead to `close_out_of_order`,
    // but 2 and 2 to `reopen_above`.
    if (!splittable(own)) {
        if (unsplittable) return err(split_failure(b, ending, *unsplittable, par_or_link || is_par_or_link(b.groups, ending)));
        now = reopen_above(b, parent, index);
    } else if (unsplittable || lowest < own.level) {
        now = close_out_of_order(b, parent, index);
    } else {
        now = reopen_above(b, parent, index);
    }
    log_current(b, now);
    return {};
}

// A logical child being walked: what its end needs.
struct LogicalLevel {
    // The key under which elements still open at the end of the child are saved.
    Location parent_loc;
    GroupId group;
    // Logged as current again when the child ends, whatever was opened inside it.
    GroupId before;
};

void enter_logical(TagBuilder& b, std::vector<LogicalLevel>& levels, Location loc, bool inherit) {
    const GroupId before = b.current();
    // An inheriting child takes the current group as its parent now. Any other starts with
    // `kNoGroup` and gets its parent in `finish_tag_walk`, which fills in `logical_parent` for
    // both.
    const GroupId id =
        b.groups.push(Group{{}, kinds::LogicalItem{inherit, kNoGroup}, Span::detached(), inherit ? before : kNoGroup, false});
    b.logical_children[loc].push_back(id);
    b.stack.push_back(StackEntry{false, loc, id, static_cast<uint32_t>(b.parents.size())});
    // Elements that were open when an earlier child of this location ended go back on top of the
    // new child's entry and continue there. The saved list must be erased, since `finish_tag_walk`
    // fails while one is left.
    if (auto saved = b.saved_entries.find(loc); saved != b.saved_entries.end()) {
        for (StackEntry& e : saved->second) b.stack.push_back(e);
        b.saved_entries.erase(saved);
    }
    // After a restore the current group is the innermost restored element, not the new child.
    log_current(b, b.stack.back().group);
    levels.push_back(LogicalLevel{loc, id, before});
}

void leave_logical(TagBuilder& b, const LogicalLevel& level) {
    // Its entry may have moved down when an element opened outside it
    // ended early inside it.
    std::size_t at = b.stack.size();
    while (at > 0 && !(!b.stack[at - 1].real && b.stack[at - 1].group == level.group)) --at;
    if (at == 0) glyve_fault("a logical child's entry to stay on the stack");
    at -= 1;
    // What lies above the child's entry are elements not yet ended. They are set aside for the
    // next child with the same location, and the stack is cut so that the child's own entry is on
    // top for the pop.
    if (at + 1 < b.stack.size()) {
        std::vector<StackEntry> rest(b.stack.begin() + static_cast<std::ptrdiff_t>(at + 1), b.stack.end());
        b.saved_entries[level.parent_loc] = std::move(rest);
        b.stack.resize(at + 1);
    }
    b.stack.pop_back();
    // Recorded before the log grows, so the stored position is that of the entry added on the next
    // line.
    b.logical_pops.push_back(LogicalPop{static_cast<uint32_t>(b.parents.size()), level.group});
    log_current(b, level.before);
}

// The walk reads little of each item, a kind and for a tag its element's
// header, but meets items at a stride (more than 200 bytes) that the
// hardware prefetcher gives up on at page boundaries: without asking ahead,
// most of the gathering is spent waiting for those loads.
constexpr std::size_t kItemsAhead = 8;

void prefetch_item(std::span<const PositionedItem> items, std::size_t at) {
    // Near the end of a list the lookahead points past it, where not even a reference may be
    // formed.
    if (at >= items.size()) return;
    const PositionedItem* item = &items[at];
    __builtin_prefetch(&item->second);
    // The variant's kind is stored last.
    __builtin_prefetch(reinterpret_cast<const char*>(item + 1) - 1);
}

// The builder then meets one element after another, each in a block of its
// own somewhere in memory: the steps name them well ahead, so that the
// element is asked for first and its block once the element has arrived.
constexpr std::size_t kElementsAhead = 24;
// At step 0 the element of step 24 is asked for, and at step 12 its block. Finding the block means
// reading the element, so asking for both at once would wait for the first load.
constexpr std::size_t kBlocksAhead = 12;

} // namespace

// Ends pass whatever their flags. The end of a start that was left out reaches `end_element`,
// which ignores it when no open entry matches.
bool tag_takes_part(const Tag& tag) noexcept {
    return tag.kind == Tag::Kind::End || tag.introspectable || tag.tagged;
}

void set_root_locale(TagBuilder& builder, std::optional<Locale> locale) {
    // Relies on group 0 being the root; `std::get` throws for another kind.
    std::get<kinds::Root>(builder.groups[GroupId{}].kind).locale = std::move(locale);
}

// Visits nested groups depth first with its own stack, so deep nesting does not use up the call
// stack. The steps point to elements and do not copy them, so those must stay alive until the
// replay is done.
TagSteps tag_steps(const Frame& frame) {
    TagSteps steps;
    struct Level {
        std::span<const PositionedItem> items;
        std::size_t next = 0;
        bool logical = false;
    };
    std::vector<Level> levels;
    levels.push_back(Level{frame_items(frame), 0, false});
    while (!levels.empty()) {
        // Pushing a nested level may move the vector and leave this reference dangling. `next` is
        // therefore advanced before the push, and the reference is taken anew on each pass.
        Level& level = levels.back();
        const std::span<const PositionedItem> items = level.items;
        if (level.next == items.size()) {
            if (level.logical) steps.push_back(TagStep{TagStep::Kind::LeaveLogical, nullptr, {}});
            levels.pop_back();
            continue;
        }
        prefetch_item(items, level.next + kItemsAhead);
        const FrameItem& item = items[level.next++].second;
        if (const auto* group = std::get_if<GroupItem>(&item)) {
            if (group->parent) {
                steps.push_back(TagStep{group->parent->flag ? TagStep::Kind::EnterInheriting : TagStep::Kind::EnterLogical,
                                        nullptr, group->parent->location});
            }
            // The flag repeats the condition of the step above, so every Enter gets one Leave,
            // even for an empty group. A group without a parent leaves no step and reads as part
            // of the frame around it.
            levels.push_back(Level{frame_items(group->frame), 0, bool(group->parent)});
            continue;
        }
        const auto* tag = std::get_if<Tag>(&item);
        if (!tag || !tag_takes_part(*tag)) continue;
        if (tag->kind == Tag::Kind::Start) {
            // A start without an element becomes a null pointer, which the replay reports as a
            // fault before any use.
            steps.push_back(TagStep{TagStep::Kind::Start, tag->element ? &*tag->element : nullptr, {}});
        } else {
            steps.push_back(TagStep{TagStep::Kind::End, nullptr, tag->location});
        }
    }
    return steps;
}

SourceResult<void> build_tag_tree(TagBuilder& builder, std::span<const TagStep> steps) {
    if (builder.parents.empty()) glyve_fault("the tag tree to have a current group");
    std::vector<LogicalLevel> levels;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i + kElementsAhead < steps.size() && steps[i + kElementsAhead].element) {
            __builtin_prefetch(steps[i + kElementsAhead].element);
        }
        if (i + kBlocksAhead < steps.size() && steps[i + kBlocksAhead].element) {
            __builtin_prefetch(&steps[i + kBlocksAhead].element->header());
        }
        const TagStep& step = steps[i];
        switch (step.kind) {
        case TagStep::Kind::Start:
            // An End step carries a location and nothing else, so an element without one could not
            // be paired with its end.
            if (!step.element || !step.element->header().location_present) {
                glyve_fault("a tagged element to have a location");
            }
            open_element_group(builder, *step.element);
            break;
        case TagStep::Kind::End: TRY(end_element(builder, step.location)); break;
        case TagStep::Kind::EnterLogical:
        case TagStep::Kind::EnterInheriting:
            enter_logical(builder, levels, step.location, step.kind == TagStep::Kind::EnterInheriting);
            break;
        case TagStep::Kind::LeaveLogical:
            // `tag_steps` emits these in pairs; the check covers step lists that a caller passes
            // in directly.
            if (levels.empty()) glyve_fault("a logical child to end after it began");
            leave_logical(builder, levels.back());
            levels.pop_back();
            break;
        }
    }
    return {};
}

SourceResult<void> build_tag_tree(TagBuilder& builder, const Frame& frame) {
    return build_tag_tree(builder, tag_steps(frame));
}

SourceResult<void> finish_tag_walk(TagBuilder& builder) {
    // When everything has been closed the log ends on the group it began with, so a different last
    // entry counts as unclosed even with an empty stack.
    if (!builder.stack.empty() || !builder.saved_entries.empty() || builder.parents.empty() ||
        builder.parents.back() != builder.parents.front()) {
        // An element left open is reported where it is.
        Span span = Span::detached();
        // Runs to the end, so the innermost open element gives the span. With just saved entries
        // left it stays detached.
        for (const StackEntry& e : builder.stack) {
            if (e.real) span = builder.groups[e.group].span;
        }
        return err(hinted_error_at(span, internal_error("tags weren't properly closed")));
    }
    // In id order, so that the reported group does not depend on hashing.
    std::optional<GroupId> ambiguous;
    for (const auto& [loc, children] : builder.logical_children) {
        // Looked up now and not on entry, since the element at this location may come later in the
        // walk than its logical child.
        auto it = builder.locations.find(loc);
        if (it == builder.locations.end()) {
            return err(hinted_error_at(Span::detached(), internal_error("parent group")));
        }
        if (it->second.seen && (!ambiguous || it->second.group < *ambiguous)) ambiguous = it->second.group;
    }
    // Without PDF/UA-1 an ambiguous parent is accepted, and the loop below uses the group recorded
    // for the location.
    if (ambiguous && builder.options.ua1) {
        SourceDiagnostic d = SourceDiagnostic::error(builder.groups[*ambiguous].span,
                                                     Str(std::string(kPdfUa1Name) + " error: ambiguous logical parent"));
        diag_add_hint(d, Str("please report this as a bug"));
        return err(Diagnostics{std::move(d)});
    }
    // A second pass, so no group changes until all lookups have succeeded; `at` cannot miss here.
    for (const auto& [loc, children] : builder.logical_children) {
        const GroupId parent = builder.locations.at(loc).group;
        for (GroupId child : children) {
            Group& group = builder.groups[child];
            auto& item = std::get<kinds::LogicalItem>(group.kind);
            item.logical_parent = parent;
            if (!item.inherit) group.parent = parent;
        }
    }
    // Most of a group's children are the groups opened under it, which the
    // replay adds one by one as they close: room for them is made once, so
    // that a parent of thousands (the root of a long document) does not
    // move its list again and again as it grows.
    std::vector<uint32_t> child_groups(builder.groups.size(), 0);
    // Starts at 1 because the root has no parent. The counting has to follow the loop above, which
    // sets parents that would otherwise be missed.
    for (uint32_t i = 1; i < builder.groups.size(); ++i) {
        const GroupId parent = builder.groups[GroupId{i}].parent;
        if (parent != kNoGroup) ++child_groups[parent.index];
    }
    for (uint32_t i = 0; i < builder.groups.size(); ++i) {
        // `reserve` sets a total, not an addition, so entries already in the list use up part of
        // the room.
        if (child_groups[i] > 1) builder.groups[GroupId{i}].children.reserve(child_groups[i]);
    }
    return {};
}

} // namespace glyve::tags
