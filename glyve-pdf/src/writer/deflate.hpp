#pragma once
// Whole-buffer zlib compression (level 6), one compressor per thread, and
// the matching decompression of a stream whose inflated size is known.

#include <optional>
#include <string>
#include <string_view>

namespace glyve::pdfw {

std::string zlib_compress(std::string_view data);
// Exactly `size` bytes, or none when the data is damaged or inflates to
// another size.
std::optional<std::string> zlib_decompress(std::string_view data, std::size_t size);

} // namespace glyve::pdfw
