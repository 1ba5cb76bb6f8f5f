#include "glyve-pdf/src/tags/table.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "glyve-library/src/layout/grid/stroke_sides.hpp"
#include "glyve-library/src/model/table.hpp"
#include "glyve-pdf/src/tags/attrs.hpp"
#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/parallel.hpp"

namespace glyve::tags {

namespace {

struct ActiveHeader {
    uint32_t level = 1;
    uint32_t x = 0;
    Str id;
};

// The headers active over one column or row, kept in level order: a new one
// of level L ends those of level L or higher.
void activate(std::vector<ActiveHeader>& list, const ActiveHeader& header) {
    std::erase_if(list, [&](const ActiveHeader& h) { return h.level >= header.level; });
    list.push_back(header);
}

void add_once(std::vector<Str>& out, const Str& id) {
    if (std::find_if(out.begin(), out.end(), [&](const Str& s) { return s.view() == id.view(); }) == out.end())
        out.push_back(id);
}

bool covers_columns(HeaderScope scope) { return scope != HeaderScope::Row; }
bool covers_rows(HeaderScope scope) { return scope != HeaderScope::Column; }

// Fills every cell's header identifiers.
void derive_headers(TableContext& table) {
    std::vector<std::vector<ActiveHeader>> columns(table.cols);
    // Row headers by row: those that later cells of the row name.
    std::vector<std::vector<ActiveHeader>> rows(table.rows);
    for (uint32_t y = 0; y < table.rows; ++y) {
        // The column headers in force when the row is reached.
        const std::vector<std::vector<ActiveHeader>> above = columns;
        for (uint32_t x = 0; x < table.cols; ++x) {
            auto* cell = std::get_if<TableCellEntry>(&table.entries[std::size_t{y} * table.cols + x]);
            if (!cell || cell->place.x != x || cell->place.y != y) continue;
            const PlacedCell& p = cell->place;
            const Str own = cell->kind.tag == CellKind::Tag::Header
                                ? Str(header_cell_id(table.number.index, p.x, p.y))
                                : Str();
            cell->headers.clear();
            std::vector<ActiveHeader> named;
            for (uint32_t c = p.x; c < p.x + p.colspan && c < table.cols; ++c)
                for (const ActiveHeader& h : above[c]) named.push_back(h);
            std::stable_sort(named.begin(), named.end(), [](const ActiveHeader& a, const ActiveHeader& b) {
                return a.level != b.level ? a.level < b.level : a.x < b.x;
            });
            for (const ActiveHeader& h : named)
                if (h.id.view() != own.view()) add_once(cell->headers, h.id);
            for (const ActiveHeader& h : rows[y])
                if (h.id.view() != own.view()) add_once(cell->headers, h.id);
            if (cell->kind.tag != CellKind::Tag::Header) continue;
            const ActiveHeader header{cell->kind.level, p.x, own};
            if (covers_columns(cell->kind.scope)) {
                for (uint32_t c = p.x; c < p.x + p.colspan && c < table.cols; ++c) activate(columns[c], header);
            }
            if (covers_rows(cell->kind.scope)) {
                for (uint32_t r = p.y; r < p.y + p.rowspan && r < table.rows; ++r) activate(rows[r], header);
            }
        }
    }
}

// A side's line completed as it is drawn: 1 pt, black, no dash by default.
struct Line {
    double thickness = 1;
    std::optional<pdfw::Rgb8> color;
    bool dashed = false;
    friend bool operator==(const Line&, const Line&) = default;
};

using CellLines = std::array<std::optional<Line>, 4>;

// Cells share their strokes: the last stroke seen keeps its line, so a
// table's colour is converted once, not once per side.
struct LineMemo {
    const AbsStroke* stroke = nullptr;
    Line line;
};

CellLines cell_lines(const TableCellEntry& cell, LineMemo& memo) {
    CellLines out;
    const AbsStrokeSides& s = cell.strokes;
    const std::array<const std::optional<OptSharedStroke<AbsStroke>>*, 4> sides = {&s.left, &s.top, &s.right,
                                                                                   &s.bottom};
    for (int i = 0; i < 4; ++i) {
        if (!*sides[i] || !**sides[i]) continue;
        const AbsStroke& stroke = (**sides[i])->stroke;
        if (memo.stroke != &stroke) {
            Line line;
            if (stroke.thickness) line.thickness = stroke.thickness->to_pt();
            line.color = stroke.paint ? paint_rgb(*stroke.paint) : pdfw::Rgb8{0, 0, 0};
            line.dashed = stroke.dash && *stroke.dash;
            memo = {&stroke, line};
        }
        out[i] = memo.line;
    }
    return out;
}

// Every cell's lines, by entry (none for an entry that is not a cell).
std::vector<CellLines> table_lines(const TableContext& table) {
    std::vector<CellLines> out(table.entries.size());
    LineMemo memo;
    for (std::size_t i = 0; i < table.entries.size(); ++i) {
        if (const auto* cell = std::get_if<TableCellEntry>(&table.entries[i])) out[i] = cell_lines(*cell, memo);
    }
    return out;
}

// The most frequent line of all cells' sides; its thickness counts only when
// every side with a line uses it.
TableBorders table_borders(const std::vector<CellLines>& lines) {
    std::vector<std::pair<Line, std::size_t>> counts;
    std::size_t total = 0;
    for (const CellLines& cell : lines) {
        for (const auto& line : cell) {
            if (!line) continue;
            ++total;
            auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == *line; });
            if (it == counts.end()) counts.emplace_back(*line, 1);
            else ++it->second;
        }
    }
    TableBorders out;
    if (counts.empty()) return out;
    const auto best = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (best->second == total) out.thickness = static_cast<float>(best->first.thickness);
    out.color = best->first.color;
    return out;
}

