/*
 * Raises the fault for a NaN met in a Scalar comparison.
 */
#include "glyve-utils/src/scalar.hpp"

#include "glyve-utils/src/fault.hpp"

namespace glyve::detail {

void scalar_nan_fault() { glyve_fault("float is NaN"); }

} // namespace glyve::detail
