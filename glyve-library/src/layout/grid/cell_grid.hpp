#pragma once
// The resolved form of a table or grid: a rectangle of slots, each a
// finished cell or a pointer to the cell spanning over it, with the column
// and row tracks, the lines by boundary, the headers and the footer. The
// grid layouter reads only this record, never the element's children.
//
// Coordinates: c content columns (at least 1); the slot at content column
// x, row y has the flat index y·c + x. With a gutter the track lists
// interleave gutter tracks, and the accessors take track coordinates in
// which content column x is track 2x (odd tracks are gutter, which no slot
// covers). A `Merged` slot names its anchor's flat index and never another
// merged slot.
//
// A grid is built once by `cell_grid_new`, immutable afterwards and shared
// by an atomic count between the element, its clones and the parallel page
// workers. Its 128-bit hash is computed on first use and kept.
//
// `cell_grid_dump` is the test form that `glyve-driver --grids` prints:
//
//   grid 2x3 cols [auto, 1fr] rows [auto, auto, auto] gutter false
//   (0,0) cell 1x2 fill none stroke [L, T, R, B] overridden [0, 0, 1, 0] breakable true kind data
//     body table.cell(..)
//   (0,1) merged (0,0)
//   vline 1: start 0 end none before stroke 1pt
//   hline 2: start 0 end 2 after stroke none
//   header 0..1 level 1 short-lived false repeated true
//   footer 2..3 level 1 repeated true
//
// The grid line gives the content columns and rows, then the tracks as
// their representations. Each slot is one line (two for a cell: its body's
// representation follows, indented, with every field resolution wrote);
// the stroke sides are representations with lengths, "absent" for a side
// without stroke; the overridden flags are 0 or 1 in side order; `kind` is
// there for table cells only ("auto", "data", "footer", "header(L, both |
// column | row)"). Lines follow by boundary, vertical first, then headers
// and the footer.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/stroke.hpp"
#include "glyve-library/src/layout/grid/stroke_sides.hpp"
#include "glyve-library/src/layout/grid/track_sizings.hpp"
#include "glyve-library/src/layout/sides.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

class DebugFormatter;

// One flag per side, in side order.
struct SideFlags {
    bool left = false, top = false, right = false, bottom = false;
    friend bool operator==(const SideFlags&, const SideFlags&) = default;
};

// A finished cell, anchored at its top-left slot.
struct Cell {
    // The cell element, with every field resolution fixed written into it.
    Content body = content_empty_static();
    std::optional<Paint> fill;
    std::size_t colspan = 1;
    std::size_t rowspan = 1;
    // A side without stroke is absent (nullopt); a present side is never null.
    AbsStrokeSides stroke;
    // A side the cell itself gave a stroke (not none).
    SideFlags stroke_overridden;
    bool breakable = true;
};

struct Merged {
    std::size_t parent = 0;
};

using GridSlot = std::variant<Cell, Merged>;

enum class LinePlacement : uint8_t { Before, After };

struct Line {
    // The boundary in content units; its place in `vlines` or `hlines`.
    std::size_t index = 0;
    std::size_t start = 0;
    // Exclusive, never zero; absent runs to the far edge.
    std::optional<std::size_t> end;
    // Null: the stroke none, which removes what was drawn there before.
    OptSharedStroke<AbsStroke> stroke;
    LinePlacement position = LinePlacement::Before;
};

// Rows, first inclusive, end exclusive; track rows once the grid has a gutter.
struct RowRange {
    std::size_t start = 0;
    std::size_t end = 0;
    friend bool operator==(const RowRange&, const RowRange&) = default;
};

struct Header {
    RowRange range;
    uint32_t level = 1;
    bool short_lived = false;
};

struct Footer {
    std::size_t start = 0;
    std::size_t end = 0;
    uint32_t level = 1;
};

template <class T>
struct Repeatable {
    T inner;
    bool repeated = true;
};

struct CellGrid final : Counted {
    std::vector<GridSlot> entries;
    std::vector<Sizing> cols;
    std::vector<Sizing> rows;
    std::vector<std::vector<Line>> vlines;
    std::vector<std::vector<Line>> hlines;
    std::vector<Repeatable<Header>> headers;
    std::optional<Repeatable<Footer>> footer;
    bool has_gutter = false;
    // Whether a cell has a fill or a stroked side: without one, and without
    // lines, the layouter draws nothing over the cells.
    bool cells_paint = false;
    HashSlot128 hash_slot;
};

using CellGridRef = IntrusivePtr<const CellGrid>;

// What `cell_grid_new` builds from: the element's four track lists as given,
// the resolved lines, headers and footer, and the slots (a multiple of the
// column count).
struct CellGridParts {
    TrackSizings columns;
    TrackSizings rows;
    TrackSizings column_gutter;
    TrackSizings row_gutter;
    std::vector<std::vector<Line>> vlines;
    std::vector<std::vector<Line>> hlines;
    std::vector<Repeatable<Header>> headers;
    std::optional<Repeatable<Footer>> footer;
    std::vector<GridSlot> entries;
};

// Columns: one track per size (one auto without sizes); rows: as many as
// the slots fill or the sizes name, whichever is more, the last size
// repeated (auto without sizes). With a gutter, a gutter track follows
// every track but the last, its list's last entry repeated and a zero
// length when only the other gutter was given.
CellGridRef cell_grid_new(CellGridParts parts);

struct GridPos {
    std::size_t x = 0;
    std::size_t y = 0;
    friend bool operator==(const GridPos&, const GridPos&) = default;
};

// The three take track coordinates and require x below the column tracks
// and y below the row tracks (the column first); breaking that is a program
// fault ("assertion failed: x < self.cols.len()").
//
// The cell anchored at (x, y): none on gutter tracks and merged slots.
const Cell* cell_grid_cell(const CellGrid& grid, std::size_t x, std::size_t y);
// The anchor of the cell covering (x, y): none on gutter tracks.
std::optional<GridPos> cell_grid_parent_position(const CellGrid& grid, std::size_t x, std::size_t y);
// The same, and on a gutter track the cell that spans across it.
std::optional<GridPos> cell_grid_parent_of(const CellGrid& grid, std::size_t x, std::size_t y);

// Entries, tracks, lines, headers, footer and gutter flag; kept once built.
Hash128 cell_grid_hash(const CellGrid& grid);
// "CellGrid { entries: [Cell { .. }, Merged { parent: 0 }], cols: .. }".
void cell_grid_debug(const CellGrid& grid, DebugFormatter& f);
std::string cell_grid_dump(const CellGrid& grid);

// The element-field traits of an element's `grid` slot: the hash of an
// absent grid is one zero word, else one and the grid's hash; two grids
// are equal when they are one record or hash alike.
void field_hash(Sip13Hasher128& h, const CellGridRef& v);
bool field_eq(const CellGridRef& a, const CellGridRef& b);
// "None" or "Some(CellGrid { .. })".
void field_debug(DebugFormatter& f, const CellGridRef& v);

} // namespace glyve
