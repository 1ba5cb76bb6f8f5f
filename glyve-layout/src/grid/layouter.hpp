#pragma once
// `GridLayouter`: the state of one grid or table layout run, from a resolved
// `CellGrid` to one frame per region.
//
// One layouter per call and nothing shared between calls, so page workers
// may run several at once; the cell grid is borrowed read only. The run:
// column widths are fixed once for all regions (columns.cpp), rows are laid
// out one by one into the current region (rows.cpp), breaking auto rows
// across regions and keeping unbreakable groups together, and every region
// is finished into a frame when the next one is needed and once at the end
// (finish.cpp). Track indices follow the grid's gutter convention: with a
// gutter, even tracks are content and odd ones gutter, and a cell spanning
// n content tracks spans 2n − 1 tracks.
//
// Lengths never become NaN (the `Abs` arithmetic gives 0 instead), and every
// fit goes through `abs_fits` with the tolerance of 1e-4 raw units, so a
// row that fits up to rounding is never moved on.
//
// Headers and footers repeat in every region the grid continues into
// (repeated.cpp), and each finished region gets its cell fills and grid
// lines once all regions are done (lines.cpp). Cells spanning rows are
// laid out over their rows once those are placed (rowspans.hpp).

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "glyve-layout/src/containers/flow_entry.hpp"
#include "glyve-layout/src/containers/layout_lengths.hpp"
#include "glyve-layout/src/grid/rowspans.hpp"
#include "glyve-library/src/introspection/locator.hpp"
#include "glyve-library/src/layout/grid/cell_grid.hpp"

namespace glyve {

// ------------------------------------------------------------ lengths

// A relative length resolved against the styles and `base`: a ratio product
// or an em product that is not finite counts as 0, the absolute part stays.
Abs grid_resolve_rel(const Rel& rel, const StyleChain& styles, Abs base);

// ------------------------------------------------------------ records

struct LaidFrameRow {
    Frame frame;
    std::size_t y = 0;
    // The row's last piece (a row broken over regions has several).
    bool is_last = true;
};

struct LaidFractionalRow {
    Fraction fr;
    std::size_t y = 0;
    std::size_t disambiguator = 0;
};

using LaidRow = std::variant<LaidFrameRow, LaidFractionalRow>;

struct PlacedRow {
    Abs height;
    std::size_t y = 0;
};

struct RegionHeaderInfo {
    std::size_t repeated_header_rows = 0;
    std::size_t last_repeated_header_end = 0;
    Abs repeated_header_height;
};

struct GridRowState {
    // Set while headers are measured as they are placed.
    std::optional<Abs> current_row_height;
    bool in_active_repeatable = false;
    bool is_being_repeated = false;
};

struct UnbreakableGroup {
    struct Row {
        std::size_t y = 0;
        Abs height;
    };
    std::vector<Row> rows;
    Abs height;
};

struct GridLayouter {
    const CellGrid* grid = nullptr;
    Regions regions;
    StyleChain styles;
    Span span = Span::detached();
    // Indexed like the grid's slots; empty on merged slots.
    std::vector<std::optional<Locator>> locators;
    // The data hashes of the cells' tag copies, laid out and repeated, also
    // indexed like the slots and filled on first use: a cell is measured and
    // laid out several times, and its copy's hash never changes.
    std::vector<std::array<Hash128, 2>> tag_keys;
    // The bodies' locators under the cells' own (without disambiguator),
    // indexed like the slots and filled on first use, for the same reason.
    std::vector<std::optional<Locator>> body_locators;
    std::vector<Abs> rcols;
    Abs width;
    bool is_rtl = false;
    // How a cell body is laid out: the flow's entry, a stand-in in tests.
    FlowFragmentFn layout_body = &flow_layout_fragment;

    std::vector<LaidRow> lrows;
    Size initial;
    Abs initial_after_repeats;
    std::size_t current_repeated_header_rows = 0;
    std::size_t current_last_repeated_header_end = 0;
    Abs repeating_header_height;
    std::vector<Abs> repeating_header_heights;
    Abs footer_height;
    bool could_progress_at_top = false;
    std::optional<std::size_t> orphan_snapshot;

    GridRowState row_state;
    std::vector<std::vector<PlacedRow>> rrows;
    std::vector<Frame> finished;
    std::vector<RegionHeaderInfo> finished_header_rows;
    // In creation order.
    std::vector<PendingRowspan> rowspans;
    // Headers by index into the grid's list. The repeating ones are in
    // increasing level, so a new header cuts them by truncation; the pending
    // ones are the last group placed, not yet confirmed by a following row;
    // the upcoming ones are the list from this index on.
    std::vector<std::size_t> repeating_headers;
    std::vector<std::size_t> pending_headers;
    std::size_t upcoming_headers = 0;
    std::size_t unbreakable_rows_left = 0;

