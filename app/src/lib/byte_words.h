// Scans of text eight bytes at a time, for the JSON reader and writer.
//
// A word holds the next eight bytes of the text, the first in its lowest
// byte. The masks mark a byte by its high bit. Borrows in the subtraction can
// mark bytes above a byte that truly matches, never below it: the lowest
// marked byte is exact, and that is the only one the scans read.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace velmo::byte_words {

inline constexpr std::uint64_t ONES = 0x0101010101010101ull;
inline constexpr std::uint64_t HIGHS = 0x8080808080808080ull;

inline std::uint64_t load(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

// Bytes below `n`, for `n` at most 0x80.
inline std::uint64_t below(std::uint64_t w, unsigned char n) { return (w - ONES * n) & ~w & HIGHS; }

inline std::uint64_t equal(std::uint64_t w, unsigned char c) { return below(w ^ (ONES * c), 1); }

// Bytes of 0x80 and above.
inline std::uint64_t high(std::uint64_t w) { return w & HIGHS; }

// The index of the lowest marked byte of a mask that is not zero.
inline unsigned first(std::uint64_t mask) { return static_cast<unsigned>(std::countr_zero(mask)) / 8; }

}  // namespace velmo::byte_words
