#pragma once
// Conversions between the eight process spaces, lightening and darkening,
// and the general conversion of a colour (spot colours included) to a
// process space or a colorant space.
//
// Every conversion is pure single-precision arithmetic over a
// `ProcessColor` and allocates nothing. Components are stored unclamped;
// each conversion clamps exactly the components its target lists (a clamp
// raises to 0 and lowers to 1 and keeps a NaN), and a colour already in the
// target space comes back unchanged, unclamped. A hue is read reduced into
// 0..360 but never stored reduced. CMYK reaches RGB only through the
// colour-managed transform of color_cmyk.hpp, so every conversion from a
// CMYK source gives multiples of 1/255.
//
// The sources compile with floating-point contraction off: the one fused
// multiply-add is the explicit one of sRGB decoding, so results do not
// depend on the compiler's choice of instructions.

#include <array>
#include <string_view>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/color.hpp"

namespace glyve {
class Gradient;
class Tiling;
} // namespace glyve

namespace glyve {

// What each conversion target stands for: its process-space tag and the
// name of its constructor in the colour type's scope (`luma`, `oklab`,
// `oklch`, `rgb` and `cmyk` are global as well).
struct ColorSpaceInfo {
    ColorSpace space;
    ProcessSpace process;
    std::string_view constructor;
};

const ColorSpaceInfo& color_space_info(ColorSpace space) noexcept;

// Red, green, blue (sRGB-encoded) and alpha; clamped, except from `Rgb` and
// `LinearRgb` sources.
std::array<float, 4> color_to_rgba(const ProcessColor& c);
ProcessColor color_to_oklab(const ProcessColor& c);
ProcessColor color_to_oklch(const ProcessColor& c);
// Opaque for every source other than `Luma`.
ProcessColor color_to_luma(const ProcessColor& c);
ProcessColor color_to_linear_rgb(const ProcessColor& c);
ProcessColor color_to_hsl(const ProcessColor& c);
ProcessColor color_to_hsv(const ProcessColor& c);
ProcessColor color_to_cmyk(const ProcessColor& c);
ProcessColor color_to_process_space(const ProcessColor& c, ColorSpace space);

// Towards white (factor of 0 or more, -0 included) or black in the colour's
// own space: the gray level, lightness or value, or red, green and blue move
// by the factor's share of their distance; CMYK inks are scaled by
// 1 - factor. Hue, saturation, chroma, a, b and alpha stay.
ProcessColor color_lighten_or_darken(const ProcessColor& c, double factor);

// A spot colour's process form: its fallback lightened by 1 - tint.
ProcessColor spot_color_process(const SpotColorant& colorant, Scalar tint);
// Any colour as sRGB red, green, blue and alpha: a spot colour through its
// process form (tint 1 keeps the fallback, tint 0 is white).
std::array<float, 4> color_to_rgba_tinted(const Color& color);

// The paint placed relative to its parent container (text frames and
// formulas span a gradient or tiling over the container, not each glyph);
// the body is written in place when this is its only holder, else cloned.
Gradient gradient_relative_to_parent(Gradient gradient);
Tiling tiling_relative_to_parent(Tiling tiling);

// `color` in `target`: a process space, or a colorant space (which only a
// spot colour of an equal colorant is in). The errors carry their hints.
HintedResult<Color> color_to_space(const Color& color, const MixingSpace& target);

} // namespace glyve
