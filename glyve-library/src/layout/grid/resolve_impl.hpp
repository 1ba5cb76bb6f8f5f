/*
 * Turns the children of a table or grid into a finished cell grid and caches the result. Control
 * runs from the synthesis entry through the memo to a resolver object, which reads the settings,
 * walks the children in source order and then assembles the grid. Placing and finishing cells
 * share the slot list, the cell list, the pending lines and an automatic index, which an open
 * header or footer replaces with its own. A resolver serves one run, because assembling moves its
 * state out.
 */
#pragma once
// The resolver of tables and grids, written once over a family's traits
// (`TableFamily`, `GridFamily`) and instantiated once per family: by
// resolve.cpp for grids and ../../model/table_resolve.cpp for tables.
//
// Slots are pending while the children are walked: a one-byte tag (empty,
// cell, merged) and a word (the finished cell's place in `cells_`, or the
// anchor's flat index), so the list stays small and grows in whole rows
// without moving cells. Index arithmetic is checked: every overflow the
// placement rules name gives its message, nothing wraps, and the automatic
// index saturates instead. Growth past `kMaxGridSlots` is refused before
// anything is allocated for it.
//
// Lines wait until the walk is over: their automatic coordinates are fixed
// where they stand among the cells, their range checks need the row count,
// so a later cell's error comes before an earlier line's. A header or footer
// is open while its children are walked (groups never nest); the header
// rows are a few sorted ranges, searched by binary search.
//
// Finishing a cell writes its final fields into one unique copy of the
// cell element. A stroke turned back into lengths is kept per distinct
// resolved stroke, so the one stroke a table gives all its cells is turned
// back once, not four times per cell.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "glyve-library/src/foundations/limits.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/grid/cell_grid.hpp"
#include "glyve-library/src/layout/grid/cell_setting.hpp"
#include "glyve-library/src/layout/grid/cells_impl.hpp"
#include "glyve-library/src/layout/grid/grid.hpp"
#include "glyve-library/src/layout/grid/resolve.hpp"
#include "glyve-library/src/model/table.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve/src/engine.hpp"
#include "glyve/src/engine_memo.hpp"
#include "glyve/src/span_byte_range.hpp"

namespace glyve {

namespace resolve_impl {

// The value saturated arithmetic ends on. Placement treats it as no position at all and reports an
// error when the automatic search reaches it.
inline constexpr std::size_t kNoIndex = std::numeric_limits<std::size_t>::max();

inline std::optional<std::size_t> checked_mul(std::size_t a, std::size_t b) {
    std::size_t out = 0;
    // The builtin returns true when the product does not fit, and `out` then holds the wrapped
    // value, so it must not be used.
    if (__builtin_mul_overflow(a, b, &out)) return std::nullopt;
    return out;
}

inline std::optional<std::size_t> checked_add(std::size_t a, std::size_t b) {
    std::size_t out = 0;
    if (__builtin_add_overflow(a, b, &out)) return std::nullopt;
    return out;
}

inline std::size_t saturating_add(std::size_t a, std::size_t b) { return checked_add(a, b).value_or(kNoIndex); }
inline std::size_t saturating_mul(std::size_t a, std::size_t b) { return checked_mul(a, b).value_or(kNoIndex); }

inline HintedString hinted(std::string message, std::string_view hint = {}) {
    // The message comes first in the list and hints follow it; an empty hint adds no entry.
    HintedString out = hinted_from_message(Str(message));
    if (!hint.empty()) out.push_back(Str(hint));
    return out;
}

inline HintedString position_too_large() { return hinted("cell position too large"); }

inline constexpr std::string_view kOrderHint = "try specifying your cells in a different order";

// Size j of a track list whose last size repeats; `empty` without sizes.
inline bool track_is_auto(const TrackSizings& list, std::size_t j, bool empty) {
    if (list.empty()) return empty;
    // Index 5 in a list of two sizes reads entry 1, the last one.
    return list[std::min(j, list.size() - 1)].kind == Sizing::Kind::Auto;
}

// Any of the tracks first..first+count-1 auto. Tracks past the list all
// have its last size, so at most one of them is looked at.
inline bool any_track_auto(const TrackSizings& list, std::size_t first, std::size_t count, bool empty) {
    // Must come first: `count - 1` below would wrap for zero, as happens with the gutters inside a
    // cell of rowspan 1.
    if (count == 0) return false;
    if (list.empty()) return empty;
    const std::size_t last = saturating_add(first, count - 1);
    for (std::size_t j = first; j < list.size() && j <= last; ++j) {
        if (list[j].kind == Sizing::Kind::Auto) return true;
    }
    // With sizes [auto, 10pt], first 1 and count 3, `last` is 3: the loop sees only entry 1, and
    // this line then tests the repeated 10pt, so the answer is false. A range wholly past the list
    // skips the loop and is decided here.
    return last >= list.size() && track_is_auto(list, last, empty);
}

// The settings the resolver reads once, with the family's defaults.
template <class Fam>
struct Settings {
    CellInsetSetting inset{std::in_place_index<0>};
    CellAlignSetting align{std::in_place_index<0>, Smart<Alignment>::auto_()};
    TrackSizings columns, rows, column_gutter, row_gutter;
    CellFillSetting fill{std::in_place_index<0>};
    ResolvedCellStrokeSetting stroke{std::in_place_index<0>};
};

// Most settings are the element's own value or, when that is unset, the chain's. Inset and stroke
// differ: their resolve functions get both the own value and the chain.
template <class Fam>
Settings<Fam> read_settings(const typename Fam::Elem::Fields& f, const StyleChain& chain) {
    constexpr bool kTable = std::is_same_v<Fam, TableFamily>;
    const auto or_chain = [](const std::optional<TrackSizings>& own, TrackSizings (*get)(const StyleChain&),
                             const StyleChain& c) { return own ? *own : get(c); };
    Settings<Fam> s;
    s.inset = kTable ? table_inset_resolve(f.inset, chain) : grid_inset_resolve(f.inset, chain);
    s.align = f.align ? *f.align : (kTable ? table_get_align(chain) : grid_get_align(chain));
    s.columns = or_chain(f.columns, kTable ? &table_get_columns : &grid_get_columns, chain);
    s.rows = or_chain(f.rows, kTable ? &table_get_rows : &grid_get_rows, chain);
    s.column_gutter = or_chain(f.column_gutter, kTable ? &table_get_column_gutter : &grid_get_column_gutter, chain);
    s.row_gutter = or_chain(f.row_gutter, kTable ? &table_get_row_gutter : &grid_get_row_gutter, chain);
    s.fill = f.fill ? *f.fill : (kTable ? table_get_fill(chain) : grid_get_fill(chain));
    // Lengths in the stroke setting are resolved against the chain once here, so `resolve_cell`
    // works with absolute strokes for each cell.
    s.stroke = resolve_cell_stroke_setting_lengths(
        kTable ? table_stroke_resolve(f.stroke, chain) : grid_stroke_resolve(f.stroke, chain), chain);
    return s;
}

// A default-made slot is empty, so growing the list with resize() adds free slots.
struct PendingSlot {
    enum class Tag : uint8_t { Empty, Cell, Merged };
    Tag tag = Tag::Empty;
    std::size_t value = 0;
};

// A line met during the walk: its coordinate (y of a horizontal line, x of
// a vertical one), whether that was automatic, its range, stroke and side.
struct PendingLine {
    // Counted in content rows or columns, without gutter tracks. For an automatic horizontal line
    // in a group it may still change when the group closes.
    std::size_t coord = 0;
    bool auto_coord = false;
    std::size_t start = 0;
    std::optional<std::size_t> end;
    OptSharedStroke<AbsStroke> stroke;
    LinePlacement position = LinePlacement::Before;
    Span span = Span::detached();
};

// The header or footer whose children are being walked.
struct OpenGroup {
    bool header = true;
    bool repeat = true;
    uint32_t level = 1;
    Span span = Span::detached();
    std::size_t first_row = 0;
    // The group's own automatic index, a flat slot index starting at `first_row`. Cells inside the
    // group advance it while the outer index stands still until the group closes.
    std::size_t local_auto = 0;
    // Rows taken in so far, half open; absent until the first cell is placed, which is how an
    // empty group is recognised.
    std::optional<RowRange> range;
    std::size_t lines_at_open = 0;
    // The pending horizontal lines once the local auto index first moved
    // past the group's first slot: the ones before are its top lines.
    std::optional<std::size_t> top_lines_end;
    // Set once a cell leaves both x and y automatic, or when the group gets its filler. Only then
    // does the outer index move past the group.
    bool auto_cell = false;
};

struct FinishedFooter {
    Span span = Span::detached();
    Footer footer;
    bool repeat = true;
};

// Holds references to the element, the engine and the style chain, all of which must outlive it.
// Call `run` once per object: settings, cells and headers are moved into the result.
template <class Fam>
class CellGridResolver {
    using Elem = typename Fam::Elem;
    using CellElem = typename Fam::Cell;

public:
    CellGridResolver(const Content& elem, Engine& engine, const StyleChain& chain)
        : elem_(elem), fields_(content_fields<Elem>(elem)), engine_(engine), chain_(chain) {}

