#pragma once
// The integer and float types' constructors and methods, their shared byte
// order parameter, and the text-to-integer parser. The bytes these methods
// make live in small fixed bodies: up to 8 bytes inline for integers (more
// in one zeroed block), exactly 4 or 8 for floats.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/bytes.hpp"
#include "glyve-utils/src/result.hpp"

namespace glyve {

enum class Endianness : uint8_t { Big, Little };

// Every named `endian`, checked on removal, the last winning; each must be
// exactly "big" or "little". None when absent (callers read little).
SourceResult<std::optional<Endianness>> args_named_endian(Args& args);

enum class IntParseError : uint8_t { Empty, InvalidDigit, PosOverflow, NegOverflow };

// Digits 0-9 and letters in either case below `base` (2 to 36); one
// leading '-' or U+2212 for negative numbers, one '+' after it or alone.
Result<int64_t, IntParseError> parse_int(std::string_view text, uint32_t base) noexcept;
HintedString int_parse_error(IntParseError kind, uint32_t base);

// The float reading of a text: U+2212 as '-', one sign at most, decimal
// digits with an optional point and exponent, or inf, infinity, nan in any
// case; nothing around it. Out of range gives the nearest of infinity or
// zero.
std::optional<double> parse_float_text(std::string_view text);

// Bytes bodies of the numeric conversions.
Bytes bytes_small(std::span<const uint8_t> bytes);
Bytes bytes_zeroed(std::size_t size);

struct NativeFunc;
class Scope;

const NativeFunc& int_constructor();
void int_type_scope(Scope& scope);
const NativeFunc& float_constructor();
void float_type_scope(Scope& scope);
// `calc.abs`.
const NativeFunc& calc_abs_native();

} // namespace glyve
