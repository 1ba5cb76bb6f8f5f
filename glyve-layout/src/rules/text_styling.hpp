#pragma once
// The text properties the strong, light-citation and emphasis rules put on
// their bodies; the inline layout sums the weight deltas along the chain
// and combines the toggles, so nested strong text adds up and nested
// emphasis switches back.

#include <cstdint>

#include "glyve-library/src/foundations/content.hpp"

namespace glyve {

Content style_weight_delta(Content body, int64_t delta);
Content style_italic_toggle(Content body);

} // namespace glyve
