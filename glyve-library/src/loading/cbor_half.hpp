#pragma once
// Half-precision floats of CBOR (IEEE 754 binary16), both ways.

#include <cstdint>
#include <optional>

namespace glyve {

double cbor_half_to_double(uint16_t half) noexcept;
// The half that reads back to exactly `f` (NaN: the default quiet NaN only).
std::optional<uint16_t> cbor_half_exact(double f) noexcept;

} // namespace glyve
