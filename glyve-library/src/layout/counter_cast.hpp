#pragma once
// The casts behind the counter functions: what a counter key accepts, and a
// markup value turned into a counter state (the numbers a counter is set to
// or an update function returns).
//
// A state holds up to three levels in place (headings and figures rarely
// nest deeper), so the common states allocate nothing. A state has at most
// 256 levels however it is made: a longer array is refused here rather than
// grown without bound.

#include <cstdint>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-utils/src/small_vec.hpp"

namespace glyve {

// The numbers of a counter at one point, first level first.
using CounterState = SmallVec<uint64_t, 3>;

inline constexpr std::size_t kCounterStateMaxLevels = 256;

// string, label, function, location, or selector.
CastInfo counter_key_params();

// An integer (one level) or an array of integers, each at least zero; the
// first element that fails ends the cast with its error.
HintedResult<CounterState> cast_counter_state(Value value);

} // namespace glyve
