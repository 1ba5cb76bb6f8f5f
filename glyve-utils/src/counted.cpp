/*
 * Ends the run when Counted::retain meets a count out of range.
 */
#include "glyve-utils/src/counted.hpp"

#include "glyve-utils/src/fault.hpp"

namespace glyve::detail {

void refcount_overflow() noexcept { glyve_abort("reference count overflow"); }

} // namespace glyve::detail
