#pragma once
// One step through UTF-8 bytes, as the validity check and the lossy reading
// of data both take it: a character, or the maximal ill-formed part of a
// sequence (what a lossy decoder turns into one replacement character).

#include <cstddef>
#include <cstdint>
#include <span>

namespace glyve {

struct Utf8Step {
    std::size_t len = 1; // never 0
    bool valid = true;
    bool truncated = false; // the data ends inside the sequence
};

// `at` must lie within `bytes`.
inline Utf8Step utf8_step(std::span<const uint8_t> bytes, std::size_t at) noexcept {
    const uint8_t b = bytes[at];
    if (b < 0x80) return Utf8Step{};
    // The sequence length and the range its second byte must lie in
    // (which excludes overlong forms, surrogates and values past U+10FFFF).
    std::size_t len;
    uint8_t lo = 0x80;
    uint8_t hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return Utf8Step{1, false, false};
    }
    for (std::size_t k = 1; k < len; ++k) {
        if (at + k >= bytes.size()) return Utf8Step{k, false, true};
        const uint8_t c = bytes[at + k];
        const uint8_t min = k == 1 ? lo : 0x80;
        const uint8_t max = k == 1 ? hi : 0xBF;
        if (c < min || c > max) return Utf8Step{k, false, false};
    }
    return Utf8Step{len, true, false};
}

} // namespace glyve
