#pragma once
// The structure that nesting alone does not give. A list item pairs a label
// with a body in an "LI"; an outline nests one "TOC" per level; table and
// grid cells are placed by their coordinates and spans, not by drawing
// order. The builder keeps one context per such group (tree.hpp) and the
// close step hands the closing groups to the operations below.
//
// Table and grid contexts count content columns and rows: with gutters a
// grid of c × r tracks has c / 2 + 1 columns and r / 2 + 1 rows. Their
// entries are row-major, y · columns + x, each missing, spanned (the entry
// index of the covering cell) or a cell. A cell placed twice, one without a
// resolved position, or a table without its resolved grid are program
// faults: resolution of the grid rules them out.

#include <array>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/layout/grid/cell_grid.hpp"
#include "glyve-library/src/layout/grid/cells.hpp"
#include "glyve-pdf/src/tags/util.hpp"
#include "glyve-utils/src/small_vec.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve::tags {

struct Groups;

struct ListContext {
    // The "LI" whose body has not arrived yet.
    std::optional<GroupId> item;
};

struct OutlineContext {
    // The nested "TOC" groups, the innermost last.
    std::vector<GroupId> stack;
};

struct FigureRecord {
    Content elem = content_empty_static();
    SmallVec<GroupId, 2> captions;
    GroupId group;
    // Set when the figure's group opens; the walk's figure placement reads it.
    bool flag = true;
};

// An entry covered by the cell whose entry index it holds.
struct SpannedEntry {
    uint32_t parent = 0;
    friend bool operator==(const SpannedEntry&, const SpannedEntry&) = default;
};

// Where a placed cell lies and the group it opened; a grid cell's entry.
struct PlacedCell {
    uint32_t rowspan = 1;
    uint32_t colspan = 1;
    uint32_t x = 0;
    uint32_t y = 0;
    GroupId group;
};
using GridEntry = std::variant<std::monostate, SpannedEntry, PlacedCell>;

struct GridContext {
    uint32_t cols = 0;
    uint32_t rows = 0;
    GroupId group;
    std::vector<GridEntry> entries;
};

struct TableCellEntry {
    CellKind kind;
    // The resolved strokes of the cell's slot and which sides it gave itself.
    AbsStrokeSides strokes;
    SideFlags stroke_flags;
    // Filled by table tagging.
    std::vector<Str> headers;
    TagId tag;
    PlacedCell place;
};
using TableEntry = std::variant<std::monostate, SpannedEntry, TableCellEntry>;

// The line most of a table's cell sides are drawn with: its thickness only
// when every side with a line has it.
struct TableBorders {
    std::optional<float> thickness;
    std::optional<std::array<uint8_t, 3>> color;
};

struct TableContext {
    uint32_t cols = 0;
    uint32_t rows = 0;
    GroupId group;
    // Its index among the export's table contexts.
    TableCtxId number;
    Content table = content_empty_static();
    // Per row: header (with level and scope), footer or data.
    std::vector<CellKind> row_kinds;
    std::vector<TableEntry> entries;
    // Worked out once by the table tagging, for the table and its cells.
    std::optional<TableBorders> borders;
};

// `table` must be a `TableElem` that holds its resolved grid.
TableContext new_table_context(GroupId group, TableCtxId number, const Content& table);
GridContext new_grid_context(GroupId group, const CellGrid& grid);

void place_table_cell(TableContext& table, const Content& cell, TagId tag, GroupId group);
void place_grid_cell(GridContext& grid, const Content& cell, GroupId group);

// A label closed in the list starts an item; an item still waiting for its
// body gets an empty "LBody" first.
void list_add_label(ListContext& list, Groups& groups, GroupId list_group, GroupId label);
// A body joins the waiting item, or a new one with an empty "Lbl"; a nested
// list that ends the body moves out behind the item.
void list_add_body(ListContext& list, Groups& groups, GroupId list_group, GroupId body);
// A bibliography entry: an "LBody" of the waiting (or a new) item holds it.
void list_add_to_body(ListContext& list, Groups& groups, GroupId list_group, GroupId group);

// Places an `OutlineEntry`'s group one "TOC" deeper per level past the first.
void outline_add_entry(OutlineContext& outline, Groups& groups, GroupId body, const Content& entry, GroupId group);

void figure_add_caption(FigureRecord& figure, GroupId caption);

} // namespace glyve::tags