    SourceResult<CellGridRef> run() {
        SourceResult<CellGridRef> out = resolve();
        if (out) return out;
        Diagnostics errors = std::move(out).error();
        diagnostics_trace_tracked(errors, engine_.world, TracepointKind::Call, Str(Fam::kName), elem_.span());
        return err(std::move(errors));
    }

    // Finishes one cell at (x, y); `kind` is what a table cell gets when its
    // own kind is automatic.
    SourceResult<Cell> resolve_cell(Content cell, std::size_t x, std::size_t y, std::size_t rowspan,
                                    Smart<CellKind> kind) {
        const Settings<Fam>& s = settings_;
        // Without row sizes all rows count as auto, so the cell may break by default; without
        // gutter sizes no gutter does. A cell of rowspan n crosses n - 1 gutters.
        const bool default_breakable = any_track_auto(s.rows, y, rowspan, true) ||
                                       any_track_auto(s.row_gutter, y, rowspan - 1, false);
        // The four settings are evaluated at this position in a fixed order (fill, align, inset,
        // stroke), and the first that fails is the error reported.
        std::optional<Paint> table_fill = TRY(resolve_cell_fill_setting(s.fill, engine_, chain_, x, y));
        const Smart<Alignment> table_align = TRY(resolve_cell_align_setting(s.align, engine_, chain_, x, y));
        const Sides<Rel> table_inset = TRY(resolve_cell_inset_setting(s.inset, engine_, chain_, x, y));
        AbsStrokeSides table_stroke = TRY(resolve_cell_stroke_setting(s.stroke, engine_, chain_, x, y));

        typename CellElem::Fields& f = content_fields_mut<CellElem>(cell);
        Cell out;
        // The spans are read but not written back into the cell, unlike the fields set at the end.
        out.colspan = cell_value(f.colspan, 3, PositiveUsize{1}).value;
        out.rowspan = cell_value(f.rowspan, 4, PositiveUsize{1}).value;
        const Smart<bool> breakable = cell_value(f.breakable, 9, Smart<bool>::auto_());
        out.breakable = breakable.is_custom() ? breakable.get() : default_breakable;

        // The cell's own fill comes first, then the chain's for cells; auto in both cases hands
        // over to the table's. A custom value without a paint still counts as given, so it keeps
        // the table's fill out.
        const CellFill own_fill = f.fill ? *f.fill : cells_impl::cell_fill_from_styles<Fam>(chain_);
        out.fill = own_fill.is_auto() ? std::move(table_fill) : own_fill.get();

        if constexpr (Fam::kHasKind) {
            // The kind passed in is only a default: a cell that names its own kind keeps it, even
            // inside a header or footer.
            if (f.kind && f.kind->is_custom()) kind = *f.kind;
            f.kind = kind;
        }

        const StrokeSides own_stroke = cells_impl::cell_stroke_get<Fam>(f.stroke, chain_);
        finish_side(own_stroke.left, std::move(table_stroke.left), out.stroke.left, out.stroke_overridden.left);
        finish_side(own_stroke.top, std::move(table_stroke.top), out.stroke.top, out.stroke_overridden.top);
        finish_side(own_stroke.right, std::move(table_stroke.right), out.stroke.right, out.stroke_overridden.right);
        finish_side(own_stroke.bottom, std::move(table_stroke.bottom), out.stroke.bottom,
                    out.stroke_overridden.bottom);

        const Smart<Alignment> own_align = cell_value(f.align, 6, Smart<Alignment>::auto_());
        // If the table's alignment is auto, the cell's own stands as it is, which may itself be
        // auto.
        Smart<Alignment> align = own_align;
        if (table_align.is_custom()) {
            align = own_align.is_custom() ? Smart<Alignment>::custom(alignment_fold(own_align.get(), table_align.get()))
                                          : table_align;
        }

        const CellInset own_inset = f.inset ? *f.inset : cells_impl::cell_inset_from_styles<Fam>(chain_);
        Sides<Rel> inset = table_inset;
        if (own_inset.is_custom()) {
            const Sides<Rel>& mine = own_inset.get();
            // Sides merge one by one: with 5pt all round from the table and only left: 1pt on the
            // cell, left becomes 1pt and the other three stay at 5pt.
            if (mine.left) inset.left = mine.left;
            if (mine.top) inset.top = mine.top;
            if (mine.right) inset.right = mine.right;
            if (mine.bottom) inset.bottom = mine.bottom;
        }

        // Writing starts only after the last read of the cell's own fields; an earlier write would
        // let a resolved value be taken for the cell's own. The position is stored as custom even
        // when the cell left it automatic.
        f.x = Smart<std::size_t>::custom(x);
        f.y = Smart<std::size_t>::custom(y);
        f.fill = CellFill::custom(out.fill);
        f.align = align;
        f.inset = CellInset::custom(inset);
        f.stroke = StrokeSides{written_back(out.stroke.left), written_back(out.stroke.top),
                               written_back(out.stroke.right), written_back(out.stroke.bottom)};
        f.breakable = Smart<bool>::custom(out.breakable);
        // Must stay last, since `f` refers into `cell`.
        out.body = std::move(cell);
        return out;
    }

private:
    // ------------------------------------------------------------ the walk

