#pragma once
// What the table's and the grid's cells and lines share: the cell's kind for
// tagged output, the field lists each twin expands with its own element type,
// the field ids, the element-field traits of the stored types and the folded
// stroke reads.
//
// A cell's and a line's `stroke` is the one field read with folding: every
// property of the element in the chain, innermost first, each folded under
// the value so far, then onto the default (four unspecified sides for a
// cell, one all-auto stroke for a line). For a line an outer none is passed
// over (`fold_opt_stroke` leaves the inner stroke as it is), an own none
// gives none. The other fields read plainly: own value, innermost property,
// default.
//
// `kind` and `is_repeated` are internal: no name, not in the field
// dictionary, never set by markup, yet hashed, compared and printed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/field_traits.hpp"
#include "glyve-library/src/layout/grid/stroke_sides.hpp"
#include "glyve-library/src/layout/sides.hpp"
#include "glyve-library/src/text/font/features.hpp"

namespace glyve {

enum class HeaderScope : uint8_t { Both, Column, Row };

// A table cell's part of the table, as tagged output marks it.
struct CellKind {
    enum class Tag : uint8_t { Header, Footer, Data };
    Tag tag = Tag::Data;
    // Header only: the level (at least 1) and the scope.
    uint32_t level = 1;
    HeaderScope scope = HeaderScope::Both;

