#pragma once
// Colours as CSS writes them, for SVG drawing.

#include <cstdint>
#include <optional>
#include <string_view>

namespace glyve::svgdraw {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0;
    float a = 1;
};

// A colour: one of the 147 names, #rgb, #rrggbb, rgb(), rgba(), hsl(),
// hsla() or `transparent`; not `currentColor` or `none`.
std::optional<Rgba> parse_color(std::string_view text);

} // namespace glyve::svgdraw