    SourceResult<CellGridRef> resolve() {
        settings_ = read_settings<Fam>(fields_, chain_);
        // At least one column, even when no sizes are given, so dividing by `c_` and taking
        // remainders is defined everywhere below.
        c_ = std::max<std::size_t>(settings_.columns.size(), 1);
        // A gutter in either direction is enough; headers, footer and lines then all follow the
        // gutter rules.
        has_gutter_ = !settings_.column_gutter.empty() || !settings_.row_gutter.empty();
        if (c_ > kMaxGridSlots) return err(size_limit_at(elem_.span()));

        const std::size_t children = fields_.children.size();
        // Rounds the child count up to whole rows: 7 children in 3 columns leave 1 over, so 2 are
        // added to give 9, while 6 stay 6 thanks to the outer remainder.
        const std::optional<std::size_t> reserve = checked_add(children, (c_ - children % c_) % c_);
        if (!reserve) return err(hinted_error_at(elem_.span(), hinted("too many cells or lines were given")));
        // Only capacity, so it may be capped: cells with spans or explicit positions can need more
        // slots, and the real limit is checked where the list grows.
        slots_.reserve(std::min<std::size_t>(*reserve, kMaxGridSlots));
        cells_.reserve(std::min<std::size_t>(children, kMaxGridSlots));

        for (const GridChild& child : fields_.children) {
            switch (child.kind) {
            case GridChild::Kind::Header:
                TRY(walk_group<typename Fam::Header>(child.content, true));
                break;
            case GridChild::Kind::Footer:
                TRY(walk_group<typename Fam::Footer>(child.content, false));
                break;
            case GridChild::Kind::Item:
                // Recorded for the footer, which repeats only if some cell stands outside all
                // headers and footers.
                if (child.item == GridChild::ItemKind::Cell) has_top_level_cell_ = true;
                TRY(walk_item(child));
                break;
            }
        }
        return finish();
    }

    // Serves top-level children and those of a group alike; `group_` decides which automatic index
    // and which default kind apply.
    SourceResult<std::monostate> walk_item(const GridChild& child) {
        switch (child.item) {
        case GridChild::ItemKind::Cell: return place_cell(child.content, group_cell_kind());
        case GridChild::ItemKind::HLine: return walk_hline(child.content);
        case GridChild::ItemKind::VLine: return walk_vline(child.content);
        }
        return std::monostate{};
    }

    // ------------------------------------------------------------ lines

    // A line's own value, else the chain's, else the field's default.
    template <class L, class T>
    T line_value(const std::optional<T>& own, uint8_t id, const T& fallback) const {
        return own ? *own : style_get<T>(chain_, L::kElement, id, fallback);
    }

    // A line with its coordinate and side fixed: its range read and checked,
    // its stroke resolved, appended to `list`.
    template <class L>
    SourceResult<std::monostate> add_line(std::vector<PendingLine>& list, const Content& line,
                                          OptSharedStroke<Stroke> stroke, std::size_t coord, bool auto_coord,
                                          bool after) {
        const typename L::Fields& f = content_fields<L>(line);
        PendingLine out;
        out.coord = coord;
        out.auto_coord = auto_coord;
        out.position = after ? LinePlacement::After : LinePlacement::Before;
        out.span = line.span();
        out.start = line_value<L>(f.start, 1, Usize{0}).value;
        const std::optional<PositiveUsize> end = line_value<L>(f.end, 2, std::optional<PositiveUsize>());
        if (end) out.end = end->value;
        // An end equal to the start passes. The check on the coordinate waits until the row count
        // is known.
        if (out.end && *out.end < out.start) {
            return err(hinted_error_at(out.span, hinted("line cannot end before it starts")));
        }
        out.stroke = resolve_shared_stroke(std::move(stroke), chain_);
        list.push_back(std::move(out));
        return std::monostate{};
    }

    SourceResult<std::monostate> walk_hline(const Content& line) {
        using L = typename Fam::HLine;
        const typename L::Fields& f = content_fields<L>(line);
        const Smart<std::size_t> y = line_value<L>(f.y, 0, Smart<std::size_t>::auto_());
        const OuterVAlignment position = line_value<L>(f.position, 4, OuterVAlignment::Top);
        std::size_t at = 0;
        if (y.is_custom()) {
            at = y.get();
        } else {
            // The row after a partly filled one; at a row boundary, past
            // whole rows that cells from above cover.
            std::size_t& i = current_auto();
            // With 3 columns and index 4, row 1 is partly filled and the line goes to boundary 2.
            if (i % c_ != 0) {
                at = i / c_ + 1;
            } else {
                while (i < slots_.size() && slots_.size() - i >= c_ && row_all_merged(i)) i += c_;
                at = i / c_;
            }
        }
        return add_line<L>(hlines_, line, cells_impl::HLineOps<Fam>::stroke_get(line, chain_), at, y.is_auto(),
                           position == OuterVAlignment::Bottom);
    }

