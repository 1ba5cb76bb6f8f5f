/*
 * Builds the resolved grid record, answers lookups by track position, and writes a grid as a hash,
 * a debug form and a test dump. `cell_grid_new` fills the record while nobody else holds it, and
 * the functions after it only read it, apart from the kept hash. A lookup checks the bounds, maps
 * the track position to a flat slot index, and for a merged slot goes on to its anchor. Hash and
 * debug form walk the same fields in the same order, and neither includes `cells_paint`. The field
 * functions at the end rest on the kept hash, so equality never walks two grids side by side.
 */
#include "glyve-library/src/layout/grid/cell_grid.hpp"

#include <algorithm>
#include <utility>

#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/layout/fold.hpp"
#include "glyve-library/src/model/table.hpp"
#include "glyve-utils/src/fault.hpp"

namespace glyve {

namespace {

// Track j of a list whose last entry repeats, `empty` without entries.
Sizing grid_track_at(const TrackSizings& list, std::size_t j, const Sizing& empty) {
    // This test also guards the subtraction below, which would wrap around on an empty list.
    if (list.empty()) return empty;
    // With sizes [auto, 1fr], track 5 is clamped to entry 1 and gets 1fr.
    return list[std::min(j, list.size() - 1)];
}

// Content tracks, each but the last followed by its gutter track.
std::vector<Sizing> grid_tracks(const TrackSizings& sizes, std::size_t count, bool has_gutter, const TrackSizings& gutter) {
    // Three columns with a gutter become content, gutter, content, gutter, content: five tracks,
    // with content track j at place 2j. The lookups depend on this spacing.
    std::vector<Sizing> out;
    // Without this return, 2 * 0 - 1 would wrap around and ask for an enormous reservation.
    if (count == 0) return out;
    out.reserve(has_gutter ? 2 * count - 1 : count);
    // One flag covers both axes, so an axis without gutter sizes of its own still gets gutter
    // tracks, of zero length. That keeps the factor 2 valid for x and y alike.
    const Sizing zero = Sizing::of_rel(Rel{});
    for (std::size_t j = 0; j < count; ++j) {
        // The gutter before content track j is the one after track j - 1, so it takes gutter entry
        // j - 1.
        if (j > 0 && has_gutter) out.push_back(grid_track_at(gutter, j - 1, zero));
        out.push_back(grid_track_at(sizes, j, Sizing::auto_()));
    }
    return out;
}

// The column is tested first, so a position outside on both axes reports x.
void grid_check_position(const CellGrid& grid, std::size_t x, std::size_t y) {
    if (x >= grid.cols.size()) glyve_fault("assertion failed: x < self.cols.len()");
    if (y >= grid.rows.size()) glyve_fault("assertion failed: y < self.rows.len()");
}

// The content column count and the flat index of track position (x, y),
// none on a gutter track.
struct GridFlatIndex {
    // Used as a divisor, so it must not be zero; `cell_grid_new` makes at least one column.
    std::size_t c = 1;
    // Steps in track coordinates from one content track to the next: 2 with a gutter, 1 without.
    std::size_t factor = 1;
};

// Recovers the content column count from the track list. With a gutter there are 2c - 1 tracks, so
// five tracks give 5 / 2 + 1 = 3 columns, and a single track gives 1.
GridFlatIndex grid_flat_of(const CellGrid& grid) {
    if (grid.has_gutter) return GridFlatIndex{grid.cols.size() / 2 + 1, 2};
    return GridFlatIndex{grid.cols.size(), 1};
}

// Maps a track position to its slot. With a gutter and three content columns, (4, 2) is content
// column 2 in row 1 and gives 1 * 3 + 2 = 5.
std::optional<std::size_t> grid_slot_index(const CellGrid& grid, std::size_t x, std::size_t y) {
    const GridFlatIndex f = grid_flat_of(grid);
    // An odd coordinate on either axis is a gutter track. This has to come before the division,
    // which would round it down onto the neighbouring cell.
    if (f.factor == 2 && (x % 2 == 1 || y % 2 == 1)) return std::nullopt;
    const std::size_t i = (y / f.factor) * f.c + x / f.factor;
    // More row sizes than the slots fill leave rows that have tracks but no slots. A position
    // there passes the bounds check and must end here, not in a read past the entries.
    if (i >= grid.entries.size()) return std::nullopt;
    return i;
}

// The track position of slot i's anchor.
GridPos grid_anchor_of(const CellGrid& grid, std::size_t i, GridPos own) {
    // A plain cell is its own anchor, so the caller's position comes back unchanged.
    const Merged* merged = std::get_if<Merged>(&grid.entries[i]);
    if (!merged) return own;
    const GridFlatIndex f = grid_flat_of(grid);
    // With three columns and a gutter, parent 4 is content (1, 1) and so track (2, 2). One step is
    // enough, because a merged slot never names another merged slot.
    return GridPos{f.factor * (merged->parent % f.c), f.factor * (merged->parent / f.c)};
}

// Hashes the stroke in its length form, the same form that `grid_stroke_text` prints.
void grid_abs_stroke_hash(const AbsStroke& stroke, Sip13Hasher128& h) {
    stroke_hash_words(stroke_abs_to_length(clone_stroke_abs(stroke)), h);
}

// Each optional part is preceded by a byte saying whether it is there, so a line without an end
// and one with an end cannot feed the same words to the hasher.
void grid_line_hash(const Line& line, Sip13Hasher128& h) {
    h.write_u64(line.index);
    h.write_u64(line.start);
    h.write_u8(line.end ? 1 : 0);
    if (line.end) h.write_u64(*line.end);
    h.write_u8(line.stroke ? 1 : 0);
    if (line.stroke) grid_abs_stroke_hash(line.stroke->stroke, h);
    h.write_u8(static_cast<uint8_t>(line.position));
}

// Both list lengths are written, so a line moved from one boundary to the next changes the hash
// even if its own fields stay the same.
void grid_lines_hash(const std::vector<std::vector<Line>>& lines, Sip13Hasher128& h) {
    h.write_len(lines.size());
    for (const std::vector<Line>& at : lines) {
        h.write_len(at.size());
        for (const Line& line : at) grid_line_hash(line, h);
    }
}

void grid_side_flags_hash(const SideFlags& flags, Sip13Hasher128& h) {
    h.write_bool(flags.left);
    h.write_bool(flags.top);
    h.write_bool(flags.right);
    h.write_bool(flags.bottom);
}

// Equality of grids is decided by this hash, so a field added to the record and left out here
// would make differing grids compare equal. `cells_paint` can be left out because it follows from
// the fills and strokes hashed below.
Hash128 grid_compute_hash(const CellGrid& grid) {
    Sip13Hasher128 h;
    h.write_len(grid.entries.size());
    for (const GridSlot& slot : grid.entries) {
        // The variant's index, 0 for a cell and 1 for a merged slot, goes first, as the two write
        // different words after it.
        h.write_u8(static_cast<uint8_t>(slot.index()));
        if (const Merged* merged = std::get_if<Merged>(&slot)) {
            h.write_u64(merged->parent);
            continue;
        }
        const Cell& cell = std::get<Cell>(slot);
        content_hash(cell.body, h);
        property_hash(h, cell.fill);
        h.write_u64(cell.colspan);
        h.write_u64(cell.rowspan);
        stroke_sides_hash(cell.stroke, h);
        grid_side_flags_hash(cell.stroke_overridden, h);
        h.write_bool(cell.breakable);
    }
    // Each list carries its own length, so a track moved from the end of the columns to the start
    // of the rows gives another hash.
    for (const std::vector<Sizing>* list : {&grid.cols, &grid.rows}) {
        h.write_len(list->size());
        for (const Sizing& s : *list) sizing_hash(s, h);
    }
    grid_lines_hash(grid.vlines, h);
    grid_lines_hash(grid.hlines, h);
    h.write_len(grid.headers.size());
    for (const Repeatable<Header>& header : grid.headers) {
        h.write_u64(header.inner.range.start);
        h.write_u64(header.inner.range.end);
        h.write_u64(header.inner.level);
        h.write_bool(header.inner.short_lived);
        h.write_bool(header.repeated);
    }
    h.write_u8(grid.footer ? 1 : 0);
    if (grid.footer) {
        h.write_u64(grid.footer->inner.start);
        h.write_u64(grid.footer->inner.end);
        h.write_u64(grid.footer->inner.level);
        h.write_bool(grid.footer->repeated);
    }
    h.write_bool(grid.has_gutter);
    return h.finish128();
}

void grid_debug_bool(DebugFormatter& f, bool v) { f.write(v ? "true" : "false"); }
void grid_debug_count(DebugFormatter& f, std::size_t v) { f.write(std::to_string(v)); }

// Four equal flags are written in short, `Sides::splat(false)` for a cell that overrides nothing;
// otherwise each side is named.
void grid_debug_side_flags(const SideFlags& flags, DebugFormatter& f) {
    if (flags.left == flags.top && flags.top == flags.right && flags.right == flags.bottom) {
        f.tuple("Sides::splat").entry([&] { grid_debug_bool(f, flags.left); }).finish();
        return;
    }
    auto s = f.struct_("Sides");
    s.field("left", [&] { grid_debug_bool(f, flags.left); });
    s.field("top", [&] { grid_debug_bool(f, flags.top); });
    s.field("right", [&] { grid_debug_bool(f, flags.right); });
    s.field("bottom", [&] { grid_debug_bool(f, flags.bottom); });
    s.finish();
}

void grid_debug_slot(const GridSlot& slot, DebugFormatter& f) {
    if (const Merged* merged = std::get_if<Merged>(&slot)) {
        f.struct_("Merged").field("parent", [&] { grid_debug_count(f, merged->parent); }).finish();
        return;
    }
    const Cell& cell = std::get<Cell>(slot);
    auto s = f.struct_("Cell");
    s.field("body", [&] { debug_content(cell.body, f); });
    s.field("fill", [&] { property_debug(f, cell.fill); });
    s.field("colspan", [&] { grid_debug_count(f, cell.colspan); });
    s.field("rowspan", [&] { grid_debug_count(f, cell.rowspan); });
    s.field("stroke", [&] { debug_stroke_sides(cell.stroke, f); });
    s.field("stroke_overridden", [&] { grid_debug_side_flags(cell.stroke_overridden, f); });
    s.field("breakable", [&] { grid_debug_bool(f, cell.breakable); });
    s.finish();
}

// Writes a list of lists with one inner list for each boundary. A boundary without lines shows as
// an empty list, whereas `grid_dump_lines` prints nothing for it.
void grid_debug_lines(const std::vector<std::vector<Line>>& lines, DebugFormatter& f) {
    auto outer = f.list();
    for (const std::vector<Line>& at : lines) {
        outer.entry([&] {
            auto inner = f.list();
            for (const Line& line : at) {
                inner.entry([&] {
                    auto s = f.struct_("Line");
                    s.field("index", [&] { grid_debug_count(f, line.index); });
                    s.field("start", [&] { grid_debug_count(f, line.start); });
                    s.field("end", [&] {
                        if (!line.end) f.write("None");
                        else f.tuple("Some").entry([&] { grid_debug_count(f, *line.end); }).finish();
                    });
                    s.field("stroke", [&] {
                        if (!line.stroke) f.write("None");
                        else f.tuple("Some").entry([&] { debug_abs_stroke(line.stroke->stroke, f); }).finish();
                    });
                    s.field("position", [&] { f.write(line.position == LinePlacement::Before ? "Before" : "After"); });
                    s.finish();
                });
            }
            inner.finish();
        });
    }
    outer.finish();
}

// Writes the wrapper that headers and footers share; the caller passes the writer for the wrapped
// value, so nothing here depends on T.
template <class T, class W>
void grid_debug_repeatable(const Repeatable<T>& r, DebugFormatter& f, W&& inner) {
    auto s = f.struct_("Repeatable");
    s.field("inner", inner);
    s.field("repeated", [&] { grid_debug_bool(f, r.repeated); });
    s.finish();
}

void grid_debug_header(const Repeatable<Header>& header, DebugFormatter& f) {
    grid_debug_repeatable(header, f, [&] {
        auto s = f.struct_("Header");
        s.field("range", [&] {
            // The range is written as one token, such as 0..1, not as a nested struct.
            f.write(std::to_string(header.inner.range.start) + ".." + std::to_string(header.inner.range.end));
        });
        s.field("level", [&] { grid_debug_count(f, header.inner.level); });
        s.field("short_lived", [&] { grid_debug_bool(f, header.inner.short_lived); });
        s.finish();
    });
}

void grid_debug_footer(const Repeatable<Footer>& footer, DebugFormatter& f) {
    grid_debug_repeatable(footer, f, [&] {
        auto s = f.struct_("Footer");
        s.field("start", [&] { grid_debug_count(f, footer.inner.start); });
        s.field("end", [&] { grid_debug_count(f, footer.inner.end); });
        s.field("level", [&] { grid_debug_count(f, footer.inner.level); });
        s.finish();
    });
}

// A representation broken over lines, on one: each line break with its
// indentation dropped, a space kept after a comma, no comma before a
// closing bracket.
std::string grid_one_line(const std::string& text) {
    // The text "f(", "a,", "b,", ")" on four lines comes out as "f(a, b)": the comma after a gains
    // a space, the one before the bracket is dropped.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') {
            out += text[i];
            continue;
        }
        while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
        // By now i stands on the last space of the indentation, so i + 1 is the first character of
        // the next line, if there is one.
        const bool closing = i + 1 < text.size() && (text[i + 1] == ')' || text[i + 1] == ']');
        if (closing && !out.empty() && out.back() == ',') out.pop_back();
        else if (!out.empty() && out.back() == ',') out += ' ';
    }
    return out;
}

