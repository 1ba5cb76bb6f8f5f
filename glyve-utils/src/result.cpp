/*
 * Raises the fault for reading the wrong side of a Result.
 */
#include "glyve-utils/src/result.hpp"

namespace glyve::detail {

void result_bad_access(bool wanted_value) {
    glyve_fault(wanted_value ? "called value() on an error result" : "called error() on a successful result");
}

} // namespace glyve::detail