    SourceResult<std::monostate> walk_vline(const Content& line) {
        using L = typename Fam::VLine;
        const typename L::Fields& f = content_fields<L>(line);
        const Smart<std::size_t> x = line_value<L>(f.x, 0, Smart<std::size_t>::auto_());
        const OuterHAlignment position = line_value<L>(f.position, 4, OuterHAlignment::Start);
        std::size_t at = 0;
        if (x.is_custom()) {
            at = x.get();
        } else {
            // The boundary after the last automatically placed cell.
            const std::size_t i = current_auto();
            const std::size_t first = group_ ? saturating_mul(group_->first_row, c_) : 0;
            // Subtracting before the remainder keeps a full row at its end border: with 3 columns,
            // index 2 gives boundary 2, and index 3 gives 3 rather than 0. At the very first slot
            // the line goes to boundary 0.
            at = i <= first ? 0 : (i - 1) % c_ + 1;
        }
        const bool rtl = (position == OuterHAlignment::Left || position == OuterHAlignment::Right) &&
                         text_dir_in_chain(chain_) == Dir::Rtl;
        bool after = position == OuterHAlignment::End || position == OuterHAlignment::Right;
        // Start and end already follow the text direction, but left and right do not, so in
        // right-to-left text "left" lies after the column and "right" before it.
        if (rtl) after = !after;
        return add_line<L>(vlines_, line, cells_impl::VLineOps<Fam>::stroke_get(line, chain_), at, x.is_auto(), after);
    }

    // The caller must make sure that slots first to first + c_ - 1 exist.
    bool row_all_merged(std::size_t first) const {
        for (std::size_t k = first; k < first + c_; ++k) {
            if (slots_[k].tag != PendingSlot::Tag::Merged) return false;
        }
        return true;
    }

    // The pending lines on their boundaries, `limit` the number of content
    // rows (horizontal) or columns (vertical).
    SourceResult<std::vector<std::vector<Line>>> collect_lines(std::vector<PendingLine>& pending, std::size_t limit,
                                                               bool horizontal) {
        // Indexed by boundary and only as long as the last boundary with a line. Lines on the same
        // boundary keep the order in which they were met.
        std::vector<std::vector<Line>> out;
        for (PendingLine& line : pending) {
            // A coordinate equal to `limit` is allowed: it is the bottom or end border.
            if (line.coord > limit) {
                const std::string what = horizontal ? "cannot place horizontal line at invalid row "
                                                    : "cannot place vertical line at invalid column ";
                return err(hinted_error_at(line.span, hinted(what + std::to_string(line.coord))));
            }
            // No track follows the last border, so nothing could come after it.
            if (line.coord == limit && line.position == LinePlacement::After) {
                const std::string n = std::to_string(line.coord);
                return err(hinted_error_at(
                    line.span,
                    horizontal
                        ? hinted("cannot place horizontal line at the 'bottom' position of the bottom border (y = " + n + ")",
                                 "set the line's position to 'top' or place it at a smaller 'y' index")
                        : hinted("cannot place vertical line at the 'end' position of the end border (x = " + n + ")",
                                 "set the line's position to 'start' or place it at a smaller 'x' index")));
            }
            // Without a gutter, a line after column 1 is the same as one before column 2, so it is
            // stored as index 2, before. With a gutter and 3 columns it stays at index 1, after;
            // one after column 2, the last, becomes index 3, before.
            std::size_t index = line.coord;
            LinePlacement position = LinePlacement::Before;
            if (line.position == LinePlacement::After) {
                // With a gutter the line after a track and the one before
                // the next are different places, except at the last track.
                if (has_gutter_ && line.coord + 1 < limit) position = LinePlacement::After;
                else index = line.coord + 1;
            }
            if (out.size() <= index) out.resize(index + 1);
            out[index].push_back(Line{index, line.start, line.end, std::move(line.stroke), position});
        }
        return out;
    }

    // ------------------------------------------------------------ groups

    std::size_t& current_auto() { return group_ ? group_->local_auto : auto_index_; }

    Smart<CellKind> group_cell_kind() const {
        if (!group_) return Smart<CellKind>::custom(CellKind::data());
        if (!group_->header) return Smart<CellKind>::custom(CellKind::footer());
        return Smart<CellKind>::custom(CellKind::header(group_->level, HeaderScope::Column));
    }

