// Structure contexts: table and grid cells by coordinates, list items,
// nested outline levels and figure captions.
#include "glyve-pdf/src/tags/context.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyve-library/src/foundations/testing/test_engine.hpp"
#include "glyve-library/src/layout/grid/grid.hpp"
#include "glyve-library/src/layout/grid/resolve.hpp"
#include "glyve-library/src/model/outline.hpp"
#include "glyve-library/src/model/table.hpp"
#include "glyve-pdf/src/tags/open.hpp"
#include "glyve-pdf/src/tags/test_support.hpp"
#include "glyve-pdf/src/tags/tree.hpp"
#include "glyve/src/engine_routines.hpp"

namespace glyve::tags {
namespace {

using tags_test::child_groups;
using tags_test::fault_of;
using tags_test::resolved;
using tags_test::record_of;

// The resolved cell anchored at content column x, row y.
Content cell_at(const Content& elem, std::size_t x, std::size_t y) {
    const CellGrid& grid = *element_cell_grid(elem);
    // The grid counts gutter tracks, so content cell (1, 0) of a gutter grid is found at track (2,
    // 0).
    const std::size_t step = grid.has_gutter ? 2 : 1;
    // The result is dereferenced unchecked, so callers must name a position that holds a cell.
    return cell_grid_cell(grid, x * step, y * step)->body;
}

// Twelve cells in 3 columns make 4 rows. Gutter tracks between them bring the grid to 3 + 2 = 5 by
// 4 + 3 = 7 tracks, and the context must count back to 5 / 2 + 1 = 3 and 7 / 2 + 1 = 4.
TEST(TableContext, CountsWithoutGutters) {
    const Content table = resolved("table(columns: 3, gutter: 2pt, ..range(12).map(i => [#i]))");
    ASSERT_EQ(element_cell_grid(table)->cols.size(), 5u);
    ASSERT_EQ(element_cell_grid(table)->rows.size(), 7u);
    const TableContext t = new_table_context(GroupId{4}, TableCtxId{2}, table);
    EXPECT_EQ(t.cols, 3u);
    EXPECT_EQ(t.rows, 4u);
    EXPECT_EQ(t.group, GroupId{4});
    EXPECT_EQ(t.number, TableCtxId{2});
    EXPECT_EQ(t.entries.size(), 12u);
    // Without gutters the tracks are counted as they are; the third cell opens a second row that
    // is only half filled.
    const GridContext g = new_grid_context(GroupId{5}, *element_cell_grid(resolved("grid(columns: 2, [a], [b], [c])")));
    EXPECT_EQ(g.cols, 2u);
    EXPECT_EQ(g.rows, 2u);
    // This table is evaluated but not resolved, so it has no grid to size the context from.
    EXPECT_EQ(fault_of([] { new_table_context(GroupId{}, TableCtxId{}, grid_test::eval("table([a])").content()); }),
              "table to have a resolved grid");
}

// Both passes expect the same kinds. In 2 columns the four header cells fill rows 0 and 1, the
// body rows 2 and 3 and the footer row 4; with a gutter these rows sit at tracks 0, 2, 4, 6 and 8,
// so a lookup that forgot to double the index would go wrong in the second pass.
TEST(TableContext, RowKindsFromHeaderAndFooter) {
    for (const char* gutter : {"", "gutter: 3pt, "}) {
        const Content table = resolved(std::string("table(columns: 2, ") + gutter +
                                       "table.header([a], [b], [c], [d]), [e], [f], [g], [h], "
                                       "table.footer([i], [j]))");
        const TableContext t = new_table_context(GroupId{1}, TableCtxId{0}, table);
        ASSERT_EQ(t.rows, 5u) << gutter;
        const std::vector<CellKind> want = {CellKind::header(1, HeaderScope::Column),
                                            CellKind::header(1, HeaderScope::Column), CellKind::data(),
                                            CellKind::data(), CellKind::footer()};
        EXPECT_EQ(t.row_kinds, want) << gutter;
    }
}

// The entries form two rows of three: a, b, b and then c, d, e. The steps share one context, so
// the order matters: the later faults depend on entries filled before them.
TEST(TableContext, PlacesCellsBySpanKindAndStroke) {
    const Content table = resolved("table(columns: 3, stroke: 2pt, table.header([a], table.cell(colspan: 2)[b]), "
                                   "[c], [d], [e])");
    TableContext t = new_table_context(GroupId{1}, TableCtxId{0}, table);
    // Cell b has its anchor at 0 · 3 + 1 = 1 and covers entry 2 as well, which must point back to
    // 1.
    place_table_cell(t, cell_at(table, 1, 0), TagId{7}, GroupId{3});
    ASSERT_TRUE(std::holds_alternative<SpannedEntry>(t.entries[2]));
    EXPECT_EQ(std::get<SpannedEntry>(t.entries[2]).parent, 1u);
    const auto& spanning = std::get<TableCellEntry>(t.entries[1]);
    EXPECT_EQ(spanning.place.colspan, 2u);
    EXPECT_EQ(spanning.place.rowspan, 1u);
    EXPECT_EQ(spanning.place.x, 1u);
    EXPECT_EQ(spanning.tag, TagId{7});
    EXPECT_EQ(spanning.place.group, GroupId{3});
    EXPECT_EQ(spanning.kind, CellKind::header(1, HeaderScope::Column));
    EXPECT_TRUE(spanning.strokes.top);
    EXPECT_TRUE(spanning.headers.empty());

    // A header cell marked as a data cell keeps that kind.
    Content marked = cell_at(table, 0, 0);
    // Changes the local copy of the cell. Row 0 is a header row, so a data kind in the entry can
    // only come from the cell itself.
    content_fields_mut<TableCell>(marked).kind = Smart<CellKind>::custom(CellKind::data());
    place_table_cell(t, marked, TagId{8}, GroupId{4});
    EXPECT_EQ(std::get<TableCellEntry>(t.entries[0]).kind, CellKind::data());
    // Without a kind of its own a cell takes its row's.
    Content plain = cell_at(table, 0, 1);
    // With the kind removed the row decides. Row 1 is a data row, and the cell lands in entry 1 ·
    // 3 + 0 = 3.
    content_fields_mut<TableCell>(plain).kind.reset();
    place_table_cell(t, plain, TagId{9}, GroupId{5});
    EXPECT_EQ(std::get<TableCellEntry>(t.entries[3]).kind, CellKind::data());

    // Entry 3 was filled just above, so placing the same cell again must fault instead of
    // replacing it.
    EXPECT_EQ(fault_of([&] { place_table_cell(t, plain, TagId{9}, GroupId{5}); }),
              "assertion failed: self.entries[parent_idx].is_missing()");
    // A bare cell never went through a table, so it has no position and faults before the grid is
    // looked at.
    EXPECT_EQ(fault_of([&] { place_table_cell(t, grid_test::eval("table.cell[x]").content(), TagId{}, GroupId{}); }),
              "cell to have a resolved position");
    Content outside = cell_at(table, 0, 1);
    // The last column is 2. The expected message is that of the cell grid's lookup, which runs
    // before the bounds check in cover.
    content_fields_mut<TableCell>(outside).x = Smart<std::size_t>::custom(3);
    EXPECT_EQ(fault_of([&] { place_table_cell(t, outside, TagId{}, GroupId{}); }),
              "assertion failed: x < self.cols.len()");
}

// Cell a spans both rows of column 0, so its anchor is entry 0 and it also covers entry 1 · 2 + 0
// = 2.
TEST(GridContext, PlacesCellsOverSpans) {
    const Content grid = resolved("grid(columns: 2, grid.cell(rowspan: 2)[a], [b], [c])");
    GridContext g = new_grid_context(GroupId{1}, *element_cell_grid(grid));
    place_grid_cell(g, cell_at(grid, 0, 0), GroupId{2});
    EXPECT_EQ(std::get<SpannedEntry>(g.entries[2]).parent, 0u);
    const auto& cell = std::get<PlacedCell>(g.entries[0]);
    EXPECT_EQ(cell.rowspan, 2u);
    EXPECT_EQ(cell.group, GroupId{2});
    // Entry 0 now holds the cell, so a second placement meets an anchor that is no longer missing.
    EXPECT_EQ(fault_of([&] { place_grid_cell(g, cell_at(grid, 0, 0), GroupId{2}); }),
              "assertion failed: self.entries[parent_idx].is_missing()");
}

// --- Lists, outlines, figures ---------------------------------------------------

struct ListFixture {
    TagBuilder b;
    ListContext list;
    GroupId list_group;
    ListFixture() {
        // Pushed straight into the group list: the parent field is set, but the parent's children
        // are not touched. The same holds for add, so the children a test finds are those attached
        // by the list operations or by the test itself.
        list_group = b.groups.list.push(Group{{}, kinds::List{ListStyle::Bullets, ListCtxId{}}, Span::detached(),
                                              GroupId{0}, false});
    }
    GroupId add(GroupKind kind, GroupId parent) {
        return b.groups.list.push(Group{{}, std::move(kind), Span::detached(), parent, false});
    }
    StructType type(GroupId id) const { return record_of(b, id).type; }
};

// The second label arrives while the first item still waits. The first must come out as LI
// [label1, empty LBody], and the second stays open with label2 alone.
TEST(ListContextOps, LabelWithoutBodyGetsAnEmptyBody) {
    ListFixture f;
    const GroupId label1 = f.add(kinds::ListItemLabel{}, f.list_group);
    const GroupId label2 = f.add(kinds::ListItemLabel{}, f.list_group);
    list_add_label(f.list, f.b.groups, f.list_group, label1);
    const GroupId item1 = *f.list.item;
    list_add_label(f.list, f.b.groups, f.list_group, label2);
    const std::vector<GroupId> items = child_groups(f.b.groups, f.list_group);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], item1);
    EXPECT_EQ(f.type(items[0]), StructType::LI);
    const std::vector<GroupId> first = child_groups(f.b.groups, item1);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], label1);
    EXPECT_EQ(f.type(first[1]), StructType::LBody);
    EXPECT_TRUE(f.b.groups[first[1]].children.empty());
    EXPECT_EQ(child_groups(f.b.groups, items[1]), (std::vector<GroupId>{label2}));
    // The second item is now the waiting one, so a body that closed next would join it.
    EXPECT_EQ(f.list.item, items[1]);
}

