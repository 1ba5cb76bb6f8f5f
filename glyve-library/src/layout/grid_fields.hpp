#pragma once
// The children of tables, grids and their headers and footers (the grid's
// field 9): the children's value type and its element-field traits. The
// grid's `stroke` (field 8) is a per-cell setting, whose services are the
// grid folder's (grid/cell_setting.hpp).
//
// `stroke` is a per-cell setting of per-side strokes: one value for every
// cell, a function of column and row, or an array by column. Its reads fold
// every `grid` field-8 property of the chain, innermost first, over the
// once-built default (no side set); an instance's own setting goes on top,
// side by side when both are single values, replacing the chain's otherwise
// (a function or an array cannot be merged with anything).
//
// `children` is always held: the headers, footers, lines and cells in
// argument order, each with its content; as a value an array of the
// contents. Two lists are equal when they hold the same kinds of children
// with equal content, in order.
//
// The element's field table (ten slots) is the grid element's own
// (grid/grid.hpp), whose generic operations read through these traits.

#include <cstdint>
#include <optional>
#include <variant>

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/layout/fold.hpp"
#include "glyve-library/src/layout/grid/cell_setting.hpp"
#include "glyve-library/src/layout/sides.hpp"
#include "glyve-utils/src/cow_vec.hpp"

namespace glyve {

inline constexpr uint8_t kGridChildrenField = 9;

struct GridChild {
    enum class Kind : uint8_t { Header = 0, Footer = 1, Item = 2 };
    // For items only.
    enum class ItemKind : uint8_t { HLine = 0, VLine = 1, Cell = 2 };

    Kind kind = Kind::Item;
    ItemKind item = ItemKind::Cell;
    Content content;
};
// Shared on copy: a cloned table or grid holds the same list.
using GridChildren = CowVec<GridChild>;

GridChildren clone_grid_children(const GridChildren& children);
// One content value per child, in order; the kinds are dropped.
Value grid_children_into_value(GridChildren children);
bool grid_children_eq(const GridChildren& a, const GridChildren& b);

// Element-field traits of the children: each child hashed by its kind and
// content; read back as the array of contents; described as content.
void field_hash(Sip13Hasher128& h, const GridChildren& v);
inline bool field_eq(const GridChildren& a, const GridChildren& b) { return grid_children_eq(a, b); }
inline Value field_into_value(const GridChildren& v) { return grid_children_into_value(v); }
template <>
struct FieldInput<GridChildren> {
    static CastInfo input() { return CastInfo::of_kind(ValueKind::Content); }
};

} // namespace glyve
