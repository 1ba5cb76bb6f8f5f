#pragma once
// Solid colours as the PDF writer takes them: 8-bit device colours with an
// opacity byte, and the weighted mix of two colours that gradient stops use.
//
// Everything is single-precision arithmetic over the colour conversions of
// the value model, so a mix comes out the same bit for bit on every build.

#include <array>
#include <cstdint>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/color.hpp"

namespace glyve {

enum class DeviceSpace : uint8_t { Gray, Rgb, Cmyk };

// Gray uses c[0], RGB c[0..2], CMYK all four; unused bytes are 0.
struct DeviceColor {
    DeviceSpace space = DeviceSpace::Gray;
    std::array<uint8_t, 4> c = {0, 0, 0, 0};
    friend bool operator==(const DeviceColor&, const DeviceColor&) = default;
};

struct DeviceColorOpacity {
    DeviceColor color;
    uint8_t opacity = 255;
    friend bool operator==(const DeviceColorOpacity&, const DeviceColorOpacity&) = default;
};

// A process colour: Luma stays gray, CMYK keeps its inks (always opaque),
// every other space goes through sRGB. A spot colour never comes here: its
// caller converts the colorant's fallback and writes the tint itself (this
// then reads the fallback).
DeviceColorOpacity device_color_of(const Color& color);

struct WeightedColor {
    Color color;
    float weight = 0;
};

// The weighted mean of two colours in `space`. Hue spaces go the short way
// round without wrapping the result; a colorant space gives a spot colour
// of a copy of the colorant with the mean tint.
HintedResult<Color> mix_colors(const WeightedColor& a, const WeightedColor& b, const MixingSpace& space);

} // namespace glyve
