/*
 * Settles the mode of each figure and the final place of its captions by rearranging the group
 * tree held in the builder. Figures are taken in index order, and `decide` may hand the captions
 * of one to the table inside it. It then empties the caption list in the record, which tells the
 * caller that nothing is left to move to the parent group.
 */
#include "glyve-pdf/src/tags/figures.hpp"

#include <span>

#include "glyve-library/src/model/figure.hpp"
#include "glyve-pdf/src/tags/close.hpp"

namespace glyve::tags {

namespace {

bool has_alt(const Content& figure) {
    const auto& alt = content_fields<FigureElem>(figure).alt;
    return alt && *alt;
}

FigureMode decide(Groups& groups, FigureRecord& record) {
    if (has_alt(record.elem)) return FigureMode::Figure;
    const GroupChildren& children = groups[record.group].children;
    if (children.size() != 1) {
        for (const GroupChild& c : children) {
            if (c.group()) return FigureMode::Div;
        }
        return FigureMode::Figure;
    }
    const GroupId* at = children.front().group();
    if (!at) return FigureMode::Figure;
    GroupId id = *at;
    // Goes down one group per turn. A transparent group with two children, or with content of its
    // own instead of a group, ends the search as a Div.
    while (is_transparent(groups[id].kind)) {
        const GroupChildren& inner = groups[id].children;
        if (inner.size() != 1 || !inner.front().group()) return FigureMode::Div;
        id = *inner.front().group();
    }
    if (is<kinds::Table>(groups[id].kind) && !record.captions.empty()) {
        const std::span<const GroupId> captions(record.captions.data(), record.captions.size());
        insert_front_group_ids(groups, id, captions);
        // The child list and the parent link must agree, so the moved captions are pointed at the
        // table as well.
        for (GroupId c : captions) groups[c].parent = id;
        record.captions = {};
    }
    return FigureMode::None;
}

} // namespace

void place_figure_captions(TagBuilder& builder) {
    Groups& groups = builder.groups;
    builder.figure_modes.assign(builder.figures.size(), FigureMode::Figure);
    for (uint32_t i = 0; i < builder.figures.size(); ++i) {
        FigureRecord& record = builder.figures[FigureId{i}];
        builder.figure_modes[i] = decide(groups, record);
        if (record.captions.empty()) continue;
        const GroupId wrapper = groups[record.group].parent;
        if (wrapper == kNoGroup) continue;
        const std::span<const GroupId> captions(record.captions.data(), record.captions.size());
        insert_front_group_ids(groups, wrapper, captions);
        for (GroupId c : captions) groups[c].parent = wrapper;
    }
}

} // namespace glyve::tags
