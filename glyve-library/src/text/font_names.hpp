#pragma once
// The name-table reader: the text of a font's name record by name id. It
// walks the records in table order and stops, as the font readers we follow
// do, at the first record whose platform id is above 4 or whose string lies
// outside the storage. A Unicode record (platform 0, or Windows with the
// symbol, BMP or full repertoire encoding) is UTF-16BE; a Macintosh Roman
// record (platform 1, encoding 0) is Mac OS Roman; other records, and
// UTF-16 with a lone surrogate, do not decode and the walk goes on.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace glyve {

inline constexpr uint16_t kNameFamily = 1;
inline constexpr uint16_t kNameSubfamily = 2;
inline constexpr uint16_t kNamePostScript = 6;
inline constexpr uint16_t kNameTypographicFamily = 16;
inline constexpr uint16_t kNameTypographicSubfamily = 17;

std::optional<std::string> mac_roman_decode(std::span<const uint8_t> name_table, uint16_t name_id);
// The same reader under the name the font utilities use.
inline std::optional<std::string> font_find_name(std::span<const uint8_t> name_table, uint16_t name_id) {
    return mac_roman_decode(name_table, name_id);
}

} // namespace glyve
