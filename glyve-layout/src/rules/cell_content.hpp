#pragma once
// `show_cell_content`: what the table and grid cell rules make of a cell's
// body: padded by the cell's inset (a pad with all four sides set) when any
// side has a non-zero part, then aligned by the cell's alignment unless
// that is auto. Content, not frames: the pad and the alignment are laid
// out with the rest of the cell.

#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/layout/sides.hpp"

namespace glyve {

Content show_cell_content(Content body, const Smart<Sides<Rel>>& inset, const Smart<Alignment>& alignment);

} // namespace glyve
