/*
 * Builds the structure of tables, grids, lists, outlines and figures from groups as they close.
 * Table and grid contexts are sized from the resolved grid up front, and each cell is then written
 * to the entries it covers. List and outline operations create the missing tag groups around the
 * group they are given, and keep between calls only the waiting item or the stack of open levels,
 * so calls must come in closing order.
 */
#include "glyve-pdf/src/tags/context.hpp"

#include <algorithm>
#include <limits>

#include "glyve-library/src/layout/grid/grid.hpp"
#include "glyve-library/src/model/outline.hpp"
#include "glyve-library/src/model/table.hpp"
#include "glyve-pdf/src/tags/tree.hpp"

namespace glyve::tags {

namespace {

uint32_t saturate(std::size_t n) {
    return static_cast<uint32_t>(std::min<std::size_t>(n, std::numeric_limits<uint32_t>::max()));
}

// Content columns or rows of a track list.
uint32_t content_tracks(std::size_t tracks, bool gutter) {
    // Without this case a gutter grid with no tracks would count 0 / 2 + 1 = 1.
    if (tracks == 0) return 0;
    return saturate(gutter ? tracks / 2 + 1 : tracks);
}

template <class E>
PlacedCell cell_place(const Content& cell, GroupId group) {
    const typename E::Fields& f = content_fields<E>(cell);
    // Coordinates are needed to index the entries, so an absent or automatic one faults instead of
    // falling back to 0.
    if (!f.x || f.x->is_auto() || !f.y || f.y->is_auto()) glyve_fault("cell to have a resolved position");
    PlacedCell p;
    p.group = group;
    p.x = saturate(f.x->get());
    p.y = saturate(f.y->get());
    // An absent or zero span counts as 1, so a cell covers at least its anchor.
    p.colspan = std::max<uint32_t>(1, f.colspan ? saturate(f.colspan->value) : 1);
    p.rowspan = std::max<uint32_t>(1, f.rowspan ? saturate(f.rowspan->value) : 1);
    return p;
}

// Marks every entry the cell covers as spanned by its anchor; the anchor is
// then overwritten by the caller. Returns the anchor's index.
template <class Entry>
uint32_t cover(std::vector<Entry>& entries, uint32_t cols, uint32_t rows, const PlacedCell& p) {
    // With 3 columns, a cell at x 1, y 0 with colspan 2 has anchor 1; entries 1 and 2 both become
    // spanned by 1, and the caller then puts the cell into entry 1.
    const std::size_t anchor = std::size_t{p.y} * cols + p.x;
    if (p.x >= cols || p.y >= rows || anchor >= entries.size()) glyve_fault("cell inside its grid");
    if (!std::holds_alternative<std::monostate>(entries[anchor])) {
        glyve_fault("assertion failed: self.entries[parent_idx].is_missing()");
    }
    // Added in 64 bits because a saturated span would wrap in 32. Spans are cut at the grid's
    // edge: y 3 with rowspan 5 in 4 rows ends at 4.
    const uint32_t y_end = static_cast<uint32_t>(std::min<uint64_t>(rows, uint64_t{p.y} + p.rowspan));
    const uint32_t x_end = static_cast<uint32_t>(std::min<uint64_t>(cols, uint64_t{p.x} + p.colspan));
    for (uint32_t y = p.y; y < y_end; ++y) {
        for (uint32_t x = p.x; x < x_end; ++x) entries[std::size_t{y} * cols + x] = SpannedEntry{saturate(anchor)};
    }
    return saturate(anchor);
}

} // namespace

TableContext new_table_context(GroupId group, TableCtxId number, const Content& table) {
    if (!content_is<TableElem>(table) || !content_fields<TableElem>(table).grid) {
        glyve_fault("table to have a resolved grid");
    }
    const CellGrid& grid = *content_fields<TableElem>(table).grid;
    TableContext t;
    t.cols = content_tracks(grid.cols.size(), grid.has_gutter);
    t.rows = content_tracks(grid.rows.size(), grid.has_gutter);
    t.group = group;
    t.number = number;
    // Kept so that place_table_cell can get back to the resolved grid for each cell.
    t.table = table;
    t.row_kinds.reserve(t.rows);
    for (uint32_t i = 0; i < t.rows; ++i) {
        // Header and footer ranges count tracks, gutters included, so content row 3 of a gutter
        // grid is looked up as track 6.
        const std::size_t row = grid.has_gutter ? std::size_t{i} * 2 : i;
        CellKind kind = CellKind::data();
        // Finds the first header that ends after the row; the row belongs to it only if it has
        // also started. This relies on the headers being in row order.
        const auto header = std::find_if(grid.headers.begin(), grid.headers.end(),
                                         [&](const Repeatable<Header>& h) { return h.inner.range.end > row; });
        if (header != grid.headers.end() && header->inner.range.start <= row) {
            kind = CellKind::header(header->inner.level, HeaderScope::Column);
        } else if (grid.footer && grid.footer->inner.start <= row && row < grid.footer->inner.end) {
            kind = CellKind::footer();
        }
        t.row_kinds.push_back(kind);
    }
    t.entries.assign(std::size_t{t.cols} * t.rows, std::monostate{});
    return t;
}

GridContext new_grid_context(GroupId group, const CellGrid& grid) {
    GridContext g;
    g.cols = content_tracks(grid.cols.size(), grid.has_gutter);
    g.rows = content_tracks(grid.rows.size(), grid.has_gutter);
    g.group = group;
    g.entries.assign(std::size_t{g.cols} * g.rows, std::monostate{});
    return g;
}

void place_table_cell(TableContext& table, const Content& cell, TagId tag, GroupId group) {
    const PlacedCell p = cell_place<TableCell>(cell, group);
    const CellGrid& grid = *content_fields<TableElem>(table.table).grid;
    const std::size_t step = grid.has_gutter ? 2 : 1;
    // The cell grid is addressed by track, so content coordinates are doubled when there are
    // gutters. A column outside the table already faults in this lookup, ahead of the check in
    // cover.
    const Cell* resolved = cell_grid_cell(grid, std::size_t{p.x} * step, std::size_t{p.y} * step);
    if (!resolved) glyve_fault("a resolved cell at the cell's position");
    const AbsStrokeSides strokes = resolved->stroke;
    const SideFlags flags = resolved->stroke_overridden;
    const uint32_t anchor = cover(table.entries, table.cols, table.rows, p);
    const std::optional<Smart<CellKind>>& own = content_fields<TableCell>(cell).kind;
    // The cell's own kind wins over its row's. Indexing by p.y is in range because cover has
    // checked it, so cover must run first.
    const CellKind kind = own && own->is_custom() ? own->get() : table.row_kinds[p.y];
    table.entries[anchor] = TableCellEntry{kind, strokes, flags, {}, tag, p};
}

void place_grid_cell(GridContext& grid, const Content& cell, GroupId group) {
    const PlacedCell p = cell_place<GridCell>(cell, group);
    const uint32_t anchor = cover(grid.entries, grid.cols, grid.rows, p);
    grid.entries[anchor] = p;
}

namespace {

// The waiting item, or a new one with an empty label.
GroupId take_item(ListContext& list, Groups& groups, GroupId list_group) {
    // Taking the item also clears it, so one LI is never completed by two bodies.
    if (std::optional<GroupId> item = std::exchange(list.item, std::nullopt)) return *item;
    const GroupId item = new_tag_group(groups, StructType::LI, list_group);
    new_tag_group(groups, StructType::Lbl, item);
    return item;
}

} // namespace

void list_add_label(ListContext& list, Groups& groups, GroupId list_group, GroupId label) {
    if (list.item) new_tag_group(groups, StructType::LBody, *list.item);
    // The new LI replaces any earlier item, which by now has its body.
    const GroupId item = new_tag_group(groups, StructType::LI, list_group);
    push_group_child(groups, item, label);
    list.item = item;
}

void list_add_body(ListContext& list, Groups& groups, GroupId list_group, GroupId body) {
    const GroupId item = take_item(list, groups, list_group);
    push_group_child(groups, item, body);
    // Fetched after take_item, which may add groups and so move what the reference points to.
    GroupChildren& children = groups[body].children;
    if (children.empty()) return;
    const GroupId* last = children.back().group();
    // Only a list that is the very last child moves. With body [text, inner] the outer list ends
    // up as LI [label, body [text]], inner; a list followed by more content stays in the body.
    if (!last || !is<kinds::List>(groups[*last].kind)) return;
    const GroupId nested = *last;
    children.pop_back();
    // The parent field and the children list are separate records of the same link, so both are
    // changed.
    groups[nested].parent = list_group;
    push_group_child(groups, list_group, nested);
}

void list_add_to_body(ListContext& list, Groups& groups, GroupId list_group, GroupId group) {
    const GroupId item = take_item(list, groups, list_group);
    // The item was taken and gets its LBody at once, so nothing is left waiting and the next entry
    // starts an LI of its own.
    const GroupId body = new_tag_group(groups, StructType::LBody, item);
    push_group_child(groups, body, group);
}

// Levels past this nest no deeper: each level costs a group, and levels run
// up to 2^64 (the same cap holds for heading levels).
inline constexpr std::size_t kMaxOutlineNesting = 65535;

void outline_add_entry(OutlineContext& outline, Groups& groups, GroupId body, const Content& entry, GroupId group) {
    const std::size_t level = std::min(content_fields<OutlineEntry>(entry).level.value, kMaxOutlineNesting);
    // Expects a level of at least 1; level 1 gives depth 0 and sits directly in the outline body.
    const std::size_t depth = level - 1;
    // A jump from level 1 to level 3 opens two TOC groups, the outer one holding just the inner.
    while (outline.stack.size() < depth) {
        const GroupId parent = outline.stack.empty() ? body : outline.stack.back();
        outline.stack.push_back(new_tag_group(groups, StructType::TOC, parent));
    }
    // After the loop the stack is at least this deep, so this can only shrink it. Dropped TOC
    // groups stay in the tree but take no more entries: a later level 2 after a level 1 opens a
    // new one.
    outline.stack.resize(depth);
    push_group_child(groups, outline.stack.empty() ? body : outline.stack.back(), group);
}

void figure_add_caption(FigureRecord& figure, GroupId caption) { figure.captions.push_back(caption); }

} // namespace glyve::tags
