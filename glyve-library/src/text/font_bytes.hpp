#pragma once
// OpenType stores every number big-endian; font tables are read through these.
// Callers check the table's length before reading.

#include <cstddef>
#include <cstdint>
#include <span>

namespace glyve {

inline uint16_t be16(std::span<const uint8_t> d, std::size_t at) { return uint16_t((d[at] << 8) | d[at + 1]); }
inline int16_t be16s(std::span<const uint8_t> d, std::size_t at) { return static_cast<int16_t>(be16(d, at)); }
inline uint32_t be32(std::span<const uint8_t> d, std::size_t at) {
    return (uint32_t(be16(d, at)) << 16) | be16(d, at + 2);
}

}  // namespace glyve
