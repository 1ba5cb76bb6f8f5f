#pragma once
// The per-cell settings of tables and grids (`inset`, `align`, `fill`,
// `stroke`): one value for every cell, a function of the cell's column and
// row, or an array indexed by column. Their readers from named arguments,
// their values, defaults, style properties and folded chain reads.
//
// `inset` and `stroke` fold across set rules: two single values combine side
// by side (strokes part by part); a function or an array cannot be merged
// with anything, so the inner setting wins whole. `align` and `fill` do not
// fold: the innermost setting wins.
//
// Defaults are built once, by whichever thread reads first, and copied on
// every read (a copy of a shared stroke or an array is a count).

#include <cstdint>
#include <optional>
#include <variant>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/introspection/context.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/grid/stroke_sides.hpp"
#include "glyve-library/src/layout/grid/track_sizings.hpp"
#include "glyve-library/src/layout/sides.hpp"
#include "glyve-utils/src/cow_vec.hpp"

namespace glyve {

// The variant's order is the kind's number: single value, function, array.
template <class T>
using CellSetting = std::variant<T, Func, CowVec<T>>;

using CellInsetSetting = CellSetting<Sides<Rel>>;
using CellAlignSetting = CellSetting<Smart<Alignment>>;
using CellFillSetting = CellSetting<std::optional<Paint>>;
using CellStrokeSetting = CellSetting<StrokeSides>;
// What the resolvers use: single values and arrays with absolute lengths,
// a function kept as it is (its strokes are resolved when it is called).
using ResolvedCellStrokeSetting = CellSetting<AbsStrokeSides>;

// The field numbers shared by tables and grids.
inline constexpr uint8_t kGridColumnsField = 0;
inline constexpr uint8_t kGridRowsField = 1;
inline constexpr uint8_t kGridColumnGutterField = 3;
inline constexpr uint8_t kGridRowGutterField = 4;
inline constexpr uint8_t kGridInsetField = 5;
inline constexpr uint8_t kGridAlignField = 6;
inline constexpr uint8_t kGridFillField = 7;
inline constexpr uint8_t kGridStrokeField = 8;

// Readers of "inset", "align", "fill" and "stroke": every occurrence taken
// in order, the last counting; the first failure ends the read at its value.
SourceResult<std::optional<CellInsetSetting>> named_cell_inset_arg(Args& args);
SourceResult<std::optional<CellAlignSetting>> named_cell_align_arg(Args& args);
SourceResult<std::optional<CellFillSetting>> named_cell_fill_arg(Args& args);
SourceResult<std::optional<CellStrokeSetting>> named_cell_stroke_arg(Args& args);

HintedResult<CellInsetSetting> cell_inset_setting_from_value(Value value);
HintedResult<CellAlignSetting> cell_align_setting_from_value(Value value);
HintedResult<CellFillSetting> cell_fill_setting_from_value(Value value);
HintedResult<CellStrokeSetting> cell_stroke_setting_from_value(Value value);

// What each field accepts, in the order of its cast error.
const CastInfo& cell_inset_cast_info();
const CastInfo& cell_align_cast_info();
const CastInfo& cell_fill_cast_info();
const CastInfo& cell_stroke_cast_info();
// The grid's name for the stroke field's description.
inline CastInfo grid_stroke_input() { return cell_stroke_cast_info(); }

Value cell_inset_setting_into_value(const CellInsetSetting& setting);
Value cell_align_setting_into_value(const CellAlignSetting& setting);
Value cell_fill_setting_into_value(const CellFillSetting& setting);
Value cell_stroke_setting_into_value(CellStrokeSetting setting);

CellStrokeSetting clone_cell_stroke_setting(const CellStrokeSetting& setting);
bool cell_inset_setting_eq(const CellInsetSetting& a, const CellInsetSetting& b);
bool cell_align_setting_eq(const CellAlignSetting& a, const CellAlignSetting& b);
bool cell_fill_setting_eq(const CellFillSetting& a, const CellFillSetting& b);
bool cell_stroke_setting_eq(const CellStrokeSetting& a, const CellStrokeSetting& b);

// One property of the element with the field number (inset 5, align 6,
// fill 7, stroke 8) and a detached span.
void table_style_push_inset(Styles& styles, CellInsetSetting setting);
void table_style_push_align(Styles& styles, CellAlignSetting setting);
void table_style_push_fill(Styles& styles, CellFillSetting setting);
void table_style_push_stroke(Styles& styles, CellStrokeSetting setting);
void grid_style_push_inset(Styles& styles, CellInsetSetting setting);
void grid_style_push_align(Styles& styles, CellAlignSetting setting);
void grid_style_push_fill(Styles& styles, CellFillSetting setting);
void grid_style_push_stroke(Styles& styles, CellStrokeSetting setting);

CellInsetSetting fold_cell_inset_setting(CellInsetSetting inner, const CellInsetSetting& outer);
CellStrokeSetting fold_cell_stroke_setting(CellStrokeSetting inner, const CellStrokeSetting& outer);

template <>
struct Fold<CellInsetSetting> {
    static CellInsetSetting fold(CellInsetSetting inner, const CellInsetSetting& outer) {
        return fold_cell_inset_setting(std::move(inner), outer);
    }
};

template <>
struct Fold<CellStrokeSetting> {
    static CellStrokeSetting fold(CellStrokeSetting inner, const CellStrokeSetting& outer) {
        return fold_cell_stroke_setting(std::move(inner), outer);
    }
};

// The element's field-5 or field-8 properties, innermost first, each folded
// under the ones before it, then onto `fallback`.
CellInsetSetting table_grid_get_folded_inset(const StyleChain& chain, const Element& elem,
                                             const CellInsetSetting& fallback);
CellStrokeSetting table_grid_get_folded_stroke(const StyleChain& chain, const Element& elem,
                                               const CellStrokeSetting& fallback);

// The element's own setting, when it has one, folded over the chain's.
CellInsetSetting table_inset_resolve(const std::optional<CellInsetSetting>& own, const StyleChain& chain);
CellInsetSetting grid_inset_resolve(const std::optional<CellInsetSetting>& own, const StyleChain& chain);
CellStrokeSetting table_stroke_resolve(const std::optional<CellStrokeSetting>& own, const StyleChain& chain);
CellStrokeSetting grid_stroke_resolve(const std::optional<CellStrokeSetting>& own, const StyleChain& chain);

// Defaults, built once. Table: 5pt inset on every side, one all-auto stroke
// shared by the four sides. Grid: no side of either set. Both: align auto,
// fill none.
const CellInsetSetting& table_inset_default();
const CellInsetSetting& grid_inset_default();
const CellAlignSetting& cell_align_default();
const CellFillSetting& cell_fill_default();
const CellStrokeSetting& table_stroke_default();
const CellStrokeSetting& grid_stroke_default();

// The stroke setting as the resolvers hold it: every stroke of a single
// value or an array with absolute lengths now (sides sharing a stroke share
// its resolution), a function as it is.
ResolvedCellStrokeSetting resolve_cell_stroke_setting_lengths(CellStrokeSetting setting, const StyleChain& chain);

// The setting of the cell at column x, row y. One value: a copy of it. A
// function: called with the integers x and y (both spanned with the
// function's span) in a context of `chain` and no location; its errors come
// back unchanged, and a result the setting cannot take is one error at the
// function's span (a stroke's lengths are then resolved against `chain`). An
// array: the entry at x modulo its length; empty, the type's default (none,
// auto, four unset insets, four unspecified sides).
SourceResult<std::optional<Paint>> resolve_cell_fill_setting(const CellFillSetting& setting, Engine& engine,
                                                             const StyleChain& chain, std::size_t x, std::size_t y);
SourceResult<Smart<Alignment>> resolve_cell_align_setting(const CellAlignSetting& setting, Engine& engine,
                                                          const StyleChain& chain, std::size_t x, std::size_t y);
SourceResult<Sides<Rel>> resolve_cell_inset_setting(const CellInsetSetting& setting, Engine& engine,
                                                    const StyleChain& chain, std::size_t x, std::size_t y);
SourceResult<AbsStrokeSides> resolve_cell_stroke_setting(const ResolvedCellStrokeSetting& setting, Engine& engine,
                                                         const StyleChain& chain, std::size_t x, std::size_t y);
SourceResult<Value> call_cell_setting_func(const Func& func, Engine& engine, Tracked<Context> context, std::size_t x,
                                           std::size_t y);

// "Value(..)", "Func(..)" or "Array([..])", and the kind, then the payload's
// words.
void property_debug(DebugFormatter& f, const CellInsetSetting& v);
void property_hash(Sip13Hasher128& h, const CellInsetSetting& v);
void property_debug(DebugFormatter& f, const CellAlignSetting& v);
void property_hash(Sip13Hasher128& h, const CellAlignSetting& v);
void property_debug(DebugFormatter& f, const CellFillSetting& v);
void property_hash(Sip13Hasher128& h, const CellFillSetting& v);
void property_debug(DebugFormatter& f, const CellStrokeSetting& v);
void property_hash(Sip13Hasher128& h, const CellStrokeSetting& v);

} // namespace glyve
