#include "glyve-pdf/src/tags/tree.hpp"

#include <algorithm>

namespace glyve::tags {

void BBoxRecord::extend(std::size_t page, Abs x0, Abs y0, Abs x1, Abs y1) {
    if (multi_page) return;
    if (!box) {
        box = Box{page, x0, y0, x1, y1};
        return;
    }
    if (box->page != page) {
        box.reset();
        multi_page = true;
        return;
    }
    box->x0 = Abs::from_raw(std::min(box->x0.to_raw(), x0.to_raw()));
    box->y0 = Abs::from_raw(std::min(box->y0.to_raw(), y0.to_raw()));
    box->x1 = Abs::from_raw(std::max(box->x1.to_raw(), x1.to_raw()));
    box->y1 = Abs::from_raw(std::max(box->y1.to_raw(), y1.to_raw()));
}

} // namespace glyve::tags