// Three cases run on one list in turn, so its children add up: the first item, the nested list
// moved out, the item with label2's counterpart and its body, then the bibliography entry's item.
TEST(ListContextOps, BodyWithoutLabelAndNestedListMovesOut) {
    ListFixture f;
    const GroupId body = f.add(kinds::ListItemBody{}, f.list_group);
    const GroupId nested = f.add(kinds::List{ListStyle::Numbers, ListCtxId{1}}, body);
    // Attached by hand, since add does not do it; only a nested list that is the body's last child
    // is moved out.
    push_group_child(f.b.groups, body, nested);
    list_add_body(f.list, f.b.groups, f.list_group, body);
    // The item was made for this body and completed in the same call, so none is waiting.
    EXPECT_FALSE(f.list.item);
    const std::vector<GroupId> children = child_groups(f.b.groups, f.list_group);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(f.type(children[0]), StructType::LI);
    EXPECT_EQ(children[1], nested);
    // The parent field must follow the move, or a walk upwards from the nested list would still
    // pass through the body.
    EXPECT_EQ(f.b.groups[nested].parent, f.list_group);
    EXPECT_TRUE(f.b.groups[body].children.empty());
    const std::vector<GroupId> item = child_groups(f.b.groups, children[0]);
    ASSERT_EQ(item.size(), 2u);
    EXPECT_EQ(f.type(item[0]), StructType::Lbl);
    EXPECT_EQ(item[1], body);

    // A label then its body: one item; a bibliography entry: an item of its own.
    const GroupId label = f.add(kinds::ListItemLabel{}, f.list_group);
    const GroupId body2 = f.add(kinds::ListItemBody{}, f.list_group);
    list_add_label(f.list, f.b.groups, f.list_group, label);
    list_add_body(f.list, f.b.groups, f.list_group, body2);
    // Index 2 is the third child, after the first item and the nested list that was moved out.
    EXPECT_EQ(child_groups(f.b.groups, child_groups(f.b.groups, f.list_group)[2]), (std::vector<GroupId>{label, body2}));
    const GroupId entry = f.add(kinds::BibEntry{}, f.list_group);
    // The previous body used up its item, so the entry gets a new LI with an empty Lbl and an
    // LBody around it.
    list_add_to_body(f.list, f.b.groups, f.list_group, entry);
    const GroupId entry_item = child_groups(f.b.groups, f.list_group).back();
    const std::vector<GroupId> parts = child_groups(f.b.groups, entry_item);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(f.type(parts[0]), StructType::Lbl);
    EXPECT_EQ(f.type(parts[1]), StructType::LBody);
    EXPECT_EQ(child_groups(f.b.groups, parts[1]), (std::vector<GroupId>{entry}));
}

