#pragma once
// The value of a string literal: its text without the quotes, with escapes
// (\\ \" \n \r \t \u{…}) decoded. An escape that names no character keeps its
// own text; a backslash before any other character keeps both.

#include <string_view>

#include "glyve-utils/src/str.hpp"

namespace glyve {

// `text` is the literal as written, quotes included.
Str str_literal_get(std::string_view text);

} // namespace glyve
