/*
 * Ends a faulty path either by throwing an EngineFault or by printing to standard error and
 * aborting.
 */
#include "glyve-utils/src/fault.hpp"

#include <cstdio>
#include <cstdlib>

namespace glyve {

void glyve_fault(std::string_view text) { throw EngineFault(std::string(text)); }

void glyve_abort(std::string_view text) noexcept {
    // The precision bounds the read, since a string_view need not be null-terminated.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
    std::abort();
}

namespace detail {
void assertion_failed(const char* why, const char* file, int line) noexcept {
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, why);
    std::fflush(stderr);
    std::abort();
}
} // namespace detail

} // namespace glyve
