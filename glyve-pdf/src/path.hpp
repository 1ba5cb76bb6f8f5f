#pragma once
// Curves of frames as paths of the PDF writer.

#include "glyve-library/src/visualize/curve.hpp"
#include "glyve-pdf/src/writer/content.hpp"

namespace glyve {

// Appends the curve's items in order, `Abs` coordinates as points; the
// builder merges repeated moves and closes by its own rules.
void curve_to_path(const Curve& curve, pdfw::Path& path);

} // namespace glyve