void cell_borders(const CellLines& lines, const TableBorders& defaults, pdfw::StructAttrs& attrs) {
    if (std::none_of(lines.begin(), lines.end(), [](const auto& l) { return l.has_value(); })) return;
    std::array<pdfw::BorderStyle, 4> styles{};
    std::array<float, 4> thickness{};
    bool thickness_default = defaults.thickness.has_value();
    std::optional<pdfw::Rgb8> first_color;
    bool color_default = true;
    for (int i = 0; i < 4; ++i) {
        const auto& l = lines[i];
        styles[i] = !l ? pdfw::BorderStyle::None : l->dashed ? pdfw::BorderStyle::Dashed : pdfw::BorderStyle::Solid;
        if (!l) continue;
        thickness[i] = static_cast<float>(l->thickness);
        if (!defaults.thickness || thickness[i] != *defaults.thickness) thickness_default = false;
        if (l->color) {
            if (!first_color) first_color = l->color;
            if (l->color != defaults.color) color_default = false;
        }
    }
    attrs.border_style = styles;
    if (!thickness_default) attrs.border_thickness = thickness;
    if (first_color && !color_default) {
        std::array<pdfw::Rgb8, 4> colors;
        for (int i = 0; i < 4; ++i) colors[i] = lines[i] && lines[i]->color ? *lines[i]->color : *first_color;
        attrs.border_color = colors;
    }
}

std::optional<pdfw::Rgb8> cell_background(const TableContext& table, const PlacedCell& p) {
    if (!content_is<TableElem>(table.table)) return std::nullopt;
    const auto& grid = content_fields<TableElem>(table.table).grid;
    if (!grid) return std::nullopt;
    const std::size_t step = grid->has_gutter ? 2 : 1;
    const Cell* cell = cell_grid_cell(*grid, std::size_t{p.x} * step, std::size_t{p.y} * step);
    if (!cell || !cell->fill) return std::nullopt;
    return paint_rgb(*cell->fill);
}

// The cell's tag: TH or TD with its identifier, scope, headers and spans.
TagRecord cell_record(TableCellEntry& cell, const TableContext& table, const CellLines& lines,
                      const TableBorders& defaults) {
    TagRecord rec;
    const bool header = cell.kind.tag == CellKind::Tag::Header;
    rec.type = header ? StructType::TH : StructType::TD;
    if (header) {
        rec.id = Str(header_cell_id(table.number.index, cell.place.x, cell.place.y));
        rec.attrs.scope = static_cast<pdfw::TableScope>(2 - static_cast<int>(cell.kind.scope));
    }
    for (Str& id : cell.headers) rec.attrs.headers.push_back(id.to_string());
    cell.headers.clear();
    if (cell.place.rowspan != 1) rec.attrs.row_span = cell.place.rowspan;
    if (cell.place.colspan != 1) rec.attrs.col_span = cell.place.colspan;
    cell_borders(lines, defaults, rec.attrs);
    rec.attrs.background_color = cell_background(table, cell.place);
    return rec;
}

