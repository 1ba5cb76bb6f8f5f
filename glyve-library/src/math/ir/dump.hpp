#pragma once
// `math_item_dump`: an item as text, one line per item and two spaces per
// level, for the goldens and the driver: the kind and its inline payload,
// `class=`, `size=` (when not text), the set flags, `limits=` (when not
// never), `lspace=`/`rspace=` in em, then stretch requests and `mid=`;
// nested items follow, labelled by their slot (`base:`, `t:`, `num:`, ...).

#include <string>

#include "glyve-library/src/math/ir/item.hpp"

namespace glyve {

std::string math_item_dump(const MathItem& item);

} // namespace glyve
