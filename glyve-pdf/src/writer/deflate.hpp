#pragma once
// Whole-buffer zlib compression (level 6), one compressor per thread.

#include <string>
#include <string_view>

namespace glyve::pdfw {

std::string zlib_compress(std::string_view data);

} // namespace glyve::pdfw