enum class Section : uint8_t { None, Head, Body, Foot };

} // namespace

std::string header_cell_id(uint32_t table, uint32_t x, uint32_t y) {
    return "U" + std::to_string(table + 1) + "x" + std::to_string(x) + "y" + std::to_string(y);
}

pdfw::StructAttrs table_attrs(const TableContext& table) {
    // Resolution run on its own (`resolve_tags` without the table tagging
    // before it) finds no borders kept, and works them out here.
    const TableBorders defaults = table.borders ? *table.borders : table_borders(table_lines(table));
    pdfw::StructAttrs attrs;
    if (defaults.thickness) attrs.border_thickness = std::array<float, 4>{*defaults.thickness, *defaults.thickness,
                                                                           *defaults.thickness, *defaults.thickness};
    if (defaults.color) attrs.border_color = std::array<pdfw::Rgb8, 4>{*defaults.color, *defaults.color,
                                                                        *defaults.color, *defaults.color};
    return attrs;
}

void build_table_tags(TagBuilder& builder) {
    Groups& groups = builder.groups;
    // What a table's cells are tagged with depends on the table alone: the
    // headers, the lines and every cell's record are worked out on the pool,
    // a table a task, and the groups are then made in table order.
    auto& tables = builder.tables;
    // Each anchor entry's record, by entry.
    std::vector<std::vector<std::optional<TagRecord>>> records = run_in_order(tables.size(), [&](std::size_t t) {
        TableContext& table = tables[TableCtxId{static_cast<uint32_t>(t)}];
        derive_headers(table);
        const std::vector<CellLines> lines = table_lines(table);
        const TableBorders& defaults = table.borders.emplace(table_borders(lines));
        std::vector<std::optional<TagRecord>> out(table.entries.size());
        for (std::size_t i = 0; i < table.entries.size(); ++i) {
            auto* cell = std::get_if<TableCellEntry>(&table.entries[i]);
            if (cell && std::size_t{cell->place.y} * table.cols + cell->place.x == i)
                out[i] = cell_record(*cell, table, lines[i], defaults);
        }
        return out;
    });
    for (std::size_t t = 0; t < tables.size(); ++t) {
        TableContext& table = tables[TableCtxId{static_cast<uint32_t>(t)}];
        Section section = Section::None;
        GroupId section_group;
        for (uint32_t y = 0; y < table.rows; ++y) {
            const CellKind::Tag kind = table.row_kinds[y].tag;
            const Section wanted = kind == CellKind::Tag::Header   ? Section::Head
                                   : kind == CellKind::Tag::Footer ? Section::Foot
                                                                   : Section::Body;
            // Only the first section can be a header: a header row further
            // down starts another body, as does any row after a footer.
            const bool opens = section != wanted;
            if (opens) {
                const Section next = section == Section::None || section == Section::Head ? wanted
                                     : section == Section::Body                           ? wanted == Section::Foot ? Section::Foot : Section::Body
                                                                                          : Section::Body;
                static constexpr StructType types[] = {StructType::TBody, StructType::THead, StructType::TBody,
                                                       StructType::TFoot};
                section_group = new_tag_group(groups, types[static_cast<int>(next)], table.group);
                section = next;
            }
            const GroupId row = new_tag_group(groups, StructType::TR, section_group);
            for (uint32_t x = 0; x < table.cols; ++x) {
                auto* cell = std::get_if<TableCellEntry>(&table.entries[std::size_t{y} * table.cols + x]);
                if (!cell || cell->place.x != x || cell->place.y != y) continue;
                groups.tags[cell->tag] = std::move(*records[t][std::size_t{y} * table.cols + x]);
                groups[cell->place.group].parent = row;
                push_group_child(groups, row, cell->place.group);
            }
        }
    }
}

} // namespace glyve::tags
