#pragma once
// The math style functions: each returns its body with style properties of
// the equation element applied (the alphabet switches that math resolution
// reads). So far `bold` (property 9, true) and `italic` (property 10, true).

#include "glyve-library/src/foundations/func.hpp"

namespace glyve {

const NativeFunc& math_bold_native();
const NativeFunc& math_italic_native();

} // namespace glyve
