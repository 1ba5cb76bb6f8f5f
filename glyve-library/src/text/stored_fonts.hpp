#pragma once
// The engine's stored fonts (glyve-assets/fonts), in the order hosts serve
// them: Libertinus Serif, the math faces (Book before Regular, so that the
// equation's weight 450, equally far from both, finds Book), New Computer
// Modern 10, DejaVu Sans Mono. The application puts its own Open Sans faces
// in front.

#include <array>
#include <string_view>
#include <vector>

#include "glyve-library/src/text/font.hpp"

namespace glyve {

inline constexpr std::array<std::string_view, 16> kStoredFontFiles = {
    "LibertinusSerif-Regular.otf",  "LibertinusSerif-Bold.otf",           "LibertinusSerif-Italic.otf",
    "LibertinusSerif-BoldItalic.otf", "LibertinusSerif-Semibold.otf",     "LibertinusSerif-SemiboldItalic.otf",
    "NewCMMath-Book.otf",           "NewCMMath-Regular.otf",              "NewCM10-Regular.otf",
    "NewCM10-Bold.otf",             "NewCM10-Italic.otf",                 "NewCM10-BoldItalic.otf",
    "DejaVuSansMono-Bold.ttf",      "DejaVuSansMono-BoldOblique.ttf",     "DejaVuSansMono-Oblique.ttf",
    "DejaVuSansMono.ttf",
};

inline constexpr std::array<std::string_view, 4> kApplicationFontFiles = {
    "OpenSans-Regular.ttf", "OpenSans-Italic.ttf", "OpenSans-Bold.ttf", "OpenSans-BoldItalic.ttf"};

// Every usable face of the named files in `folder`, in order; a file that
// cannot be read or holds no usable face is skipped.
std::vector<Font> font_load_files(std::string_view folder, std::span<const std::string_view> files);

} // namespace glyve