    template <class G>
    SourceResult<std::monostate> walk_group(const Content& group, bool header) {
        const typename G::Fields& f = content_fields<G>(group);
        // `footer_` is set when a footer closes, so this catches a second one before any of its
        // children are walked.
        if (!header && footer_) return err(hinted_error_at(group.span(), hinted("cannot have more than one footer")));
        OpenGroup open;
        open.header = header;
        open.span = group.span();
        open.repeat = f.repeat ? *f.repeat : style_get<bool>(chain_, G::kElement, kGroupRepeatField, true);
        // Only a group type that has a `level` field compiles this part; for others the level
        // stays at its default of 1.
        if constexpr (requires { f.level; }) {
            open.level = (f.level ? *f.level
                                  : style_get<PositiveU32>(chain_, G::kElement, kHeaderLevelField, PositiveU32{1}))
                             .value;
        }
        // The first row whose slots are all empty, from the row the auto
        // index is in or after.
        std::size_t row = auto_index_ / c_ + (auto_index_ % c_ != 0 ? 1 : 0);
        while (row < slots_.size() / c_ && !row_empty(row)) ++row;
        open.first_row = row;
        open.local_auto = saturating_mul(row, c_);
        open.lines_at_open = hlines_.size();
        // From here until the reset at the end, placement and lines use the group's index instead
        // of the outer one.
        group_ = std::move(open);

        for (const GridChild& child : f.children) TRY(walk_item(child));

        OpenGroup& g = *group_;
        // Only a placed cell sets the range, so a group holding nothing but lines counts as empty
        // too.
        if (!g.range) {
            // An empty group still takes a row, holding a filler.
            g.local_auto = saturating_mul(g.first_row, c_);
            const std::optional<std::size_t> end = checked_mul(saturating_add(g.first_row, 1), c_);
            // An overflowing slot count is reported as the size limit as well, before any slot is
            // added.
            if (!end || *end > kMaxGridSlots) return err(size_limit_at(g.span));
            if (slots_.size() < *end) slots_.resize(*end);
            Content filler_cell = std::is_same_v<Fam, TableFamily> ? default_table_cell() : default_grid_cell();
            const Smart<CellKind> kind = Smart<CellKind>::custom(
                g.header ? CellKind::header(1, HeaderScope::Column) : CellKind::footer());
            Cell filled = TRY(resolve_cell(std::move(filler_cell), 0, g.first_row, 1, kind));
            // The index is taken before the push, so it names the cell about to be appended. Only
            // the row's first slot is filled here; the others stay empty until `finish` gives them
            // fillers.
            slots_[g.local_auto] = PendingSlot{PendingSlot::Tag::Cell, cells_.size()};
            cells_.push_back(std::move(filled));
            g.range = RowRange{g.first_row, g.first_row + 1};
            g.auto_cell = true;
        }
        const RowRange range = *g.range;
        const std::size_t top_end = g.top_lines_end.value_or(hlines_.size());
        for (std::size_t i = g.lines_at_open; i < top_end; ++i) {
            // The group's top lines were fixed when it might still have started at `first_row`. If
            // a header opens at row 0 but its only cell has y: 2, an automatic line before that
            // cell moves from 0 to 2. Lines with an explicit y stay put.
            if (hlines_[i].auto_coord) hlines_[i].coord = range.start;
        }
        // If all cells of the group had an explicit coordinate, the outer index stays where it
        // was, and later automatic cells can still fill rows before the group.
        if (g.auto_cell) auto_index_ = saturating_mul(range.end, c_);
        if (g.header) {
            // Kept in source order here and sorted by row in `finish_headers_footer`; the separate
            // row ranges below are kept sorted at once, since cells placed later already search
            // them.
            headers_.push_back(Repeatable<Header>{Header{range, g.level, false}, g.repeat});
            const auto at = std::upper_bound(header_rows_.begin(), header_rows_.end(), range,
                                             [](const RowRange& a, const RowRange& b) { return a.start < b.start; });
            header_rows_.insert(at, range);
        } else {
            footer_ = FinishedFooter{g.span, Footer{range.start, range.end, 1}, g.repeat};
        }
        // `g` refers into `group_`, so everything taken from it must be read before this.
        group_.reset();
        return std::monostate{};
    }

    // The row must lie within the slot list. A slot covered by a cell from above counts as taken.
    bool row_empty(std::size_t row) const {
        for (std::size_t k = row * c_; k < row * c_ + c_; ++k) {
            if (slots_[k].tag != PendingSlot::Tag::Empty) return false;
        }
        return true;
    }

    // The open group takes in rows y..y+rowspan; the rows it gains must be
    // empty and none may lie above its first available row.
    HintedResult<std::monostate> row_group_expand(std::size_t y, std::size_t rowspan) {
        // Must run before the cell's own slots are written, or those rows would already look
        // taken.
        OpenGroup& g = *group_;
        const std::size_t end = y + rowspan;
        const RowRange wanted = g.range ? RowRange{std::min(y, g.range->start), std::max(end, g.range->end)}
                                        : RowRange{y, end};
        const char* kind = g.header ? "header" : "footer";
        const auto expansion_error = [&](std::size_t row) {
            return hinted("cell would cause " + std::string(kind) + " to expand to non-empty row " +
                              std::to_string(row),
                          "try moving its cells to available rows");
        };
        // `first_row` is at least 1 here, since the wanted start lies below it, so the subtraction
        // cannot wrap.
        if (wanted.start < g.first_row) return err(expansion_error(g.first_row - 1));
        const auto check = [&](std::size_t from, std::size_t to) -> std::optional<std::size_t> {
            for (std::size_t row = from; row < to; ++row) {
                // Rows past the end of the list hold no cell, so the check can stop there.
                if (row >= slots_.size() / c_) break;
                if (!row_empty(row)) return row;
            }
            return std::nullopt;
        };
        std::optional<std::size_t> bad;
        if (!g.range) {
            bad = check(y, end);
        } else {
            // Only the rows gained are checked, because the ones already held contain the group's
            // own cells. A group on rows 2..4 that gets a cell at row 5 wants 2..6, so rows 4 and
            // 5 are checked, including the gap.
            bad = check(wanted.start, g.range->start);
            if (!bad) bad = check(g.range->end, wanted.end);
        }
        if (bad) return err(expansion_error(*bad));
        g.range = wanted;
        // By now `cell_position` has advanced the index for an automatic cell, so the first such
        // cell fixes the count of top lines. Cells with an explicit coordinate do not move the
        // index, and lines after them still count as top lines.
        if (!g.top_lines_end && g.local_auto > saturating_mul(g.first_row, c_)) g.top_lines_end = hlines_.size();
        return std::monostate{};
    }

    // An explicit row outside groups must miss the headers' and the
    // footer's rows.
    HintedResult<std::monostate> check_cell_row_conflict(std::size_t y, std::size_t rowspan) const {
        const std::size_t end = saturating_add(y, rowspan);
        if (!header_rows_.empty()) {
            for (const RowRange& range : header_rows_) {
                // Ranges are half open. A cell at row 1 with rowspan 2 ends at 3 and so meets a
                // header on rows 2..3; the message names row 2, the first one shared.
                if (range.end <= y || range.start >= end) continue;
                const std::size_t row = std::max(y, range.start);
                return err(hinted("cell would conflict with header also spanning row " + std::to_string(row),
                                  "try moving the cell or the header"));
            }
        }
        if (footer_ && footer_->footer.start < end && y < footer_->footer.end) {
            return err(hinted("cell would conflict with footer also spanning row " +
                                  std::to_string(std::max(y, footer_->footer.start)),
                              "try reducing the cell's rowspan or moving the footer"));
        }
        return std::monostate{};
    }

