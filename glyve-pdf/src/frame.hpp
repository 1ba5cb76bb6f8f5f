#pragma once
// The state of the frame walk that drawing an item reads.

#include <array>
#include <cstddef>
#include <optional>

#include "glyve-library/src/foundations/length.hpp"

namespace glyve {

struct WalkPage {
    std::size_t index = 0;
    Size size;
};

struct WalkState {
    // The current transform of the drawing state: [sx ky kx sy tx ty], the
    // translation in `Abs`.
    std::array<double, 6> transform = {1, 0, 0, 1, 0, 0};
    // Known while the content is drawn on a page.
    std::optional<WalkPage> page;
};

} // namespace glyve
