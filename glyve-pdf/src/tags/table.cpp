#include "glyve-pdf/src/tags/table.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "glyve-utils/src/fault.hpp"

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

// The cell's tag: TH or TD with its identifier, scope, headers and spans.
TagRecord cell_record(TableCellEntry& cell, const TableContext& table) {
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
    return rec;
}

enum class Section : uint8_t { None, Head, Body, Foot };

} // namespace

std::string header_cell_id(uint32_t table, uint32_t x, uint32_t y) {
    return "U" + std::to_string(table + 1) + "x" + std::to_string(x) + "y" + std::to_string(y);
}

pdfw::StructAttrs table_attrs(const TableContext&) { return {}; }

void build_table_tags(TagBuilder& builder) {
    Groups& groups = builder.groups;
    for (std::size_t t = 0; t < builder.tables.size(); ++t) {
        TableContext& table = builder.tables[TableCtxId{static_cast<uint32_t>(t)}];
        derive_headers(table);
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
                groups.tags[cell->tag] = cell_record(*cell, table);
                groups[cell->place.group].parent = row;
                push_group_child(groups, row, cell->place.group);
            }
        }
    }
}

} // namespace glyve::tags
