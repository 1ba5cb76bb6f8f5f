#pragma once
// The page counter of page finishing: the logical number of the page being
// finished, moved by the page-counter updates laid out on it. A finished
// page's frame is walked in item order, groups depth first; the start tag
// of every `CounterUpdateElem` of the page counter is applied to a
// one-number state holding the logical number, whose first number (1 when
// the update empties it) becomes the new logical number. The first failing
// update ends the walk with its errors; the updates after it are not
// applied.

#include <cstddef>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/frame.hpp"

namespace glyve {

struct Engine;

struct PageCounter {
    std::size_t logical = 1;
};

SourceResult<void> page_counter_apply_updates(PageCounter& counter, Engine& engine, const Frame& frame);
// Whether the walk would apply an update: a start tag of a page-counter
// update anywhere in the frame.
bool frame_has_page_counter_updates(const Frame& frame);

} // namespace glyve
