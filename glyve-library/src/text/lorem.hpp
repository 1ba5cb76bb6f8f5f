#pragma once
// `lorem`: blind text of a given number of words, the same for the same
// count in every run and on every machine.

#include <cstddef>

#include "glyve-library/src/foundations/func.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

// The most words one call makes: words are at most 15 bytes plus a space,
// so this many still fit the string cap.
inline constexpr std::size_t kLoremMaxWords = 16'777'216;

// `words` words (at most `kLoremMaxWords`).
Str lorem_text(std::size_t words);

const NativeFunc& lorem_native();

} // namespace glyve