    // Headers ordered and marked, the footer checked; with a gutter both in
    // track rows.
    SourceResult<std::monostate> finish_headers_footer(std::size_t n) {
        std::stable_sort(headers_.begin(), headers_.end(), [](const Repeatable<Header>& a, const Repeatable<Header>& b) {
            return a.inner.range.start < b.inner.range.start;
        });
        // Goes from the last header upwards, comparing content rows, so it must run before the
        // gutter conversion. A header is short-lived if it touches what follows it and its level
        // is not below `bound`. For levels 1, 2, 1 on rows 0, 1, 2 with content after, the last is
        // kept and sets the bound to 1, and the two above it are marked. For levels 1 then 2
        // before content, neither is marked.
        std::size_t boundary = footer_ ? footer_->footer.start : n;
        uint32_t bound = 0;
        for (std::size_t i = headers_.size(); i-- > 0;) {
            Header& h = headers_[i].inner;
            if (h.range.end == boundary && h.level >= bound) h.short_lived = true;
            else bound = h.level;
            boundary = h.range.start;
        }
        if (has_gutter_) {
            // n rows with gutters between them make 2n - 1 tracks, and row r becomes track 2r.
            const std::size_t last_track = n == 0 ? 0 : 2 * n - 1;
            for (Repeatable<Header>& h : headers_) {
                // A header takes in the gutter below it: row 0 becomes tracks 0..2. In the last
                // row there is no such gutter, so with 3 rows a header on 2..3 becomes 4..5.
                h.inner.range = RowRange{2 * h.inner.range.start, std::min(2 * h.inner.range.end, last_track)};
            }
        }
        if (!footer_) return std::monostate{};
        Footer& footer = footer_->footer;
        // Compared in content rows, so it has to come before the footer's own conversion.
        if (footer.end != n) return err(hinted_error_at(footer_->span, hinted("footer must end at the last row")));
        if (has_gutter_) {
            const std::size_t s = footer.start;
            // The headers are sorted and already in track rows, so the last one ends at 2s exactly
            // when it stands right above the footer and has taken the gutter between them.
            // Otherwise the footer takes that gutter: start row 2 becomes track 3 instead of 4.
            const bool after_header = !headers_.empty() && headers_.back().inner.range.end == 2 * s;
            footer.start = after_header ? 2 * s : (s == 0 ? 0 : 2 * s - 1);
            footer.end = footer.end == 0 ? 0 : 2 * footer.end - 1;
        }
        return std::monostate{};
    }

    // The order of steps decides which error is seen: position, column fit, span overflow, group
    // rows, the cell's settings, the size limit, and last the slots already taken.
    SourceResult<std::monostate> place_cell(const Content& cell, Smart<CellKind> kind) {
        const typename CellElem::Fields& f = content_fields<CellElem>(cell);
        const Span span = cell.span();
        const Smart<std::size_t> x = cell_value(f.x, 1, Smart<std::size_t>::auto_());
        const Smart<std::size_t> y = cell_value(f.y, 2, Smart<std::size_t>::auto_());
        const std::size_t colspan = cell_value(f.colspan, 3, PositiveUsize{1}).value;
        const std::size_t rowspan = cell_value(f.rowspan, 4, PositiveUsize{1}).value;
        if (group_ && x.is_auto() && y.is_auto()) group_->auto_cell = true;

        HintedResult<std::size_t> position = cell_position(x, y, colspan, rowspan);
        if (!position) return err(hinted_error_at(span, std::move(position).error()));
        const std::size_t p = position.value();
        const std::size_t cx = p % c_;
        const std::size_t cy = p / c_;

        // `cx` is less than `c_`, so the subtraction cannot wrap. In 4 columns a cell at column 2
        // has room for a colspan of 2.
        if (colspan > c_ - cx) {
            return err(hinted_error_at(span, hinted("cell's colspan would cause it to exceed the available column(s)",
                                                    "try placing the cell in another position or reducing its colspan")));
        }
        // Flat index of the cell's last slot: with 3 columns, p = 4, rowspan 2 and colspan 2 it is
        // 3 + 4 + 1 = 8. Each step is checked, which also covers the smaller indices used when
        // marking merged slots.
        std::optional<std::size_t> last = checked_mul(c_, rowspan - 1);
        if (last) last = checked_add(*last, p);
        if (last) last = checked_add(*last, colspan - 1);
        if (!last) {
            return err(hinted_error_at(span, hinted("cell would span an exceedingly large position",
                                                    "try reducing the cell's rowspan or colspan")));
        }

        if (group_) {
            HintedResult<std::monostate> taken = row_group_expand(cy, rowspan);
            if (!taken) return err(hinted_error_at(span, std::move(taken).error()));
        }

        Cell finished = TRY(resolve_cell(cell, cx, cy, rowspan, kind));

        if (*last >= slots_.size()) {
            // The guard comes first because adding 1 to the largest index would wrap to zero. A
            // last slot of 7 in 3 columns needs 8 slots, raised to 9.
            const std::optional<std::size_t> end = *last == kNoIndex ? std::nullopt : round_up_rows(*last + 1);
            if (!end) return err(hinted_error_at(span, position_too_large()));
            if (*end > kMaxGridSlots) return err(size_limit_at(span));
            slots_.resize(*end);
        }
        // Automatic positions skip taken slots, so this meets cells that gave both x and y.
        if (slots_[p].tag != PendingSlot::Tag::Empty) {
            return err(hinted_error_at(span, hinted("attempted to place a second cell at column " + std::to_string(cx) +
                                                        ", row " + std::to_string(cy),
                                                    kOrderHint)));
        }
        slots_[p] = PendingSlot{PendingSlot::Tag::Cell, cells_.size()};
        cells_.push_back(std::move(finished));
        for (std::size_t k = 0; k < rowspan; ++k) {
            for (std::size_t i = 0; i < colspan; ++i) {
                // The anchor slot already holds the cell itself; the others record its flat index
                // `p`.
                if (k == 0 && i == 0) continue;
                PendingSlot& slot = slots_[p + c_ * k + i];
                if (slot.tag != PendingSlot::Tag::Empty) {
                    return err(hinted_error_at(
                        span, hinted("cell would span a previously placed cell at column " + std::to_string(cx + i) +
                                         ", row " + std::to_string(cy + k),
                                     "try specifying your cells in a different order or reducing the cell's rowspan "
                                     "or colspan")));
                }
                slot = PendingSlot{PendingSlot::Tag::Merged, p};
            }
        }
        return std::monostate{};
    }

