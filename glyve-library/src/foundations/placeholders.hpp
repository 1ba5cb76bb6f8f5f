#pragma once
// Placeholder descriptors of foundation functions whose bodies later work
// brings: `plugin`, `target` and the integer, rounding and comparison
// functions of `calc` (glyve-library/src/foundations/placeholder_elem.hpp).

#include "glyve-library/src/foundations/placeholder_elem.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_FUNC_DECL(plugin_native)
GLYVE_PLACEHOLDER_FUNC_DECL(target_native)

// `calc`, in the module's order.
GLYVE_PLACEHOLDER_FUNC_DECL(calc_fact_native)
GLYVE_PLACEHOLDER_FUNC_DECL(calc_perm_native)
GLYVE_PLACEHOLDER_FUNC_DECL(calc_binom_native)
GLYVE_PLACEHOLDER_FUNC_DECL(calc_gcd_native)
GLYVE_PLACEHOLDER_FUNC_DECL(calc_lcm_native)
GLYVE_PLACEHOLDER_FUNC_DECL(calc_floor_native)
GLYVE_PLACEHOLDER_FUNC_DECL(calc_ceil_native)
GLYVE_PLACEHOLDER_FUNC_DECL(calc_trunc_native)
GLYVE_PLACEHOLDER_FUNC_DECL(calc_fract_native)
GLYVE_PLACEHOLDER_FUNC_DECL(calc_round_native)
GLYVE_PLACEHOLDER_FUNC_DECL(calc_clamp_native)
GLYVE_PLACEHOLDER_FUNC_DECL(calc_min_native)
GLYVE_PLACEHOLDER_FUNC_DECL(calc_max_native)
GLYVE_PLACEHOLDER_FUNC_DECL(calc_even_native)
GLYVE_PLACEHOLDER_FUNC_DECL(calc_odd_native)

} // namespace glyve