std::string grid_repr_of(const Value& v) { return repr_value(v).to_string(); }

// A null stroke prints as "none". A side that is absent altogether never gets here:
// `grid_dump_cell` prints "absent" for it.
std::string grid_stroke_text(const OptSharedStroke<AbsStroke>& stroke) {
    if (!stroke) return "none";
    return grid_repr_of(opt_stroke_into_value(share_stroke(stroke_abs_to_length(clone_stroke_abs(stroke->stroke)))));
}

// A grid with neither slots nor row sizes has no row tracks and prints "[]" for them.
std::string grid_tracks_text(const std::vector<Sizing>& list) {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out += ", ";
        out += grid_repr_of(sizing_into_value(list[i]));
    }
    return out + "]";
}

// Data and footer cells are a bare word; only a header leaves the switch to add its level and
// scope, as in "header(2, column)".
std::string grid_kind_text(const Smart<CellKind>& kind) {
    if (kind.is_auto()) return "auto";
    const CellKind& k = kind.get();
    switch (k.tag) {
    case CellKind::Tag::Data: return "data";
    case CellKind::Tag::Footer: return "footer";
    case CellKind::Tag::Header: break;
    }
    const char* scope = k.scope == HeaderScope::Both ? "both" : k.scope == HeaderScope::Column ? "column" : "row";
    return "header(" + std::to_string(k.level) + ", " + scope + ")";
}

