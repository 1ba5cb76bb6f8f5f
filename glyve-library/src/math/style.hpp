#pragma once
// The math style functions: each returns its body with style properties of
// the equation element applied (the alphabet switches that math resolution
// reads): `bold` (9), `italic` and `upright` (10), the alphabets (7) and
// the sizes (6, then cramped 8). Each property is prepended, so the body's
// own keep precedence.

#include "glyve-library/src/foundations/func.hpp"

namespace glyve {

const NativeFunc& math_bold_native();
const NativeFunc& math_italic_native();
const NativeFunc& math_upright_native();
const NativeFunc& math_serif_native();
const NativeFunc& math_sans_native();
const NativeFunc& math_cal_native();
const NativeFunc& math_scr_native();
const NativeFunc& math_frak_native();
const NativeFunc& math_mono_native();
const NativeFunc& math_bb_native();
const NativeFunc& math_display_native();
const NativeFunc& math_inline_native();
const NativeFunc& math_script_native();
const NativeFunc& math_sscript_native();

} // namespace glyve
