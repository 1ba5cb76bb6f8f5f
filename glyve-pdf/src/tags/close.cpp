/*
 * Decides where a group goes in the structure tree at the moment it closes. The group's kind and
 * its nearest non-transparent ancestor select the branch: a matching context takes the group,
 * otherwise it becomes a plain child of its direct parent. Contexts live in the builder and are
 * found through the index stored in the ancestor's kind. Children must close before their parent,
 * because a closing term body or logical-child carrier uses what was recorded for it earlier.
 */
#include "glyve-pdf/src/tags/close.hpp"

#include <vector>

#include "glyve-library/src/model/outline.hpp"

namespace glyve::tags {

bool is_transparent(const GroupKind& kind) noexcept {
    return is<kinds::LogicalChild>(kind) || is<kinds::LogicalItem>(kind) || is<kinds::Par>(kind) ||
           is<kinds::Inline>(kind) || is<kinds::CellOutsideGrid>(kind);
}

// Starts at the parent, so the kind of the group itself plays no part. For a cell in a paragraph
// in a table it steps over the paragraph and returns the table.
GroupId effective_parent(const Groups& groups, GroupId id) {
    GroupId at = groups[id].parent;
    while (at != kNoGroup && is_transparent(groups[at].kind)) at = groups[at].parent;
    return at;
}

// Inserts the whole batch at once, which keeps its order: ids a, b before a child x give a, b, x,
// where one insertion at the front per id would give b, a, x. The parent fields of the ids are
// left as they are.
void insert_front_group_ids(Groups& groups, GroupId parent, std::span<const GroupId> ids) {
    GroupChildren& children = groups[parent].children;
    std::vector<GroupChild> front;
    front.reserve(ids.size());
    for (GroupId id : ids) front.push_back(GroupChild::of_group(id));
    children.insert(children.begin(), front.begin(), front.end());
}

namespace {

void append(Groups& groups, GroupId parent, GroupId id) {
    if (parent != kNoGroup) push_group_child(groups, parent, id);
}

// The search begins with the group itself, so an artifact counts as inside an artifact.
bool inside_artifact(const Groups& groups, GroupId id) {
    for (GroupId at = id; at != kNoGroup; at = groups[at].parent) {
        if (is<kinds::Artifact>(groups[at].kind)) return true;
    }
    return false;
}

void close_logical_item(Groups& groups, GroupId id) {
    const auto& item = std::get<kinds::LogicalItem>(groups[id].kind);
    const GroupId target = item.logical_parent;
    // The test for no group must come first, since the second one indexes with the target. An item
    // whose logical parent is a carrier is not pushed here, because the carrier puts its logical
    // children in front when it closes.
    if (target == kNoGroup || is<kinds::LogicalChild>(groups[target].kind)) return;
    if (item.inherit && inside_artifact(groups, target)) return;
    push_group_child(groups, target, id);
}

} // namespace

// The direct parent is read before anything is changed, since it is both the fallback place and
// the return value, while the group's own parent field may be rewritten on the way.
GroupId close_tree_group(TagBuilder& b, GroupId id) {
    Groups& groups = b.groups;
    const GroupId direct = groups[id].parent;
    const GroupId eff = effective_parent(groups, id);
    // Points into the group list, so each branch reads the context index through it before a call
    // that may add groups.
    const GroupKind* parent_kind = eff == kNoGroup ? nullptr : &groups[eff].kind;
    // Drops the transparent groups in between from the parent chain. For list parts the parent
    // becomes the list, although the child entry sits in an LI.
    auto take = [&] { groups[id].parent = eff; };
    auto& kind = groups[id].kind;
    if (is<kinds::Root>(kind)) glyve_fault("the root group never to close");
    if (const auto* entry = std::get_if<kinds::OutlineEntry>(&kind)) {
        if (const auto* outline = parent_kind ? std::get_if<kinds::OutlineBody>(parent_kind) : nullptr) {
            // A copy, because placing the entry can add TOC groups to the same list that holds the
            // entry's kind.
            const Content elem = entry->elem;
            outline_add_entry(b.outlines[outline->ctx], groups, eff, elem, id);
            take();
        } else {
            append(groups, direct, id);
        }
    } else if (const auto* cell = std::get_if<kinds::TableCell>(&kind)) {
        if (const auto* table = parent_kind ? std::get_if<kinds::Table>(parent_kind) : nullptr) {
            place_table_cell(b.tables[table->ctx], cell->elem, cell->tag, id);
            take();
        } else {
            append(groups, direct, id);
        }
    } else if (const auto* gcell = std::get_if<kinds::GridCell>(&kind)) {
        if (const auto* grid = parent_kind ? std::get_if<kinds::Grid>(parent_kind) : nullptr) {
            place_grid_cell(b.grids[grid->ctx], gcell->elem, id);
            take();
        } else {
            append(groups, direct, id);
        }
    } else if (is<kinds::ListItemLabel>(kind) || is<kinds::ListItemBody>(kind) || is<kinds::BibEntry>(kind) ||
               is<kinds::TermsItemBody>(kind)) {
        const auto* list = parent_kind ? std::get_if<kinds::List>(parent_kind) : nullptr;
        if (!list) {
            append(groups, direct, id);
        } else {
            ListContext& ctx = b.lists[list->ctx];
            if (is<kinds::ListItemLabel>(kind)) {
                list_add_label(ctx, groups, eff, id);
            } else if (is<kinds::ListItemBody>(kind)) {
                list_add_body(ctx, groups, eff, id);
            } else if (is<kinds::BibEntry>(kind)) {
                list_add_to_body(ctx, groups, eff, id);
            } else {
                // The label closed earlier, inside this body, and was only noted there. Adding it
                // first opens the LI which the body then joins, giving LI [label, body]; the
                // label's parent moves from the body to the list to match.
                if (const std::optional<GroupId> label = std::get<kinds::TermsItemBody>(kind).label) {
                    list_add_label(ctx, groups, eff, *label);
                    groups[*label].parent = eff;
                }
                list_add_body(ctx, groups, eff, id);
            }
            take();
        }
    } else if (is<kinds::TermsItemLabel>(kind)) {
        if (auto* body = parent_kind ? std::get_if<kinds::TermsItemBody>(&groups[eff].kind) : nullptr) {
            // Only noted: the label joins no children here and waits until the term body closes.
            body->label = id;
        } else {
            append(groups, direct, id);
        }
    } else if (const auto* figure = std::get_if<kinds::Figure>(&kind)) {
        // The figure index and span are read out before the push below, which adds to the list
        // they are stored in.
        const FigureId fig = figure->figure;
        const Span span = groups[id].span;
        const GroupId wrapper = groups.push(Group{{}, kinds::FigureWrapper{fig}, span, direct, false});
        append(groups, direct, wrapper);
        push_group_child(groups, wrapper, id);
        // The wrapper takes the figure's place under the direct parent. It needs no closing of its
        // own, as the caller goes on with the direct parent.
        groups[id].parent = wrapper;
    } else if (is<kinds::Caption>(kind)) {
        if (const auto* fig = parent_kind ? std::get_if<kinds::Figure>(parent_kind) : nullptr) {
            figure_add_caption(b.figures[fig->figure], id);
        } else {
            append(groups, direct, id);
        }
    } else if (const auto* carrier = std::get_if<kinds::LogicalChild>(&kind)) {
        const Content& elem = carrier->elem;
        if (elem.header().location_present) {
            const Location loc = elem.header().location;
            auto it = b.locations.find(loc);
            const SmallVec<GroupId, 4>* children = logical_children_of(b.logical_children, loc);
            // The location must lead back to this very group, so another group with the same
            // location does not insert the children a second time.
            if (it != b.locations.end() && it->second.group == id && children) {
                // Inside an artifact only the children that do not inherit
                // come along (see the header).
                std::vector<GroupId> front;
                const bool artifact = inside_artifact(groups, id);
                for (GroupId child : *children) {
                    const auto* item = std::get_if<kinds::LogicalItem>(&groups[child].kind);
                    if (!(artifact && item && item->inherit)) front.push_back(child);
                }
                insert_front_group_ids(groups, id, front);
            }
        }
        append(groups, direct, id);
    } else if (is<kinds::LogicalItem>(kind)) {
        close_logical_item(groups, id);
    } else {
        // Links inside outline entries stay in the entry, where the
        // entry's structure element finds them.
        append(groups, direct, id);
    }
    return direct;
}

} // namespace glyve::tags
