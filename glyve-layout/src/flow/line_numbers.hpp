#pragma once
// Paragraph line numbers: once a column of a page flow is finished, every
// numbered line has left a `ParLineMarker` start tag at its baseline, and
// `place_line_numbers` puts one number per visual line into the margin
// beside the column. Each number steps the marker's counter where it is
// laid out, so the count runs on across columns and pages; with the scope
// "page" the first column of each page first sets it back to 0.

#include <cstddef>
#include <utility>
#include <variant>
#include <vector>

#include "glyve-layout/src/flow/flow.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/introspection/locator.hpp"

namespace glyve {

// How a number (or the page reset) is laid out: `layout_frame`'s
// signature, so tests can measure numbers without fonts.
using LineNumberLayoutFn = SourceResult<Frame> (*)(Engine& engine, const Content& content, Locator& locator,
                                                   StyleChain styles, const LayoutRegion& region);

// Adds the numbers of the column with index `column` to its frame: they
// stand left of 0 or right of the frame's width, which keeps its size.
SourceResult<std::monostate> place_line_numbers(Engine& engine, const FlowConfig& config,
                                                const FlowLineNumbers& numbers, const Locator& locator,
                                                std::size_t column, Frame& frame,
                                                LineNumberLayoutFn layout = nullptr);

// The line markers of a frame with their vertical offsets, depth first in
// item order through its groups (group transforms not applied).
std::vector<std::pair<double, Content>> find_line_markers(const Frame& frame);

} // namespace glyve