void grid_dump_cell(std::string& out, const Cell& cell) {
    out += " cell " + std::to_string(cell.colspan) + "x" + std::to_string(cell.rowspan);
    out += " fill " + (cell.fill ? grid_repr_of(cell.fill->value()) : std::string("none"));
    out += " stroke [";
    // Pointers in the fixed order left, top, right, bottom, so that one loop serves four separate
    // members. Below, `*sides[i]` tests whether the side is present and `**sides[i]` is its stroke
    // pointer.
    const AbsStrokeSide* sides[] = {&cell.stroke.left, &cell.stroke.top, &cell.stroke.right, &cell.stroke.bottom};
    for (std::size_t i = 0; i < 4; ++i) {
        if (i > 0) out += ", ";
        out += *sides[i] ? grid_stroke_text(**sides[i]) : std::string("absent");
    }
    const SideFlags& o = cell.stroke_overridden;
    // `std::to_string` promotes a bool to an integer, hence 0 and 1 here and not words.
    out += "] overridden [" + std::to_string(o.left) + ", " + std::to_string(o.top) + ", " + std::to_string(o.right) +
           ", " + std::to_string(o.bottom) + "]";
    out += cell.breakable ? " breakable true" : " breakable false";
    if (content_is<TableCell>(cell.body)) {
        const std::optional<Smart<CellKind>>& kind = content_fields<TableCell>(cell.body).kind;
        out += " kind " + (kind ? grid_kind_text(*kind) : std::string("unset"));
    }
    // The body's representation may run over several lines; joining them keeps a cell at exactly
    // two lines of the dump.
    out += "\n  body " + grid_one_line(content_repr(cell.body).to_string());
}

