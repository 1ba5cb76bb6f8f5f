#pragma once
// What the table and the grid share as containers, and their header and
// footer groups: the field lists each twin expands with its own element
// type, the stored types' element-field traits and the header level reader.
//
// A container has ten fields; `gutter` (index 2) is an argument only: the
// constructor and the set rule copy it into each gutter not given, and no
// instance or style list ever holds it. Its children (headers, footers and
// items, in argument order) are a shared list, so a clone costs a count.
//
// A header's or footer's children are items only: the conversion refuses
// headers and footers inside them and the other family's cells and lines.

#include <cstdint>
#include <optional>
#include <string_view>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/layout/grid/cell_grid.hpp"
#include "glyve-library/src/layout/grid/cell_setting.hpp"
#include "glyve-library/src/layout/grid/track_sizings.hpp"
#include "glyve-library/src/layout/grid_fields.hpp"

namespace glyve {

// A header's level: 1 to 4294967295, never zero.
struct PositiveU32 {
    uint32_t value = 1;
    friend bool operator==(PositiveU32, PositiveU32) = default;
};

inline constexpr uint8_t kGroupRepeatField = 0;
inline constexpr uint8_t kHeaderLevelField = 1;

// Every argument `level` removed in order, each checked on removal: below 1
// "number must be positive", above 4294967295 "number too large", not an
// integer the cast error naming integer; the first failure ends the read
// at its value, the last good one counts.
SourceResult<std::optional<PositiveU32>> args_named_u32_level(Args& args);
HintedResult<PositiveU32> header_level_from_value(Value value);

#define GLYVE_GROUP_REPEAT_FIELD(E, F)                                                             \
    F(E, repeat, std::optional<bool>, kFieldSettable, "Whether the rows repeat on every page the container spans.")
#define GLYVE_GROUP_CHILDREN_FIELD(E, F)                                                           \
    F(E, children, GridChildren, kFieldPositional | kFieldVariadic | kFieldRequired,              \
      "The cells and lines of the rows.")
#define GLYVE_GROUP_HEADER_FIELDS(E, F)                                                            \
    GLYVE_GROUP_REPEAT_FIELD(E, F)                                                                 \
    F(E, level, std::optional<PositiveU32>, kFieldSettable,                                        \
      "The header's level: headers of deeper levels nest under shallower ones.")                  \
    GLYVE_GROUP_CHILDREN_FIELD(E, F)
#define GLYVE_GROUP_FOOTER_FIELDS(E, F)                                                            \
    GLYVE_GROUP_REPEAT_FIELD(E, F)                                                                 \
    GLYVE_GROUP_CHILDREN_FIELD(E, F)

// The container's fields, in index order (0-9).
#define GLYVE_GRID_CONTAINER_FIELDS(E, F)                                                          \
    F(E, columns, std::optional<TrackSizings>, kFieldSettable, "The column sizes.")                \
    F(E, rows, std::optional<TrackSizings>, kFieldSettable, "The row sizes.")                      \
    F##_EXTERNAL(E, gutter, TrackSizings, 0, "The gaps between both columns and rows.")           \
    F(E, column_gutter, std::optional<TrackSizings>, kFieldSettable, "The gaps between columns.")  \
    F(E, row_gutter, std::optional<TrackSizings>, kFieldSettable, "The gaps between rows.")        \
    F(E, inset, std::optional<CellInsetSetting>, kFieldSettable, "How much to pad each cell's content.") \
    F(E, align, std::optional<CellAlignSetting>, kFieldSettable, "How to align each cell's content.") \
    F(E, fill, std::optional<CellFillSetting>, kFieldSettable, "How to fill each cell.")           \
    F(E, stroke, std::optional<CellStrokeSetting>, kFieldSettable, "How to stroke each cell's sides.") \
    F(E, children, GridChildren, kFieldPositional | kFieldVariadic | kFieldRequired,              \
      "The headers, footers, cells and lines.")

// The resolved grid, internal and last: synthesis fills it (resolve.hpp),
// a constructed container has none.
#define GLYVE_GRID_CONTAINER_GRID_FIELD(E, F)                                                      \
    F##_INTERNAL(E, grid, CellGridRef, 0, "The resolved cell grid.")

// Element-field and style-property traits of the stored types.
void field_hash(Sip13Hasher128& h, PositiveU32 v);
inline bool field_eq(PositiveU32 a, PositiveU32 b) { return a == b; }
Value field_into_value(PositiveU32 v);
template <>
struct FieldInput<PositiveU32> {
    static CastInfo input() { return CastInfo::of_kind(ValueKind::Int); }
};
void property_debug(DebugFormatter& f, PositiveU32 v);
void property_hash(Sip13Hasher128& h, PositiveU32 v);

void field_hash(Sip13Hasher128& h, const TrackSizings& v);
bool field_eq(const TrackSizings& a, const TrackSizings& b);
inline Value field_into_value(const TrackSizings& v) { return track_sizings_into_value(v); }
template <>
struct FieldInput<TrackSizings> {
    static CastInfo input() { return track_sizings_cast_info(); }
};

void field_hash(Sip13Hasher128& h, const CellInsetSetting& v);
inline bool field_eq(const CellInsetSetting& a, const CellInsetSetting& b) { return cell_inset_setting_eq(a, b); }
inline Value field_into_value(const CellInsetSetting& v) { return cell_inset_setting_into_value(v); }
template <>
struct FieldInput<CellInsetSetting> {
    static CastInfo input() { return cell_inset_cast_info(); }
};
void field_hash(Sip13Hasher128& h, const CellAlignSetting& v);
inline bool field_eq(const CellAlignSetting& a, const CellAlignSetting& b) { return cell_align_setting_eq(a, b); }
inline Value field_into_value(const CellAlignSetting& v) { return cell_align_setting_into_value(v); }
template <>
struct FieldInput<CellAlignSetting> {
    static CastInfo input() { return cell_align_cast_info(); }
};
void field_hash(Sip13Hasher128& h, const CellFillSetting& v);
inline bool field_eq(const CellFillSetting& a, const CellFillSetting& b) { return cell_fill_setting_eq(a, b); }
inline Value field_into_value(const CellFillSetting& v) { return cell_fill_setting_into_value(v); }
template <>
struct FieldInput<CellFillSetting> {
    static CastInfo input() { return cell_fill_cast_info(); }
};
void field_hash(Sip13Hasher128& h, const CellStrokeSetting& v);
inline bool field_eq(const CellStrokeSetting& a, const CellStrokeSetting& b) { return cell_stroke_setting_eq(a, b); }
inline Value field_into_value(const CellStrokeSetting& v) { return cell_stroke_setting_into_value(v); }
template <>
struct FieldInput<CellStrokeSetting> {
    static CastInfo input() { return cell_stroke_cast_info(); }
};

// The table's `summary`: "None" or "Some(None)" / "Some(Some(..))".
void field_debug(DebugFormatter& f, const std::optional<std::optional<Str>>& v);

} // namespace glyve