    static CellKind header(uint32_t level, HeaderScope scope) { return CellKind{Tag::Header, level, scope}; }
    static CellKind footer() { return CellKind{Tag::Footer, 1, HeaderScope::Both}; }
    static CellKind data() { return CellKind{Tag::Data, 1, HeaderScope::Both}; }
    friend bool operator==(const CellKind& a, const CellKind& b) {
        if (a.tag != b.tag) return false;
        return a.tag != Tag::Header || (a.level == b.level && a.scope == b.scope);
    }
};

// The fill's field traits are field_traits.hpp's.
using CellFill = Smart<std::optional<Paint>>;
using CellInset = Smart<Sides<Rel>>;

// Field numbers of cells and lines, which style properties carry.
inline constexpr uint8_t kCellInsetField = 5;
inline constexpr uint8_t kCellAlignField = 6;
inline constexpr uint8_t kCellFillField = 7;
inline constexpr uint8_t kCellStrokeField = 8;
inline constexpr uint8_t kGridLineStrokeField = 3;

// The fields both cells have, in index order (0-9).
#define GLYVE_CELL_FIELDS(E, F)                                                                    \
    F(E, body, Content, kFieldPositional | kFieldRequired, "The cell's body.")                     \
    F(E, x, std::optional<Smart<std::size_t>>, kFieldSettable,                                     \
      "The cell's column (zero-indexed); auto lets the cells be placed in order.")                 \
    F(E, y, std::optional<Smart<std::size_t>>, kFieldSettable,                                     \
      "The cell's row (zero-indexed); auto lets the cells be placed in order.")                    \
    F(E, colspan, std::optional<PositiveUsize>, kFieldSettable, "The number of columns the cell spans.") \
    F(E, rowspan, std::optional<PositiveUsize>, kFieldSettable, "The number of rows the cell spans.") \
    F(E, inset, std::optional<CellInset>, kFieldSettable, "The cell's inset, overriding the container's.") \
    F(E, align, std::optional<Smart<Alignment>>, kFieldSettable,                                   \
      "The cell's alignment, overriding the container's.")                                         \
    F(E, fill, std::optional<CellFill>, kFieldSettable, "The cell's fill, overriding the container's.") \
    F(E, stroke, std::optional<StrokeSides>, kFieldSettable,                                       \
      "The cell's stroke, per side, folded over the container's.")                                 \
    F(E, breakable, std::optional<Smart<bool>>, kFieldSettable,                                    \
      "Whether the rows the cell spans may be placed in different regions.")

// A line's fields: its coordinate (`y` of a horizontal line, `x` of a
// vertical one), the range of tracks it covers, its stroke and the side of
// its track it is drawn on.
#define GLYVE_GRID_LINE_FIELDS(E, F, coord, Pos, track, across)                                   \
    F(E, coord, std::optional<Smart<std::size_t>>, kFieldSettable,                                 \
      "The " track " the line lies before (zero-indexed); auto lets the resolver choose.")        \
    F(E, start, std::optional<Usize>, kFieldSettable, "The " across " at which the line starts.") \
    F(E, end, std::optional<std::optional<PositiveUsize>>, kFieldSettable,                         \
      "The " across " before which the line ends; none for the last one.")                         \
    F(E, stroke, std::optional<OptSharedStroke<Stroke>>, kFieldSettable, "The line's stroke.")     \
    F(E, position, std::optional<Pos>, kFieldSettable, "Which side of its " track " the line is drawn on.")
#define GLYVE_HLINE_FIELDS(E, F) GLYVE_GRID_LINE_FIELDS(E, F, y, OuterVAlignment, "row", "column")
#define GLYVE_VLINE_FIELDS(E, F) GLYVE_GRID_LINE_FIELDS(E, F, x, OuterHAlignment, "column", "row")

// "body" 0 … "breakable" 9; "kind" and "is_repeated" are no fields.
std::optional<uint8_t> cell_field_id(std::string_view name);
// "y" (or "x") 0, "start" 1, "end" 2, "stroke" 3, "position" 4.
std::optional<uint8_t> hline_field_id(std::string_view name);
std::optional<uint8_t> vline_field_id(std::string_view name);

// The defaults, built once and copied by count.
const StrokeSides& cell_stroke_default();

// The cell element's field-8 properties folded innermost first, then onto
// `fallback`; the line's field-3 properties likewise.
StrokeSides style_get_folded_cell_stroke(const StyleChain& chain, const Element& cell, const StrokeSides& fallback);
OptSharedStroke<Stroke> style_get_folded_line_stroke(const StyleChain& chain, const Element& line,
                                                     const OptSharedStroke<Stroke>& fallback);

// Cast of the cell's own `inset` (its `fill` is read as the page's).
// Auto, or a relative length or dictionary cast into four sides.
HintedResult<CellInset> cast_smart_sides_rel(Value value);

// Element-field and style-property traits of the stored types.
void field_hash(Sip13Hasher128& h, const Smart<std::size_t>& v);
bool field_eq(const Smart<std::size_t>& a, const Smart<std::size_t>& b);
Value field_into_value(const Smart<std::size_t>& v);
template <>
struct FieldInput<Smart<std::size_t>> {
    static CastInfo input() { return cast_info_add(CastInfo::of_kind(ValueKind::Int), CastInfo::of_kind(ValueKind::Auto)); }
};
void property_debug(DebugFormatter& f, const Smart<std::size_t>& v);
void property_hash(Sip13Hasher128& h, const Smart<std::size_t>& v);

// None or an integer: a line's `end`.
Value field_into_value(const std::optional<PositiveUsize>& v);
template <>
struct FieldInput<std::optional<PositiveUsize>> {
    static CastInfo input() { return cast_info_add(CastInfo::of_kind(ValueKind::Int), CastInfo::of_kind(ValueKind::None)); }
};
void property_debug(DebugFormatter& f, const std::optional<PositiveUsize>& v);
void property_hash(Sip13Hasher128& h, const std::optional<PositiveUsize>& v);

void field_hash(Sip13Hasher128& h, const CellInset& v);
bool field_eq(const CellInset& a, const CellInset& b);
Value field_into_value(const CellInset& v);
template <>
struct FieldInput<CellInset> {
    static CastInfo input();
};
void property_debug(DebugFormatter& f, const CellInset& v);
void property_hash(Sip13Hasher128& h, const CellInset& v);

void field_hash(Sip13Hasher128& h, const StrokeSides& v);
bool field_eq(const StrokeSides& a, const StrokeSides& b);
Value field_into_value(const StrokeSides& v);
template <>
struct FieldInput<StrokeSides> {
    static CastInfo input() { return stroke_input_cast_info(); }
};

void field_hash(Sip13Hasher128& h, const OptSharedStroke<Stroke>& v);
bool field_eq(const OptSharedStroke<Stroke>& a, const OptSharedStroke<Stroke>& b);
Value field_into_value(const OptSharedStroke<Stroke>& v);
template <>
struct FieldInput<OptSharedStroke<Stroke>> {
    static CastInfo input() { return stroke_input_cast_info(); }
};

void field_hash(Sip13Hasher128& h, const Smart<bool>& v);
bool field_eq(const Smart<bool>& a, const Smart<bool>& b);
Value field_into_value(const Smart<bool>& v);
template <>
struct FieldInput<Smart<bool>> {
    static CastInfo input() { return cast_info_add(CastInfo::of_kind(ValueKind::Bool), CastInfo::of_kind(ValueKind::Auto)); }
};

// Outer alignments read back as the alignment of the same name (their
// property traits are ../alignment.hpp's).
void field_hash(Sip13Hasher128& h, OuterHAlignment v);
bool field_eq(OuterHAlignment a, OuterHAlignment b);
Value field_into_value(OuterHAlignment v);
template <>
struct FieldInput<OuterHAlignment> {
    static CastInfo input() { return Cast<Alignment>::info(); }
};
void field_hash(Sip13Hasher128& h, OuterVAlignment v);
bool field_eq(OuterVAlignment a, OuterVAlignment b);
Value field_into_value(OuterVAlignment v);
template <>
struct FieldInput<OuterVAlignment> {
    static CastInfo input() { return Cast<Alignment>::info(); }
};

// The internal fields: hash words and their "None" / "Some(..)" Debug forms.
void field_hash(Sip13Hasher128& h, const Smart<CellKind>& v);
bool field_eq(const Smart<CellKind>& a, const Smart<CellKind>& b);
void field_debug(DebugFormatter& f, const std::optional<Smart<CellKind>>& v);
void field_debug(DebugFormatter& f, const std::optional<bool>& v);

} // namespace glyve
