#pragma once
// The string type of the markup language: its index rules, their messages,
// and the natives of its scope (the constructor `str`, the piecewise
// readers, the pattern searches of str_pattern.hpp and the transformations).
//
// Indices are byte offsets into the UTF-8 text. A negative index counts from
// the back (len + i). Positions between characters accept 0 to len and must
// fall on a character boundary. Messages always show the index the caller
// wrote.
//
// Clusters are extended grapheme clusters (unicode.hpp); `first`, `last`
// and `at` segment only the one cluster they give, `at` over the suffix
// from its index, so an index on a combining mark gives the cluster that
// starts with that mark.

#include <cstdint>
#include <optional>
#include <string_view>

#include "glyve-utils/src/str.hpp"

namespace glyve {

struct NativeFunc;
class Scope;

// "string index out of bounds (index: {}, len: {})"
Str str_index_error(int64_t index, std::size_t len);
// "no default value was specified and string index out of bounds (index: {}, len: {})"
Str str_index_default_error(int64_t index, std::size_t len);
// "string index {} is not a character boundary"
Str str_char_boundary_error(int64_t index);

// Resolves a position index (0 to len, on a character boundary) against
// `text`, or gives the message of the failed step.
struct StrIndex {
    std::optional<std::size_t> index;
    Str error;
};
StrIndex str_locate_index(std::string_view text, int64_t index);

// The string type's constructor and scope (methods in their fixed order).
const NativeFunc& str_constructor();
void str_type_scope(Scope& scope);

// The transformations, defined in str_transform.cpp.
const NativeFunc& str_replace_native();
const NativeFunc& str_trim_native();
const NativeFunc& str_split_native();
const NativeFunc& str_rev_native();
const NativeFunc& str_normalize_native();

} // namespace glyve
