#include "glyve-library/src/foundations/placeholders.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_FUNC_DEF(plugin_native, "plugin", "Plugin")
GLYVE_PLACEHOLDER_FUNC_DEF(target_native, "target", "Target")

GLYVE_PLACEHOLDER_FUNC_DEF(calc_fact_native, "fact", "Factorial")
GLYVE_PLACEHOLDER_FUNC_DEF(calc_perm_native, "perm", "Permutation")
GLYVE_PLACEHOLDER_FUNC_DEF(calc_binom_native, "binom", "Binomial")
GLYVE_PLACEHOLDER_FUNC_DEF(calc_gcd_native, "gcd", "Greatest Common Divisor")
GLYVE_PLACEHOLDER_FUNC_DEF(calc_lcm_native, "lcm", "Least Common Multiple")
GLYVE_PLACEHOLDER_FUNC_DEF(calc_floor_native, "floor", "Round down")
GLYVE_PLACEHOLDER_FUNC_DEF(calc_ceil_native, "ceil", "Round up")
GLYVE_PLACEHOLDER_FUNC_DEF(calc_trunc_native, "trunc", "Truncate")
GLYVE_PLACEHOLDER_FUNC_DEF(calc_fract_native, "fract", "Fractional")
GLYVE_PLACEHOLDER_FUNC_DEF(calc_round_native, "round", "Round")
GLYVE_PLACEHOLDER_FUNC_DEF(calc_clamp_native, "clamp", "Clamp")
GLYVE_PLACEHOLDER_FUNC_DEF(calc_min_native, "min", "Minimum")
GLYVE_PLACEHOLDER_FUNC_DEF(calc_max_native, "max", "Maximum")
GLYVE_PLACEHOLDER_FUNC_DEF(calc_even_native, "even", "Even")
GLYVE_PLACEHOLDER_FUNC_DEF(calc_odd_native, "odd", "Odd")

} // namespace glyve
