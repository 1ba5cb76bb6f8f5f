#pragma once

#include <cstdint>

namespace glyve {

// Whether a diagnostic stops the compilation (error) or is only reported.
enum class Severity : uint8_t { Error, Warning };

} // namespace glyve