// The number printed is the line's own `index`, not the place of its list.
void grid_dump_lines(std::string& out, std::string_view name, const std::vector<std::vector<Line>>& lines) {
    for (const std::vector<Line>& at : lines) {
        for (const Line& line : at) {
            out += std::string(name) + " " + std::to_string(line.index) + ": start " + std::to_string(line.start);
            out += " end " + (line.end ? std::to_string(*line.end) : std::string("none"));
            out += line.position == LinePlacement::Before ? " before" : " after";
            out += " stroke " + grid_stroke_text(line.stroke) + "\n";
        }
    }
}

} // namespace

// Expands the four track lists to one entry per track and moves everything else in unchanged.
// Headers and footer are not converted, so with a gutter their ranges must already count track
// rows.
CellGridRef cell_grid_new(CellGridParts parts) {
    auto grid = make_counted<CellGrid>();
    // Writing through the cast is sound only while this function holds the sole reference; after
    // the return the record is shared and must stay as it is.
    CellGrid& g = const_cast<CellGrid&>(*grid);
    // A gutter on either axis turns both axes into interleaved tracks.
    g.has_gutter = !parts.column_gutter.empty() || !parts.row_gutter.empty();
    // Raised to 1 so that a grid without column sizes can still be divided into rows.
    const std::size_t c = std::max<std::size_t>(parts.columns.size(), 1);
    GLV_ASSERT(parts.entries.size() % c == 0, "slots fill whole rows");
    // Six slots in three columns fill two rows; with four row sizes r is 4, and the last two rows
    // have no slots. The count has to be read before the entries are moved out below.
    const std::size_t r = std::max(parts.entries.size() / c, parts.rows.size());
    g.cols = grid_tracks(parts.columns, c, g.has_gutter, parts.column_gutter);
    g.rows = grid_tracks(parts.rows, r, g.has_gutter, parts.row_gutter);
    g.entries = std::move(parts.entries);
    // Merged slots are skipped, as the fill and strokes belong to the anchor. A grid without slots
    // gives false.
    g.cells_paint = std::any_of(g.entries.begin(), g.entries.end(), [](const GridSlot& slot) {
        const Cell* cell = std::get_if<Cell>(&slot);
        if (!cell) return false;
        const AbsStrokeSides& s = cell->stroke;
        return cell->fill.has_value() || s.left.has_value() || s.top.has_value() || s.right.has_value() ||
               s.bottom.has_value();
    });
    g.vlines = std::move(parts.vlines);
    g.hlines = std::move(parts.hlines);
    g.headers = std::move(parts.headers);
    g.footer = std::move(parts.footer);
    return CellGridRef(std::move(grid));
}