TEST(OutlineContextOps, LevelsNestOneTocEach) {
    TagBuilder b;
    OutlineContext outline;
    const GroupId body = b.groups.list.push(Group{{}, kinds::OutlineBody{}, Span::detached(), GroupId{0}, false});
    std::vector<GroupId> entries;
    // Depths are 0, 1, 2, 1, 0, which gives the body [e0, TOC [e1, TOC [e2], e3], e4]. The second
    // level 2 entry returns to the TOC already open instead of starting another.
    for (int level : {1, 2, 3, 2, 1}) {
        const Content entry = grid_test::eval("outline.entry(" + std::to_string(level) + ", heading[h])").content();
        const GroupId id = b.groups.list.push(Group{{}, kinds::OutlineEntry{entry}, Span::detached(), body, false});
        outline_add_entry(outline, b.groups, body, entry, id);
        entries.push_back(id);
    }
    const std::vector<GroupId> top = child_groups(b.groups, body);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0], entries[0]);
    EXPECT_EQ(record_of(b, top[1]).type, StructType::TOC);
    EXPECT_EQ(top[2], entries[4]);
    const std::vector<GroupId> toc1 = child_groups(b.groups, top[1]);
    ASSERT_EQ(toc1.size(), 3u);
    EXPECT_EQ(toc1[0], entries[1]);
    EXPECT_EQ(record_of(b, toc1[1]).type, StructType::TOC);
    EXPECT_EQ(toc1[2], entries[3]);
    EXPECT_EQ(child_groups(b.groups, toc1[1]), (std::vector<GroupId>{entries[2]}));
    // The closing level 1 entry has depth 0, which empties the stack.
    EXPECT_TRUE(outline.stack.empty());
}

