#pragma once
// CMYK to sRGB through the colour-managed transform: the stored CMYK profile
// (cmyk_profile.inc, written by tools/gen_cmyk_profile.py) to the standard
// sRGB profile, 8 bits per channel, perceptual intent.
//
// The two profiles and the transform are built once per process, on the
// first conversion, under a one-time initialisation; every thread then
// shares the one transform, which keeps no per-call cache (page layout
// converts on several threads at once). A failure to build them is an
// engine fault: the stored data cannot cause it.

#include <array>
#include <cstdint>
#include <span>

namespace glyve {

// Four inks (0..1) to sRGB-encoded red, green, blue (multiples of 1/255)
// and alpha 1. Each ink becomes the byte round(255 x), halves away from
// zero; negative and NaN inks are 0, more than full is full.
std::array<float, 4> cmyk_to_srgb(float c, float m, float y, float k);

// The stored profile's bytes.
std::span<const uint8_t> cmyk_icc_profile() noexcept;

} // namespace glyve
