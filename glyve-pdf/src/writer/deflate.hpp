#pragma once
// Whole-buffer zlib compression, one compressor per level and thread, and
// the matching decompression of a stream whose inflated size is known.
//
// Two levels: content streams are written anew at every export and are most
// of the bytes a page costs, so they take a level chosen for speed: level 2
// takes under half the time of the default, for 8 % more bytes on pages of
// text and 16 % on pages of shapes (level 4 saved a few per cent of those
// bytes for a third more time). Fonts, images and imported pages keep the
// default level 6, since an image handle compresses its channels once for
// every later export.
//
// A re-export after a small edit writes most pages byte for byte as before,
// so the compressed bytes of the streams compressed lately are kept, under
// the hash of what went in: such a page costs a hash in place of a deflate.
// What is kept is bounded by bytes, the least recently used dropped first.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace glyve::pdfw {

enum class Deflate : uint8_t {
    Fast,     // level 2: content streams
    Compact,  // level 6
};

std::string zlib_compress(std::string_view data, Deflate level = Deflate::Compact);
// Bytes the recent streams keep at most; 0 drops them all and keeps none
// (tests make it small). Gives the bound that was set before.
std::size_t set_recent_deflate_bytes(std::size_t bytes);
// Exactly `size` bytes, or none when the data is damaged or inflates to
// another size.
std::optional<std::string> zlib_decompress(std::string_view data, std::size_t size);

} // namespace glyve::pdfw
