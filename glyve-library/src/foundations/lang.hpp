#pragma once
// `Lang` and `Region`: a language code (two or three lower-case letters, ISO
// 639) and a region code (two upper-case letters, ISO 3166-1 alpha-2), the
// arguments of an element's localised name.

#include <cstdint>
#include <optional>
#include <string_view>

namespace glyve {

struct Lang {
    char code[3] = {'e', 'n', 0};
    uint8_t len = 2;

    std::string_view view() const noexcept { return {code, len}; }
    friend bool operator==(const Lang& a, const Lang& b) noexcept { return a.view() == b.view(); }
};

struct Region {
    char code[2] = {0, 0};

    std::string_view view() const noexcept { return {code, 2}; }
    friend bool operator==(const Region& a, const Region& b) noexcept { return a.view() == b.view(); }
};

// The language and region of the text in effect somewhere.
struct Locale {
    Lang lang;
    std::optional<Region> region;
    friend bool operator==(const Locale&, const Locale&) = default;
};

} // namespace glyve
