#pragma once
// The accepted-type descriptions the native functions' parameter and return
// lists are built from. They are here once, not per source, because the
// library's sources are compiled in shared batches.

#include "glyve-library/src/foundations/cast.hpp"

namespace glyve {

inline CastInfo any_info() { return CastInfo::any(); }
inline CastInfo none_info() { return CastInfo::of_kind(ValueKind::None); }
inline CastInfo bool_info() { return CastInfo::of_kind(ValueKind::Bool); }
inline CastInfo int_info() { return CastInfo::of_kind(ValueKind::Int); }
inline CastInfo float_info() { return CastInfo::of_kind(ValueKind::Float); }
inline CastInfo str_info() { return CastInfo::of_kind(ValueKind::Str); }
inline CastInfo bytes_info() { return CastInfo::of_kind(ValueKind::Bytes); }
inline CastInfo array_info() { return CastInfo::of_kind(ValueKind::Array); }

} // namespace glyve
