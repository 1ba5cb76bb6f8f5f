#pragma once
// `frame_dump`: a frame as text, one item per line, nested items indented
// under their group. Sizes and positions are in points with three decimals,
// locations their low 32 bits as 8 hex digits, so the text is the same for
// the same frame on every run and every thread count; layout tests compare
// whole frames through it.

#include <string>

#include "glyve-library/src/foundations/frame.hpp"

namespace glyve {

std::string frame_dump(const Frame& frame);

} // namespace glyve