    // --- track geometry
    bool is_gutter_track(std::size_t index) const noexcept { return grid->has_gutter && index % 2 == 1; }
    std::size_t effective_span(std::size_t own) const noexcept { return grid->has_gutter ? 2 * own - 1 : own; }
    Abs cell_width(std::size_t x, std::size_t colspan) const;
    Abs horizontal_position(Abs dx, Abs cell_w) const;
    bool may_progress_with_repeats() const;

    // --- run (layouter.cpp)
    SourceResult<std::monostate> run(Engine& engine);
    void flush_orphans();
    Locator cell_locator(std::size_t x, std::size_t y, std::size_t disambiguator) const;
    Hash128* cell_tag_key(std::size_t x, std::size_t y, bool repeated);
    // The slot keeping the body's locator for `cell_locator(x, y,
    // disambiguator)`; none with a disambiguator (a rowspan's later piece).
    std::optional<Locator>* cell_body_locator(std::size_t x, std::size_t y, std::size_t disambiguator);
    void push_finished_region(Frame frame, std::vector<PlacedRow> rows, RegionHeaderInfo info);

    // --- columns (columns.cpp)
    SourceResult<std::monostate> measure_columns(Engine& engine);

    // --- rows (rows.cpp)
    SourceResult<std::monostate> layout_row(std::size_t y, Engine& engine, std::size_t disambiguator);
    SourceResult<std::monostate> layout_row_with_state(std::size_t y, Engine& engine, std::size_t disambiguator,
                                                       GridRowState state);
    SourceResult<Frame> layout_single_row(Engine& engine, std::size_t disambiguator, Abs height, std::size_t y);
    SourceResult<std::monostate> layout_multi_row(Engine& engine, std::size_t disambiguator, std::vector<Abs> heights,
                                                  std::size_t y);
    void push_row(Frame frame, std::size_t y, bool is_last);
    SourceResult<std::optional<std::vector<Abs>>> measure_auto_row(Engine& engine, std::size_t disambiguator,
                                                                   std::size_t y, bool can_skip,
                                                                   std::size_t unbreakable_left,
                                                                   const UnbreakableGroup* group);
    SourceResult<UnbreakableGroup> simulate_unbreakable_group(std::size_t first, std::optional<std::size_t> amount,
                                                              Abs base, Engine& engine, std::size_t disambiguator);

    // --- finishing (finish.cpp)
    SourceResult<std::monostate> finish_region(Engine& engine, bool last);

