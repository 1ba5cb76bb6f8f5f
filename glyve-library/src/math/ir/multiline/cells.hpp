#pragma once
// The cells of a tabular construct (matrix, vector, cases) resolved into a
// `Table` item: each cell one size smaller and cramped, line breaks dropped
// with a warning, cut at its alignment points, and every column's cells
// padded to the same number of segments.

#include <optional>
#include <string_view>
#include <vector>

#include "glyve-library/src/math/ir/resolve/resolver.hpp"

namespace glyve {

struct TableCellsInput {
    // Every row holds at least as many cells as the first.
    std::vector<std::vector<const Content*>> rows;
    Span span;
    uint8_t align = 1; // start 0, center 1, end 2
    uint8_t alternation = 0;
    std::optional<MathAugment> augment;
    RelAbs column_gap;
    RelAbs row_gap;
    // What the line-break warning calls the cells.
    std::string_view noun;
};

// The `Table` item (not pushed), or the first cell's error.
SourceResult<MathItem> resolve_table_cells(MathResolver& r, const StyleChain& styles, TableCellsInput input);

} // namespace glyve
