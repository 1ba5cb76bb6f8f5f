#pragma once
// Size caps on what a document can build, defined once for the engine. Every
// builder whose output can exceed its inputs (repetition, ranges, joins,
// replacement, splitting, flattening, the writers of representations and
// messages) checks them before it allocates; going over is an ordinary error
// that names the limit.

#include <cstdint>
#include <string_view>

#include "glyve-library/src/diag/diag.hpp"

namespace glyve {

// Bytes in one string or bytes value: 256 MiB.
inline constexpr uint64_t kMaxStringBytes = uint64_t{256} * 1024 * 1024;
// Items in one array, dictionary or content sequence.
inline constexpr uint64_t kMaxCollectionItems = 8'388'608;

// FIXME(size-limit-text): the shared builder of these messages lands with
// the argument-taking work; until then, the text written once here:
// "{kind} would exceed the size limit of {limit}".
inline HintedString size_limit_message(std::string_view kind) {
    Str text(kind);
    text.append(kind == "string" || kind == "bytes" ? " would exceed the size limit of 256 MiB"
                                                    : " would exceed the size limit of 8388608 items");
    return hinted_from_message(std::move(text));
}

} // namespace glyve
