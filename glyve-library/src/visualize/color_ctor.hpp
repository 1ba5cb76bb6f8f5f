#pragma once
// The colour constructors (`luma`, `oklab`, `oklch`, `color.linear-rgb`,
// `rgb`, `cmyk`, `color.hsl`, `color.hsv`), the `components` method, the
// spot colorant constructor `color.spot`, and hex colour strings.
//
// Every constructor reads its positional arguments the same way: `rgb`
// first takes a string or symbol from anywhere among them as a hex colour;
// then a colour anywhere wins and is converted to the constructor's space
// (a spot colour through its lightened fallback); only then are the
// components read in declared order, each cast and range-checked by its
// kind and stored unclamped. Named arguments are never consulted, so what
// is left over is reported as unexpected. The colour scope
// (../foundations/color_scope.cpp) binds these records by name.

#include <string_view>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/color.hpp"

namespace glyve {

struct NativeFunc;

// A colour value, process or spot.
GLYVE_DECLARE_CAST(Color)

// "#rrggbb", "rrggbbaa", "#rgb", "rgba", ...: an opaque-by-default `Rgb`
// colour, or "color string contains non-hexadecimal letters" / "color
// string has wrong length" (in that order of checking).
Result<ProcessColor, std::string_view> parse_hex_color(std::string_view text);

// The colour function of that name in the colour scope ("luma", "oklab",
// "oklch", "linear-rgb", "rgb", "cmyk", "hsl", "hsv", "components"), or
// null for the functions whose bodies come with the colour methods.
const NativeFunc* color_ctor_native(std::string_view name);

// `color.spot`: "SpotColorant::construct".
const NativeFunc& spot_construct_native();

} // namespace glyve
