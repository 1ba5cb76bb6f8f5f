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
// Slots of one table or grid, fillers and spanned slots included.
inline constexpr uint64_t kMaxGridSlots = 1'048'576;

// The cap a kind of value is held to, as messages name it: "256 MiB" for
// "string" and "bytes", "1048576 cells" for "table" and "grid", "8388608
// items" for arrays, dictionaries and content.
inline std::string_view size_limit_text(std::string_view kind) noexcept {
    if (kind == "string" || kind == "bytes") return "256 MiB";
    if (kind == "table" || kind == "grid") return "1048576 cells";
    return "8388608 items";
}

// The one text of going over a cap: "{kind} would exceed the size limit of
// {limit}". Repetition names the same limit in its hint.
inline HintedString size_limit_message(std::string_view kind) {
    Str text(kind);
    text.append(" would exceed the size limit of ");
    text.append(size_limit_text(kind));
    return hinted_from_message(std::move(text));
}

} // namespace glyve
