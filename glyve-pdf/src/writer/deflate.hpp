#pragma once
// Whole-buffer zlib compression, one compressor per level and thread, and
// the matching decompression of a stream whose inflated size is known.
//
// Two levels: content streams are written anew at every export and are most
// of the bytes a page costs, so they take the level chosen for speed: level
// 1, whose matcher takes about half the time of level 2's for 3 to 9 % more
// bytes (6 % on pages of shapes, 9 % on plain text), and a quarter of the
// default's (level 2 was 8 % and 16 % over the default; level 4 saved a few
// per cent more for a third more time). With one pool thread the deflate
// of a hundred pages of shapes is most of their export. Fonts, images and
// imported pages keep the default level 6, since an image handle
// compresses its channels once for every later export.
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
    Fast,     // level 1: content streams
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
