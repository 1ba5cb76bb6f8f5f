/*
 * Turns the cells of a tabular construct into one table item, row by row. Each cell is resolved
 * onto the shared working list, taken off again from a remembered mark, spaced as an inline run
 * and cut into segments at its alignment points. The first cell that fails ends the whole job with
 * its error. Padding waits until every row is resolved, because a column's segment count is known
 * only then.
 */
#include "glyve-library/src/math/ir/multiline/cells.hpp"

#include <algorithm>
#include <utility>

#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/math/ir/multiline/process.hpp"
#include "glyve-library/src/math/ir/resolve/styles.hpp"

namespace glyve {

namespace {

void warn_linebreaks(MathResolver& r, Span span, std::string_view noun) {
    Str message("linebreaks are ignored in ");
    message.append(noun);
    SourceDiagnostic warning = SourceDiagnostic::warning(span, std::move(message));
    diag_add_hint(warning, Str("use commas instead to separate each line"));
    memo::tracked_sink_warn(r.engine.sink, std::move(warning));
}

SourceResult<MathItemList> resolve_cell(MathResolver& r, const Content& cell, const StyleChain& cell_styles,
                                        std::string_view noun) {
    // Pieces below this mark belong to whoever is resolving the surrounding content, so only what
    // the cell adds after it is taken.
    const std::size_t mark = r.working.size();
    SourceResult<std::monostate> done = resolve_content(r, cell, cell_styles);
    std::vector<MathPiece> pieces = math_take_pieces(r, mark);
    if (!done) return err(std::move(done).error());
    ProcessedItems processed = process_items(std::move(pieces), Breaks::Forbidden);
    // The flag covers the whole cell, so three breaks in one cell still give a single warning.
    if (processed.saw_break) warn_linebreaks(r, cell.span(), noun);
    return split_segments(std::move(processed.items), cell_styles);
}

} // namespace

SourceResult<MathItem> resolve_table_cells(MathResolver& r, const StyleChain& styles, TableCellsInput input) {
    const StyleChain cell_styles = math_chain_with(r, styles, {math_size_smaller_style(styles), math_cramped_style()});
    TablePayload table;
    table.rows.reserve(input.rows.size());
    for (const std::vector<const Content*>& row : input.rows) {
        std::vector<MathItemList>& cells = table.rows.emplace_back();
        cells.reserve(row.size());
        for (const Content* cell : row) cells.push_back(TRY(resolve_cell(r, *cell, cell_styles, input.noun)));
    }
    // Every cell of a column holds as many segments as the widest one, so
    // layout can line the segments up across rows.
    const std::size_t columns = table.rows.empty() ? 0 : table.rows.front().size();
    // The first row sets the column count. If a column's cells have 1 and 3 segments, the first
    // gets two empty groups at its end.
    for (std::size_t col = 0; col < columns; ++col) {
        std::size_t most = 0;
        for (const std::vector<MathItemList>& row : table.rows) most = std::max(most, row[col].size());
        for (std::vector<MathItemList>& row : table.rows) {
            while (row[col].size() < most) row[col].push_back(math_empty_group(cell_styles));
        }
    }
    table.augment = std::move(input.augment);
    table.column_gap = input.column_gap;
    table.row_gap = input.row_gap;
    table.align = input.align;
    table.alternation = input.alternation;
    // The table itself keeps the outer styles; only the cells and their padding use the smaller,
    // cramped chain.
    return math_component(math_header_new(styles, kMathClassNone, input.span), std::move(table), styles);
}

} // namespace glyve
