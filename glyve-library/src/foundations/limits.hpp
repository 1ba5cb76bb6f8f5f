#pragma once
// Size caps on what a document can build, defined once for the engine. Every
// builder whose output can exceed its inputs (repetition, ranges, joins,
// replacement, splitting, flattening, the writers of representations and
// messages) checks them before it allocates; going over is an ordinary error
// that names the limit.

#include <cstdint>

namespace glyve {

// Bytes in one string or bytes value: 256 MiB.
inline constexpr uint64_t kMaxStringBytes = uint64_t{256} * 1024 * 1024;
// Items in one array, dictionary or content sequence.
inline constexpr uint64_t kMaxCollectionItems = 8'388'608;

} // namespace glyve