TEST(OutlineContextOps, AbsurdLevelsNestBoundedly) {
    TagBuilder b;
    OutlineContext outline;
    const GroupId body = b.groups.list.push(Group{{}, kinds::OutlineBody{}, Span::detached(), GroupId{0}, false});
    const Content entry = grid_test::eval("outline.entry(1000000000, heading[h])").content();
    // The level is capped at 65535, so the stack ends at 65535 - 1 = 65534 groups. The group
    // passed as the entry does not matter here, as only the depth is checked.
    outline_add_entry(outline, b.groups, body, entry, GroupId{0});
    EXPECT_EQ(outline.stack.size(), 65534u);
}

TEST(FigureRecords, CaptionClosingInAFigureJoinsItsList) {
    TagBuilder b;
    open_element_group(b, tags_test::elem("figure([a], caption: [c])"));
    // Looked up while the figure's group is still the current one; after the next call the caption
    // is current.
    FigureRecord& figure = b.figures[std::get<kinds::Figure>(b.groups[b.current()].kind).figure];
    open_element_group(b, tags_test::elem("figure.caption[c]"));
    // Calls the operation directly instead of closing the caption, so only the recording is tested
    // and not the search for the enclosing figure.
    figure_add_caption(figure, b.current());
    ASSERT_EQ(figure.captions.size(), 1u);
    EXPECT_EQ(figure.captions[0], b.current());
    EXPECT_EQ(b.bboxes.size(), 2u);
}

} // namespace
} // namespace glyve::tags