// The pointer leads into the grid's own entries, so the caller must keep the grid alive while
// using it.
const Cell* cell_grid_cell(const CellGrid& grid, std::size_t x, std::size_t y) {
    grid_check_position(grid, x, y);
    const std::optional<std::size_t> i = grid_slot_index(grid, x, y);
    if (!i) return nullptr;
    return std::get_if<Cell>(&grid.entries[*i]);
}

// Unlike `cell_grid_cell`, a merged slot answers here, with its anchor in track coordinates.
std::optional<GridPos> cell_grid_parent_position(const CellGrid& grid, std::size_t x, std::size_t y) {
    grid_check_position(grid, x, y);
    const std::optional<std::size_t> i = grid_slot_index(grid, x, y);
    if (!i) return std::nullopt;
    return grid_anchor_of(grid, *i, GridPos{x, y});
}

// A cell spans a gutter exactly when the next content slot belongs to it as well, so an odd
// coordinate is rounded up and the anchor found there is compared with the position asked for.
std::optional<GridPos> cell_grid_parent_of(const CellGrid& grid, std::size_t x, std::size_t y) {
    if (!grid.has_gutter) return cell_grid_parent_position(grid, x, y);
    const std::size_t ex = x + x % 2;
    const std::size_t ey = y + y % 2;
    // The last track is never a gutter, so rounding up a valid coordinate stays in range, while
    // one outside still faults.
    grid_check_position(grid, ex, ey);
    const std::optional<std::size_t> i = grid_slot_index(grid, ex, ey);
    if (!i) return std::nullopt;
    const GridPos anchor = grid_anchor_of(grid, *i, GridPos{ex, ey});
    // At track x = 1 the lookup is made at x = 2. If that slot is merged into a cell at x = 0,
    // then 0 <= 1 and the cell spans the gutter; if it holds its own cell, the anchor is 2 and the
    // gutter lies between two cells.
    if (anchor.x <= x && anchor.y <= y) return anchor;
    return std::nullopt;
}

// Must not be called before the grid is complete, since a kept hash is not computed again. Threads
// that find the slot empty at the same time may each compute, and reach the same value because the
// record no longer changes.
Hash128 cell_grid_hash(const CellGrid& grid) {
    if (std::optional<Hash128> kept = grid.hash_slot.get()) return *kept;
    const Hash128 h = grid_compute_hash(grid);
    grid.hash_slot.set(h);
    return h;
}

