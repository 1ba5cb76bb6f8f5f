#pragma once
// The representation of values: markup-like text that shows a person what a
// value is (what the `repr` function returns and messages quote).

#include <string_view>

#include "glyve-library/src/foundations/color.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

class Value;

Str repr_value(const Value& value);
// The text as a quoted string literal with escapes.
Str repr_string_literal(std::string_view text);
// A process colour's constructor call.
Str repr_color(const ProcessColor& color);

} // namespace glyve
