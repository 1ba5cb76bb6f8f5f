#pragma once
// `ColumnsElem` ("columns"): its body laid out into `count` equally sized
// columns (found by type among the positional arguments, at least 1) with
// a `gutter` between them; `ColbreakElem` ("colbreak"): a forced column
// break, skipped on an empty column when `weak`.

#include <cstdint>
#include <optional>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/length.hpp"

namespace glyve {

// A number of columns, at least 1.
struct ColumnCount {
    uint64_t value = 2;
    friend bool operator==(ColumnCount, ColumnCount) = default;
};

#define GLYVE_COLUMNS_FIELDS(F)                                                                    \
    F(ColumnsElem, count, std::optional<ColumnCount>, kFieldPositional | kFieldSettable, "The number of columns.") \
    F(ColumnsElem, gutter, std::optional<Rel>, kFieldSettable, "The size of the gutter space between each column.") \
    F(ColumnsElem, body, Content, kFieldPositional | kFieldRequired, "The content that should be layouted into the columns.")
struct ColumnsElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_COLUMNS_FIELDS)
    static const Element kElement;
};

#define GLYVE_COLBREAK_FIELDS(F)                                                                   \
    F(ColbreakElem, weak, std::optional<bool>, kFieldSettable,                                     \
      "If true, the column break is skipped if the current column is already empty.")
struct ColbreakElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_COLBREAK_FIELDS)
    static const Element kElement;
};

} // namespace glyve
