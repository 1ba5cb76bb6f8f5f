#pragma once
// The binary operators of the markup language on values, and the one
// ordering of values. Each operator switches once on the pair of variant
// numbers; every pair it does not list falls to that operator's one
// message builder, so the messages name the long type names in one fixed
// order per operator. Operands are consumed; shared buffers are made unique
// before an in-place append. Errors are a message and its hints; none of
// these routines fails on a float result (plain floats keep NaN, layout
// quantities turn NaN components into 0).

#include <compare>
#include <cstdint>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-utils/src/result.hpp"

namespace glyve {

class Args;
class Dict;

using OpResult = HintedResult<Value>;

// Addition and subtraction.
OpResult ops_add(Value lhs, Value rhs);
OpResult ops_sub(Value lhs, Value rhs);
// Multiplication and division.
OpResult ops_mul(Value lhs, Value rhs);
OpResult ops_div(Value lhs, Value rhs);
// Booleans only.
OpResult ops_and(Value lhs, Value rhs);
OpResult ops_or(Value lhs, Value rhs);
// Structural equality; never fails.
Value ops_eq(Value lhs, Value rhs);
Value ops_neq(Value lhs, Value rhs);
// Whether `lhs` is in `rhs`: a substring, a key, a module binding, a regex
// match or an array item; none when containment does not apply.
std::optional<bool> ops_contains(const Value& lhs, const Value& rhs);
OpResult ops_in(Value lhs, Value rhs);
OpResult ops_not_in(Value lhs, Value rhs);
// The join of markup sequences, code blocks and loop bodies; none joins
// with anything. Narrower than `+`.
Result<Value, Str> ops_join(Value lhs, Value rhs);
// The ordering operators over `compare_values`.
OpResult ops_lt(Value lhs, Value rhs);
OpResult ops_leq(Value lhs, Value rhs);
OpResult ops_gt(Value lhs, Value rhs);
OpResult ops_geq(Value lhs, Value rhs);

// The one ordering of values; reads without consuming. The failure is a
// plain message.
Result<std::strong_ordering, Str> compare_values(const Value& lhs, const Value& rhs);
Result<std::strong_ordering, Str> float_cmp(double lhs, double rhs);
Result<std::strong_ordering, Str> length_cmp(Length lhs, Length rhs);
Result<std::strong_ordering, Str> rel_length_cmp(Rel lhs, Rel rhs);
// Two lengths as (absolute, em) pairs: by the absolute parts when both em
// parts are 0, by the em parts when both absolute parts are 0, else none.
// The inputs are never NaN.
std::optional<std::strong_ordering> scalar_pair_cmp(double a1, double a2, double b1, double b2) noexcept;

// The collection combinations shared by `+` and joining; each checks the
// size caps before it allocates.
HintedResult<Str> str_concat(Str lhs, Str rhs);
HintedResult<Bytes> bytes_concat(Bytes lhs, Bytes rhs);
HintedResult<Array> array_concat(Array lhs, Array rhs);
Dict dict_merge(Dict lhs, Dict rhs);
Args args_join(Args lhs, Args rhs);

// Two alignments made one: a horizontal and a vertical one; else a message.
Result<Alignment, Str> alignment_add(Alignment lhs, Alignment rhs);
// None when the seconds leave 64 bits.
std::optional<Duration> duration_add(Duration lhs, Duration rhs) noexcept;
// The datetime moved forward by seconds and nanoseconds (same sign); none
// when a date leaves years -9999 to 9999. Times wrap around midnight.
std::optional<Datetime> datetime_add_duration(const Datetime& dt, int64_t seconds, int32_t nanoseconds) noexcept;

// Repetitions: count copies in a row, checked against the size caps.
HintedResult<Str> str_repeat(const Str& text, std::size_t count);
HintedResult<Array> array_repeat(const Array& items, std::size_t count);
HintedResult<Content> content_repeat(Content content, std::size_t count);
// The quotient of two lengths / relative lengths as a number, else a
// plain message.
Result<double, Str> length_div_length(Length lhs, Length rhs);
Result<double, Str> rel_div_rel(Rel lhs, Rel rhs);
// A float number of seconds to the nearest nanosecond (ties to even); none
// when it is not finite or leaves the 64-bit seconds range.
std::optional<Duration> duration_from_secs_f64(double seconds) noexcept;

// What the calculation functions report when a decimal meets a float.
HintedString decimal_float_error();

// A symbol as the text of its current variant.
Str symbol_display(const Symbol& symbol);

} // namespace glyve
