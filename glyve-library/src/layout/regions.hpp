#pragma once
// Where layout may place content. `Regions`: the size of the current region,
// its full height, the heights of the regions that follow (`backlog`, then
// `last` repeated for ever when set) and whether the result must fill the
// width and height. `LayoutRegion` is one region alone, `Fragment` the
// frames laid out into regions, one per region used. The layout entry points
// that take them are the driver's routines (glyve/src/routines.hpp).

#include <optional>
#include <vector>

#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/length.hpp"

namespace glyve {

struct LayoutRegion {
    Size size;
    Axes<bool> expand{false, false};
};

struct Regions {
    Size size;
    Abs full;
    std::vector<Abs> backlog;
    std::optional<Abs> last;
    Axes<bool> expand{false, false};

    // One region of that size, with nothing after it.
    static Regions one(Size size, Axes<bool> expand) { return Regions{size, size.height, {}, std::nullopt, expand}; }
};

using Fragment = std::vector<Frame>;

// Whether laying out further could reach a region of another size: a
// backlog remains, or `last` is set and differs from the current height.
inline bool regions_can_progress(const Regions& regions) {
    if (!regions.backlog.empty()) return true;
    return regions.last && !(*regions.last == regions.size.height);
}

// Moves on to the next region: the first backlog height, else `last`; with
// neither, the same region again.
inline void regions_next(Regions& regions) {
    if (!regions.backlog.empty()) {
        regions.size.height = regions.backlog.front();
        regions.full = regions.backlog.front();
        regions.backlog.erase(regions.backlog.begin());
    } else if (regions.last) {
        regions.size.height = *regions.last;
        regions.full = *regions.last;
    }
}

} // namespace glyve