void cell_grid_debug(const CellGrid& grid, DebugFormatter& f) {
    auto s = f.struct_("CellGrid");
    s.field("entries", [&] {
        auto l = f.list();
        for (const GridSlot& slot : grid.entries) l.entry([&] { grid_debug_slot(slot, f); });
        l.finish();
    });
    for (const auto& [name, list] : {std::pair{"cols", &grid.cols}, std::pair{"rows", &grid.rows}}) {
        s.field(name, [&] {
            auto l = f.list();
            for (const Sizing& sizing : *list) l.entry([&] { debug_sizing(sizing, f); });
            l.finish();
        });
    }
    s.field("vlines", [&] { grid_debug_lines(grid.vlines, f); });
    s.field("hlines", [&] { grid_debug_lines(grid.hlines, f); });
    s.field("headers", [&] {
        auto l = f.list();
        for (const Repeatable<Header>& header : grid.headers) l.entry([&] { grid_debug_header(header, f); });
        l.finish();
    });
    s.field("footer", [&] {
        if (!grid.footer) f.write("None");
        else f.tuple("Some").entry([&] { grid_debug_footer(*grid.footer, f); }).finish();
    });
    s.field("has_gutter", [&] { grid_debug_bool(f, grid.has_gutter); });
    s.finish();
}

std::string cell_grid_dump(const CellGrid& grid) {
    const std::size_t c = grid.has_gutter ? grid.cols.size() / 2 + 1 : grid.cols.size();
    // Rows are counted from the slots, not the tracks: six slots in three columns with four row
    // sizes print "grid 3x2" beside four row tracks.
    std::string out = "grid " + std::to_string(c) + "x" + std::to_string(c ? grid.entries.size() / c : 0);
    out += " cols " + grid_tracks_text(grid.cols) + " rows " + grid_tracks_text(grid.rows);
    out += grid.has_gutter ? " gutter true\n" : " gutter false\n";
    for (std::size_t i = 0; i < grid.entries.size(); ++i) {
        // Slots are named in content coordinates even with a gutter, and so are the parents below,
        // unlike the positions the lookups return.
        out += "(" + std::to_string(i % c) + "," + std::to_string(i / c) + ")";
        if (const Merged* merged = std::get_if<Merged>(&grid.entries[i])) {
            out += " merged (" + std::to_string(merged->parent % c) + "," + std::to_string(merged->parent / c) + ")";
        } else {
            grid_dump_cell(out, std::get<Cell>(grid.entries[i]));
        }
        out += "\n";
    }
    grid_dump_lines(out, "vline", grid.vlines);
    grid_dump_lines(out, "hline", grid.hlines);
    for (const Repeatable<Header>& header : grid.headers) {
        // The range is printed as stored, so with a gutter it counts track rows while the cells
        // above count content rows.
        out += "header " + std::to_string(header.inner.range.start) + ".." + std::to_string(header.inner.range.end) +
               " level " + std::to_string(header.inner.level) +
               (header.inner.short_lived ? " short-lived true" : " short-lived false") +
               (header.repeated ? " repeated true\n" : " repeated false\n");
    }
    if (grid.footer) {
        out += "footer " + std::to_string(grid.footer->inner.start) + ".." + std::to_string(grid.footer->inner.end) +
               " level " + std::to_string(grid.footer->inner.level) +
               (grid.footer->repeated ? " repeated true\n" : " repeated false\n");
    }
    return out;
}

void field_hash(Sip13Hasher128& h, const CellGridRef& v) {
    h.write_u8(v ? 1 : 0);
    if (v) h.write_hash128(cell_grid_hash(*v));
}

bool field_eq(const CellGridRef& a, const CellGridRef& b) {
    // Identity settles shared records without hashing and also covers two absent grids, so the
    // next test only meets a pair with one absent.
    if (a.get() == b.get()) return true;
    if (!a || !b) return false;
    return cell_grid_hash(*a) == cell_grid_hash(*b);
}

void field_debug(DebugFormatter& f, const CellGridRef& v) {
    if (!v) {
        f.write("None");
        return;
    }
    f.tuple("Some").entry([&] { cell_grid_debug(*v, f); }).finish();
}

} // namespace glyve
