#pragma once
// The font files stored in the program (fonts/, embedded by fonts.S), in the
// order the export host serves them: the application's Open Sans faces,
// then the engine's own in glyve::kStoredFontFiles' order. The bytes are
// the program's own and live as long as it.

#include <cstdint>
#include <span>
#include <string_view>

namespace glyve::assets {

struct StoredFont {
    std::string_view file;  // the file name under fonts/
    std::span<const uint8_t> data;
};

inline constexpr std::size_t kStoredFontCount = 20;

std::span<const StoredFont> stored_fonts();

} // namespace glyve::assets