    // --- repeated headers and footers (repeated.cpp)
    // The group of consecutive headers starting with the next upcoming one,
    // which contains row `y`; gives the row after it.
    SourceResult<std::size_t> handle_header_group(std::size_t y, Engine& engine);
    // Places a run of new headers; whether an orphan snapshot was taken.
    SourceResult<bool> layout_new_headers(std::span<const Repeatable<Header>> headers, bool short_lived,
                                          Engine& engine);
    // The repeating and pending headers at the top of a new region.
    SourceResult<std::monostate> layout_active_headers(Engine& engine);
    // The repeated footer's height in the current region, pushing empty
    // regions while it does not fit and the regions can progress.
    SourceResult<std::monostate> fit_footer(Engine& engine, std::size_t disambiguator);
    // The repeated footer where the row walk reaches it.
    SourceResult<std::monostate> layout_footer_in_place(Engine& engine);
    // The repeated footer at the bottom of a region without it; whether it
    // was placed.
    SourceResult<bool> place_footer_at_bottom(Engine& engine);
    // Rows laid out as one header or footer instance; their total height.
    SourceResult<Abs> layout_repeatable_rows(std::size_t start, std::size_t end, Engine& engine,
                                             std::size_t disambiguator, bool repeated);
    // The height of rows start..end measured as one unbreakable group.
    SourceResult<Abs> simulate_rows(std::size_t start, std::size_t end, Engine& engine, std::size_t disambiguator);
    // A region left empty: a zero-sized frame without rows.
    void push_empty_region();
    // --- rowspans (rowspans.cpp): recorded when their first row is laid
    // out, given their heights while regions finish, laid out when their
    // last row's last piece is finished (or at the end of the run).
    void record_pending_rowspans(std::size_t y, std::size_t disambiguator);
    void mark_unbreakable_rowspans(std::size_t y);
    // The laid rows from `from` on are being withdrawn (an orphaned header).
    void forget_rowspans_of_withdrawn_rows(std::size_t from);
    void add_row_to_rowspans(std::size_t region, Abs pos, Abs height, std::size_t y, bool is_last);
    SourceResult<std::monostate> layout_complete_rowspans(Engine& engine, Frame& region, Abs header_height,
                                                          std::size_t y, bool is_last, bool footer_placed_here);
    SourceResult<std::monostate> layout_remaining_rowspans(Engine& engine);
    // `current`: the frame of the region being finished (none at the end).
    SourceResult<std::monostate> layout_rowspan(const PendingRowspan& rowspan, Frame* current,
                                                Abs current_header_height, Engine& engine);
    // The backlog and last height a breakable cell is measured with: less
    // the repeated headers and footer where the region has them.
    struct BacklogAfterRepeats {
        std::vector<Abs> backlog;
        std::optional<Abs> last;
    };
    BacklogAfterRepeats backlog_after_repeats(bool breakable) const;
    std::optional<std::size_t> last_auto_row(std::size_t first, std::size_t last) const;
    // The relative rows after `after` up to `last`, resolved against the
    // full height; gutter rows left out when `content_only`.
    Abs relative_rows_between(std::size_t after, std::size_t last, bool content_only) const;
    // A multi-row cell in the last auto row it spans: the heights to merge
    // (empty when it has none, or they were set aside), none when nothing
    // of it fits here.
    SourceResult<std::optional<std::vector<Abs>>> measure_rowspan(Engine& engine, std::size_t disambiguator,
                                                                  const Cell& cell, GridPos at, std::size_t y,
                                                                  bool can_skip, std::size_t unbreakable_left,
                                                                  const UnbreakableGroup* group,
                                                                  std::vector<SetAsideRowspan>& aside);
    SourceResult<std::monostate> simulate_rowspans(Engine& engine, std::size_t y, std::size_t unbreakable_left,
                                                   const UnbreakableGroup* group, std::vector<Abs>& result,
                                                   std::vector<SetAsideRowspan> aside);
    void consume_simulated_growth(RowspanSimulator& sim, Abs extra, Abs repeats) const;
    SourceResult<Abs> simulate_spanned_rows(const RowspanSimulator& prepared, std::size_t y,
                                            std::size_t max_spanned_row, Abs amount, Abs max_expand,
                                            std::size_t unbreakable_left, Engine& engine);
    SourceResult<std::monostate> simulate_next_region(RowspanSimulator& sim, Engine& engine);
    // --- lines and fills (lines.cpp): drawn into every finished frame,
    // below the cells.
    void render_lines_and_fills();
};

// Restores the row state on every way out of a row's layout.
class GridRowStateGuard {
public:
    GridRowStateGuard(GridLayouter& layouter, GridRowState state) : layouter_(layouter), saved_(layouter.row_state) {
        layouter_.row_state = state;
    }
    ~GridRowStateGuard() { layouter_.row_state = saved_; }
    GridRowStateGuard(const GridRowStateGuard&) = delete;
    GridRowStateGuard& operator=(const GridRowStateGuard&) = delete;

private:
    GridLayouter& layouter_;
    GridRowState saved_;
};

GridLayouter grid_layouter_new(const CellGrid& grid, const Regions& regions, const Locator& locator,
                               StyleChain styles, Span span);
// Runs the layouter and gives its finished frames.
SourceResult<Fragment> grid_layouter_layout(GridLayouter layouter, Engine& engine);

// Lays one cell's body out; a table or grid cell element gets a private copy
// with its repeated flag and a location as its tag element, and the
// fragment its start and end tags (both at the front of the first frame,
// every frame marked with the cell's location as parent, when there are
// several frames). `tag_key`, when given, keeps the copy's data hash from
// call to call (zero until the first), and `body_locator` the body's
// locator under `locator` (empty until the first).
SourceResult<Fragment> grid_layout_cell(const Cell& cell, Engine& engine, const Locator& locator, StyleChain styles,
                                        const Regions& regions, bool repeated, FlowFragmentFn layout_body,
                                        Hash128* tag_key = nullptr, std::optional<Locator>* body_locator = nullptr);
// The sizes of the frames `grid_layout_cell` gives, with the same locations
// taken: the flow's own bodies are measured without a frame copied out of
// the layout cache. Other bodies are laid out, and their frames come along.
struct CellMeasure {
    std::vector<Size> sizes;
    std::optional<Fragment> frames;
};
SourceResult<CellMeasure> grid_measure_cell(const Cell& cell, Engine& engine, const Locator& locator,
                                            StyleChain styles, const Regions& regions, bool repeated,
                                            FlowFragmentFn layout_body, Hash128* tag_key = nullptr,
                                            std::optional<Locator>* body_locator = nullptr);

} // namespace glyve