    // ------------------------------------------------------------ positions

    bool occupied(std::size_t i) const { return i < slots_.size() && slots_[i].tag != PendingSlot::Tag::Empty; }
    // Header rows: a few sorted ranges, searched by their first row.
    bool header_row(std::size_t y) const {
        auto at = std::upper_bound(header_rows_.begin(), header_rows_.end(), y,
                                   [](std::size_t row, const RowRange& r) { return row < r.start; });
        return at != header_rows_.begin() && y < std::prev(at)->end;
    }
    bool footer_row(std::size_t y) const {
        return footer_ && y >= footer_->footer.start && y < footer_->footer.end;
    }

    // Returns the flat index of the cell's anchor. Only a cell with both coordinates automatic
    // advances the automatic index; the other cases leave it alone.
    HintedResult<std::size_t> cell_position(Smart<std::size_t> x, Smart<std::size_t> y, std::size_t colspan,
                                            std::size_t rowspan) {
        if (x.is_custom() && x.get() >= c_) {
            return err(hinted("cell could not be placed at invalid column " + std::to_string(x.get())));
        }
        // Inside a group this check is skipped, because `row_group_expand` tests the rows for that
        // case.
        if (y.is_custom() && !group_) {
            HintedResult<std::monostate> free = check_cell_row_conflict(y.get(), rowspan);
            if (!free) return err(std::move(free).error());
        }
        // The slot may already be taken; `place_cell` reports that.
        if (x.is_custom() && y.is_custom()) {
            std::optional<std::size_t> p = checked_mul(y.get(), c_);
            if (p) p = checked_add(*p, x.get());
            if (!p) return err(position_too_large());
            return *p;
        }
        if (x.is_custom()) {
            // Down column x from the open group's first row.
            std::optional<std::size_t> p = checked_mul(group_ ? group_->first_row : 0, c_);
            if (p) p = checked_add(*p, x.get());
            // Jumps over the whole footer at once but goes past taken slots and header rows one
            // row at a time. The search ends because slots past the list are free, unless the
            // index overflows first.
            while (p) {
                const std::size_t row = *p / c_;
                if (footer_row(row)) {
                    p = checked_mul(footer_->footer.end, c_);
                    if (p) p = checked_add(*p, x.get());
                } else if (occupied(*p) || header_row(row)) {
                    p = checked_add(*p, c_);
                } else {
                    return *p;
                }
            }
            return err(position_too_large());
        }
        if (y.is_custom()) {
            const std::optional<std::size_t> first = checked_mul(y.get(), c_);
            // The second check keeps the end of the row from wrapping in the loop below.
            if (!first || !checked_add(*first, c_)) return err(position_too_large());
            for (std::size_t i = *first; i < *first + c_; ++i) {
                // In a row not allocated yet the first slot is taken at once.
                if (!occupied(i)) return i;
            }
            return err(hinted("cell could not be placed in row " + std::to_string(y.get()) + " because it was full",
                              kOrderHint));
        }
        std::size_t& auto_index = current_auto();
        // Works on a copy, so a failed search leaves the index as it was.
        std::size_t i = auto_index;
        while (true) {
            // Tested on each pass because the saturating steps below can end on this value; it
            // also means `++i` cannot wrap.
            if (i == kNoIndex) return err(position_too_large());
            const std::size_t row = i / c_;
            if (occupied(i)) {
                ++i;
            } else if (header_row(row)) {
                // With 3 columns and a header on rows 0 and 1, index 1 goes to 3 and then to 6,
                // the first slot below the header.
                i = saturating_mul(row + 1, c_);
            } else if (footer_row(row)) {
                i = saturating_mul(footer_->footer.end, c_);
            } else {
                break;
            }
        }
        // A full-width cell fills all its rows, so the index jumps past them: 3 columns, rowspan 2
        // and i = 3 give 9. Otherwise it moves by the colspan, and slots covered by a rowspan are
        // skipped later as occupied.
        auto_index = colspan == c_ ? saturating_add(i, saturating_mul(c_, rowspan)) : saturating_add(i, colspan);
        return i;
    }

    // ------------------------------------------------------------ finishing

    SourceResult<CellGridRef> finish() {
        // Explicit row sizes make rows even where no cell stands, so this is the least number of
        // slots the grid must have.
        const std::optional<std::size_t> wanted = checked_mul(c_, settings_.rows.size());
        if (!wanted) return err(hinted_error_at(elem_.span(), hinted("too many rows were specified")));
        if (*wanted > kMaxGridSlots) return err(size_limit_at(elem_.span()));

        std::vector<GridSlot> entries;
        entries.reserve(std::max(slots_.size(), *wanted));
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            const PendingSlot& slot = slots_[i];
            switch (slot.tag) {
            // Each finished cell belongs to one anchor slot, so it is moved out once. Merged
            // entries keep the anchor's flat index, which stays right because entries and slots
            // share their numbering.
            case PendingSlot::Tag::Cell: entries.emplace_back(std::move(cells_[slot.value])); break;
            case PendingSlot::Tag::Merged: entries.emplace_back(Merged{slot.value}); break;
            case PendingSlot::Tag::Empty: entries.emplace_back(TRY(filler(i))); break;
            }
        }
        // With 3 columns, 4 row sizes and 6 slots, entries 6 to 11 are added as fillers.
        for (std::size_t i = entries.size(); i < *wanted; ++i) entries.emplace_back(TRY(filler(i)));
        // Exact, because both the slot list and `wanted` are multiples of `c_`.
        const std::size_t rows = entries.size() / c_;

        CellGridParts parts;
        // Horizontal lines are checked before vertical ones, and both before the footer, so that
        // is the order in which their errors win.
        parts.hlines = TRY(collect_lines(hlines_, rows, true));
        parts.vlines = TRY(collect_lines(vlines_, c_, false));
        TRY(finish_headers_footer(rows));
        parts.headers = std::move(headers_);
        if (footer_) parts.footer = Repeatable<Footer>{footer_->footer, footer_->repeat && has_top_level_cell_};
        // The settings are moved out from here on, so the fillers, which still read them, have to
        // be resolved before this.
        parts.columns = std::move(settings_.columns);
        parts.rows = std::move(settings_.rows);
        parts.column_gutter = std::move(settings_.column_gutter);
        parts.row_gutter = std::move(settings_.row_gutter);
        parts.entries = std::move(entries);
        return cell_grid_new(std::move(parts));
    }

