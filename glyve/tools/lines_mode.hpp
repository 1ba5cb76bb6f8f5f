#pragma once
// The driver's `--lines` mode: every paragraph among realized top-level
// pairs laid out on its own, one printed line per line frame. Kept apart
// from the driver's main file, whose math includes would clash with the
// paragraph records.

#include <span>
#include <string>
#include <vector>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-realize/src/arenas.hpp"

namespace glyve {
struct Engine;
}

namespace glyve::tools {

// `--test-lines`: the test lines (glyve-layout/src/flow/testing) in place of
// inline layout for the rest of the run.
void install_test_lines();

// `par P line L: W×H^B |text|` per line (points, two decimals; the texts of
// the line's text items in frame order, U+FFFC for a nested frame); the
// first paragraph first in its container, later ones after a paragraph or
// after something else, none expanded. The errors of a realization or a
// layout.
SourceResult<std::vector<std::string>> paragraph_lines(Engine& engine, std::span<const Pair> realized,
                                                       double width_pt);

} // namespace glyve::tools
