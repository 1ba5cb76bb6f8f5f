#pragma once
// Reading numbers from text, the engine's one rule: at most one sign, then
// the digits `std::from_chars` accepts, the whole text consumed. A float
// beyond the range of a double reads as the nearest double: ±infinity when
// it is too large, ±0 when it is too small.

#include <optional>
#include <string_view>

namespace glyve {

std::optional<double> parse_f64(std::string_view text) noexcept;

} // namespace glyve
