#include "glyve-library/src/math/placeholders.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DEF(CancelElem, "cancel")
GLYVE_PLACEHOLDER_ELEM_DEF(VecElem, "vec")
GLYVE_PLACEHOLDER_ELEM_DEF(MatElem, "mat")
GLYVE_PLACEHOLDER_ELEM_DEF(CasesElem, "cases")

GLYVE_PLACEHOLDER_FUNC_DEF(math_abs_native, "abs", "Abs")
GLYVE_PLACEHOLDER_FUNC_DEF(math_norm_native, "norm", "Norm")
GLYVE_PLACEHOLDER_FUNC_DEF(math_round_native, "round", "Round")
GLYVE_PLACEHOLDER_FUNC_DEF(math_upright_native, "upright", "Upright")
GLYVE_PLACEHOLDER_FUNC_DEF(math_serif_native, "serif", "Serif")
GLYVE_PLACEHOLDER_FUNC_DEF(math_sans_native, "sans", "Sans Serif")
GLYVE_PLACEHOLDER_FUNC_DEF(math_scr_native, "scr", "Script")
GLYVE_PLACEHOLDER_FUNC_DEF(math_cal_native, "cal", "Calligraphic")
GLYVE_PLACEHOLDER_FUNC_DEF(math_frak_native, "frak", "Fraktur")
GLYVE_PLACEHOLDER_FUNC_DEF(math_mono_native, "mono", "Monospace")
GLYVE_PLACEHOLDER_FUNC_DEF(math_bb_native, "bb", "Blackboard Bold")
GLYVE_PLACEHOLDER_FUNC_DEF(math_display_native, "display", "Display Size")
GLYVE_PLACEHOLDER_FUNC_DEF(math_inline_native, "inline", "Inline Size")
GLYVE_PLACEHOLDER_FUNC_DEF(math_script_native, "script", "Script Size")
GLYVE_PLACEHOLDER_FUNC_DEF(math_sscript_native, "sscript", "Script-Script Size")

} // namespace glyve
