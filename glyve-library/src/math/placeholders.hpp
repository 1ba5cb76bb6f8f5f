#pragma once
// Placeholder descriptors of the math elements and functions the math
// subsystem has not built yet, for the math scope and the table of built-in
// show rules until their own work grows them in place
// (glyve-library/src/foundations/placeholder_elem.hpp).

#include "glyve-library/src/foundations/placeholder_elem.hpp"
#include "glyve-library/src/math/markup_elems.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DECL(CancelElem)
GLYVE_PLACEHOLDER_ELEM_DECL(VecElem)
GLYVE_PLACEHOLDER_ELEM_DECL(MatElem)
GLYVE_PLACEHOLDER_ELEM_DECL(CasesElem)

// The math functions, in the math scope's order.
GLYVE_PLACEHOLDER_FUNC_DECL(math_abs_native)
GLYVE_PLACEHOLDER_FUNC_DECL(math_norm_native)
GLYVE_PLACEHOLDER_FUNC_DECL(math_round_native)
GLYVE_PLACEHOLDER_FUNC_DECL(math_upright_native)
GLYVE_PLACEHOLDER_FUNC_DECL(math_serif_native)
GLYVE_PLACEHOLDER_FUNC_DECL(math_sans_native)
GLYVE_PLACEHOLDER_FUNC_DECL(math_scr_native)
GLYVE_PLACEHOLDER_FUNC_DECL(math_cal_native)
GLYVE_PLACEHOLDER_FUNC_DECL(math_frak_native)
GLYVE_PLACEHOLDER_FUNC_DECL(math_mono_native)
GLYVE_PLACEHOLDER_FUNC_DECL(math_bb_native)
GLYVE_PLACEHOLDER_FUNC_DECL(math_display_native)
GLYVE_PLACEHOLDER_FUNC_DECL(math_inline_native)
GLYVE_PLACEHOLDER_FUNC_DECL(math_script_native)
GLYVE_PLACEHOLDER_FUNC_DECL(math_sscript_native)

} // namespace glyve
