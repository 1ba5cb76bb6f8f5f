// The rules of the layout elements, tables and grids. Eleven of them hand
// their element unchanged to its layouter through a callback block and
// read none of its fields: the callback reads them each time the block is
// laid out. Every other field of that block stays unset, so set rules on
// block style it like any block; a single-region callback also makes the
// block unbreakable, and that own value wins over any set rule. The span is
// detached: realization gives the result the shown element's span, and the
// captured element keeps its own.
//
// The cells of tables and grids show their body padded by their inset and
// aligned by their alignment (`show_cell_content`); the grid layouter takes
// their other fields from the resolved cell grid.

#include "glyve-layout/src/containers/columns_layout.hpp"
#include "glyve-layout/src/containers/pad_layout.hpp"
#include "glyve-layout/src/containers/repeat_layout.hpp"
#include "glyve-layout/src/containers/stack_layout.hpp"
#include "glyve-layout/src/grid/mod.hpp"
#include "glyve-layout/src/rules/blocks.hpp"
#include "glyve-layout/src/rules/cell_content.hpp"
#include "glyve-layout/src/rules/layout_elem.hpp"
#include "glyve-layout/src/rules/rules.hpp"
#include "glyve-layout/src/transform/transform.hpp"
#include "glyve-library/src/layout/grid/grid.hpp"
#include "glyve-library/src/model/table.hpp"

namespace glyve {

namespace {

template <class Fn>
SourceResult<Content> wrapped_in_callback_block(const Content& elem, Fn layouter) {
    return callback_block(elem, layouter, Span::detached());
}

// Own value, else the innermost set rule on the cell, else auto.
template <class Cell>
Content cell_content_of(const Content& elem, const StyleChain& styles) {
    const typename Cell::Fields& f = content_fields<Cell>(elem);
    const CellInset inset = f.inset ? *f.inset : style_get<CellInset>(styles, Cell::kElement, kCellInsetField, CellInset::auto_());
    const Smart<Alignment> align =
        f.align ? *f.align : style_get<Smart<Alignment>>(styles, Cell::kElement, kCellAlignField, Smart<Alignment>::auto_());
    return show_cell_content(f.body, inset, align);
}

} // namespace

SourceResult<Content> table_rule_paged(const Content& elem, Engine&, StyleChain) {
    return wrapped_in_callback_block(elem, &layout_table_elem);
}

SourceResult<Content> grid_rule_paged(const Content& elem, Engine&, StyleChain) {
    return wrapped_in_callback_block(elem, &layout_grid_elem);
}

SourceResult<Content> pad_rule_paged(const Content& elem, Engine&, StyleChain) {
    return wrapped_in_callback_block(elem, &layout_pad);
}

SourceResult<Content> columns_rule_paged(const Content& elem, Engine&, StyleChain) {
    return wrapped_in_callback_block(elem, &layout_columns);
}

SourceResult<Content> stack_rule_paged(const Content& elem, Engine&, StyleChain) {
    return wrapped_in_callback_block(elem, &layout_stack);
}

SourceResult<Content> layout_rule_paged(const Content& elem, Engine&, StyleChain) {
    return wrapped_in_callback_block(elem, &layout_layout_elem);
}

SourceResult<Content> move_rule_paged(const Content& elem, Engine&, StyleChain) {
    return wrapped_in_callback_block(elem, &layout_move);
}

SourceResult<Content> scale_rule_paged(const Content& elem, Engine&, StyleChain) {
    return wrapped_in_callback_block(elem, &layout_scale);
}

SourceResult<Content> rotate_rule_paged(const Content& elem, Engine&, StyleChain) {
    return wrapped_in_callback_block(elem, &layout_rotate);
}

SourceResult<Content> skew_rule_paged(const Content& elem, Engine&, StyleChain) {
    return wrapped_in_callback_block(elem, &layout_skew);
}

SourceResult<Content> repeat_rule_paged(const Content& elem, Engine&, StyleChain) {
    return wrapped_in_callback_block(elem, &layout_repeat);
}

SourceResult<Content> table_cell_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    return cell_content_of<TableCell>(elem, styles);
}

SourceResult<Content> grid_cell_rule_paged(const Content& elem, Engine&, StyleChain styles) {
    return cell_content_of<GridCell>(elem, styles);
}

} // namespace glyve