    SourceResult<Cell> filler(std::size_t i) {
        Content cell = std::is_same_v<Fam, TableFamily> ? default_table_cell() : default_grid_cell();
        // Finished like any other cell, so the settings for this position apply to it. Its kind
        // stays automatic, unlike that of cells placed by the walk.
        return resolve_cell(std::move(cell), i % c_, i / c_, 1, Smart<CellKind>::auto_());
    }

    // ------------------------------------------------------------ helpers

    // The cell's own value, else the chain's, else the field's default.
    template <class T>
    T cell_value(const std::optional<T>& own, uint8_t id, const T& fallback) const {
        return own ? *own : style_get<T>(chain_, CellElem::kElement, id, fallback);
    }

    // `slots` raised to whole rows; none on overflow.
    std::optional<std::size_t> round_up_rows(std::size_t slots) const {
        const std::size_t rest = slots % c_;
        return rest == 0 ? std::optional<std::size_t>(slots) : checked_add(slots, c_ - rest);
    }

    Diagnostics size_limit_at(Span span) const { return hinted_error_at(span, size_limit_message(Fam::kName)); }

    // One side of step 8: the cell's side resolved, overridden when it is a
    // stroke, folded over the table's; none and unspecified end up absent.
    void finish_side(const StrokeSide& own, AbsStrokeSide table, AbsStrokeSide& slot, bool& overridden) {
        AbsStrokeSide mine;
        if (own) {
            // An explicit none becomes a set side holding no stroke, while an unspecified side
            // leaves `mine` unset. Folding can thus tell "no line" from "use the table's".
            mine = *own ? resolve_shared_stroke(*own, chain_) : OptSharedStroke<AbsStroke>();
            // Stays false for an explicit none: only a real stroke of the cell's own counts as
            // overriding.
            overridden = static_cast<bool>(*own);
        }
        AbsStrokeSide folded = fold_resolved_stroke_side(std::move(mine), std::move(table));
        if (folded && *folded) slot = std::move(folded);
    }

    // The stroke written back into the cell: the resolved one with lengths,
    // one record per distinct resolved stroke; none for an absent side.
    StrokeSide written_back(const AbsStrokeSide& side) {
        // An absent side is written back as an explicit none, not as unspecified.
        if (!side) return OptSharedStroke<Stroke>();
        const StrokeBox<AbsStroke>* key = side->get();
        for (const auto& [from, to] : written_) {
            // Compares addresses, not contents: sides that share one resolved stroke also share
            // the record written back.
            if (from.get() == key) return to;
        }
        OptSharedStroke<Stroke> out = share_stroke(stroke_abs_to_length(clone_stroke_abs((*side)->stroke)));
        // Function strokes give new records per cell; a few recent ones are
        // kept (the key is held, so its address is not reused meanwhile).
        if (written_.size() < 8) written_.emplace_back(*side, out);
        else written_[written_next_++ % 8] = {*side, out};
        return out;
    }

    const Content& elem_;
    const typename Elem::Fields& fields_;
    Engine& engine_;
    const StyleChain& chain_;
    Settings<Fam> settings_;
    // Number of content columns, gutters not counted.
    std::size_t c_ = 1;
    // The size stays a multiple of `c_`; the row checks and the final row count rely on that, so
    // any growth must be by whole rows.
    std::vector<PendingSlot> slots_;
    std::vector<Cell> cells_;
    bool has_gutter_ = false;
    // Flat index where the search for the next automatic cell outside groups starts.
    std::size_t auto_index_ = 0;
    bool has_top_level_cell_ = false;
    std::vector<PendingLine> hlines_;
    std::vector<PendingLine> vlines_;
    std::optional<OpenGroup> group_;
    // Content rows of the closed headers, sorted by first row; they do not overlap, because a
    // group may only take in empty rows.
    std::vector<RowRange> header_rows_;
    std::vector<Repeatable<Header>> headers_;
    std::optional<FinishedFooter> footer_;
    std::vector<std::pair<OptSharedStroke<AbsStroke>, OptSharedStroke<Stroke>>> written_;
    std::size_t written_next_ = 0;
};

// Synthesis: the grid stored only when resolution succeeded.
// Every compile pass realizes the whole document again, and a long table
// costs its cells' settings, placement and checks each time: the grid is
// memoised under the element (its own span included, where its errors
// point) and its chain (caches "resolve table", "resolve grid").
template <class Fam>
SourceResult<CellGridRef> resolve_memoized(const Content& elem, Engine& engine, const StyleChain& styles) {
    // A static in a template exists once per family, so tables and grids have separate caches.
    static auto* cache = new memo::Cache<SourceResult<CellGridRef>>(
        *new std::string(std::string("resolve ") + std::string(Fam::kName)));
    Sip13Hasher128 key;
    key.write_hash128(engine.library.hash());
    key.write_hash128(content_data_hash(elem));
    elem.span().hash(key);
    style_chain_hash(styles, key);
    const LibraryRef library = engine.library;
    // The work runs on an engine rebuilt from the handles the memo passes in, not on the caller's
    // `engine`, so the resolver must use `inner` throughout.
    return memo::memoized(*cache, key.finish128(), engine_memo_handles(engine), [&](const memo::Handles& h) {
        Engine inner = engine_of_handles(h, library);
        return CellGridResolver<Fam>(elem, inner, styles).run();
    });
}

template <class Fam>
SourceResult<std::monostate> synthesize(Content& elem, Engine& engine, const StyleChain& styles) {
    // A failure returns here, before the element is touched.
    CellGridRef grid = TRY(resolve_memoized<Fam>(elem, engine, styles));
    content_fields_mut<typename Fam::Elem>(elem).grid = std::move(grid);
    return std::monostate{};
}

template <class Fam>
Content default_cell() {
    // Fields left unset here are filled by `resolve_cell` from the chain and the table's settings.
    typename Fam::Cell::Fields f{content_empty_static()};
    f.colspan = PositiveUsize{1};
    f.rowspan = PositiveUsize{1};
    return content_new<typename Fam::Cell>(std::move(f));
}

} // namespace resolve_impl

} // namespace glyve
