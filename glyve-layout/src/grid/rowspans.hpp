#pragma once
// Cells spanning several rows.
//
// Such a cell cannot be laid out with any one row: its height in a region is
// only known once the rows it spans there are placed. So the cell becomes a
// `PendingRowspan` when its first row is laid out; finishing a region adds
// the heights of its rows there (one height per region from its first one
// on); and once its last row's last piece is finished, the cell is laid out
// into regions of exactly those heights and its frames are paired with the
// region frames, the first at its first row's offset, every later one just
// below that region's repeated header. Whatever is still pending at the end
// of the run (rows that never got placed) is laid out then.
//
// The other direction: the cell's content may need more than its rows
// give. The last auto row it spans measures it and grows by what is
// missing, less the fixed rows after it. With gutter, a gutter row at a
// region break disappears, so what the rows after the auto row give
// depends on where the breaks fall, which depends on how much the auto row
// grows: the rowspan simulation replays the rows after it over the coming
// regions a few times (at most `kRowspanSimulationTries`) until the growth
// settles, and otherwise grows as if every gutter row were lost.
//
// The simulator copies the regions' numbers only (heights, the position in
// the layouter's backlog), never frames, and recomputes repeated header
// and footer heights for the regions it visits. Every loop over regions
// stops once the regions cannot progress, so a last region of fixed height
// always ends it.

#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

#include "glyve-library/src/foundations/length.hpp"
#include "glyve-utils/src/small_vec.hpp"

namespace glyve {

// No region holds one of the rowspan's rows yet.
inline constexpr std::size_t kNoRegion = std::numeric_limits<std::size_t>::max();
inline constexpr int kRowspanSimulationTries = 5;

struct PendingRowspan {
    std::size_t x = 0;
    std::size_t y = 0;
    // Of the row layout that created it: a repeated header's copy differs.
    std::size_t disambiguator = 0;
    // Effective: gutter rows included.
    std::size_t rowspan = 1;
    Abs dx;
    // Its first row's offset within its first region.
    Abs dy;
    std::size_t first_region = kNoRegion;
    Abs region_full;
    // Most rowspans touch one or two regions.
    SmallVec<Abs, 4> heights;
    std::optional<std::size_t> max_resolved_row;
    bool is_effectively_unbreakable = false;
    bool is_being_repeated = false;

    std::size_t last_row() const noexcept { return y + rowspan - 1; }
    bool spans(std::size_t row) const noexcept { return row >= y && row <= last_row(); }
};

// Heights of a multi-row cell set aside while its last auto row is
// measured, for the rowspan simulation.
struct SetAsideRowspan {
    std::size_t first_row = 0;
    std::size_t rowspan = 1;
    std::vector<Abs> heights;
};

// The regions as the rowspan simulation sees them, advancing through the
// layouter's backlog by position.
struct RowspanSimulator {
    Abs current;
    Abs full;
    // The next backlog entry of the layouter's regions.
    std::size_t backlog_at = 0;
    std::optional<Abs> last;
    bool could_progress_at_top = false;
    Abs initial_after_repeats;
    Abs header_height;
    Abs footer_height;
    std::size_t disambiguator = 0;
    // The spanned height so far and the latest gutter row's part of it.
    Abs total_spanned;
    Abs latest_spanned_gutter;
};

// Removes `amount` from the end of `sizes`: whole sizes while it covers
// them, then part of the last one.
void trim_sizes_from_end(std::vector<Abs>& sizes, Abs amount);

} // namespace glyve
