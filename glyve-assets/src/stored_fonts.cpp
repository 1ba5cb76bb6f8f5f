/*
 * Gives access to twenty font files whose bytes are linked into the program. Each font is known by
 * a pair of symbols marking the start and end of its data, and one static table joins each pair to
 * a file name. Callers receive a view of that table, so no font is opened, copied or parsed here.
 */
#include "glyve-assets/src/stored_fonts.hpp"

#include <array>

extern "C" {
// C linkage keeps these names unmangled, so they match the plain symbols the linker resolves. They
// are declared as arrays because the symbol's address is what matters: a pointer declaration would
// instead read the font's first bytes as an address.
extern const uint8_t glyve_font_0_start[];
extern const uint8_t glyve_font_0_end[];
extern const uint8_t glyve_font_1_start[];
extern const uint8_t glyve_font_1_end[];
extern const uint8_t glyve_font_2_start[];
extern const uint8_t glyve_font_2_end[];
extern const uint8_t glyve_font_3_start[];
extern const uint8_t glyve_font_3_end[];
extern const uint8_t glyve_font_4_start[];
extern const uint8_t glyve_font_4_end[];
extern const uint8_t glyve_font_5_start[];
extern const uint8_t glyve_font_5_end[];
extern const uint8_t glyve_font_6_start[];
extern const uint8_t glyve_font_6_end[];
extern const uint8_t glyve_font_7_start[];
extern const uint8_t glyve_font_7_end[];
extern const uint8_t glyve_font_8_start[];
extern const uint8_t glyve_font_8_end[];
extern const uint8_t glyve_font_9_start[];
extern const uint8_t glyve_font_9_end[];
extern const uint8_t glyve_font_10_start[];
extern const uint8_t glyve_font_10_end[];
extern const uint8_t glyve_font_11_start[];
extern const uint8_t glyve_font_11_end[];
extern const uint8_t glyve_font_12_start[];
extern const uint8_t glyve_font_12_end[];
extern const uint8_t glyve_font_13_start[];
extern const uint8_t glyve_font_13_end[];
extern const uint8_t glyve_font_14_start[];
extern const uint8_t glyve_font_14_end[];
extern const uint8_t glyve_font_15_start[];
extern const uint8_t glyve_font_15_end[];
extern const uint8_t glyve_font_16_start[];
extern const uint8_t glyve_font_16_end[];
extern const uint8_t glyve_font_17_start[];
extern const uint8_t glyve_font_17_end[];
extern const uint8_t glyve_font_18_start[];
extern const uint8_t glyve_font_18_end[];
extern const uint8_t glyve_font_19_start[];
extern const uint8_t glyve_font_19_end[];
}

namespace glyve::assets {

std::span<const StoredFont> stored_fonts() {
    // Built on the first call, which the language makes safe across threads, and kept until the
    // program exits. Row n uses the symbols numbered n, so a new font needs its two declarations,
    // a row and a matching `kStoredFontCount`: too many rows fail to compile, while too few leave
    // default entries at the end.
    static const std::array<StoredFont, kStoredFontCount> kFonts = {{
        {"OpenSans-Regular.ttf", {glyve_font_0_start, glyve_font_0_end}},
        {"OpenSans-Italic.ttf", {glyve_font_1_start, glyve_font_1_end}},
        {"OpenSans-Bold.ttf", {glyve_font_2_start, glyve_font_2_end}},
        {"OpenSans-BoldItalic.ttf", {glyve_font_3_start, glyve_font_3_end}},
        {"LibertinusSerif-Regular.otf", {glyve_font_4_start, glyve_font_4_end}},
        {"LibertinusSerif-Bold.otf", {glyve_font_5_start, glyve_font_5_end}},
        {"LibertinusSerif-Italic.otf", {glyve_font_6_start, glyve_font_6_end}},
        {"LibertinusSerif-BoldItalic.otf", {glyve_font_7_start, glyve_font_7_end}},
        {"LibertinusSerif-Semibold.otf", {glyve_font_8_start, glyve_font_8_end}},
        {"LibertinusSerif-SemiboldItalic.otf", {glyve_font_9_start, glyve_font_9_end}},
        {"NewCMMath-Book.otf", {glyve_font_10_start, glyve_font_10_end}},
        {"NewCMMath-Regular.otf", {glyve_font_11_start, glyve_font_11_end}},
        {"NewCM10-Regular.otf", {glyve_font_12_start, glyve_font_12_end}},
        {"NewCM10-Bold.otf", {glyve_font_13_start, glyve_font_13_end}},
        {"NewCM10-Italic.otf", {glyve_font_14_start, glyve_font_14_end}},
        {"NewCM10-BoldItalic.otf", {glyve_font_15_start, glyve_font_15_end}},
        {"DejaVuSansMono-Bold.ttf", {glyve_font_16_start, glyve_font_16_end}},
        {"DejaVuSansMono-BoldOblique.ttf", {glyve_font_17_start, glyve_font_17_end}},
        {"DejaVuSansMono-Oblique.ttf", {glyve_font_18_start, glyve_font_18_end}},
        {"DejaVuSansMono.ttf", {glyve_font_19_start, glyve_font_19_end}},
    }};
    // The span refers to the static table, so it stays valid after the return.
    return kFonts;
}

} // namespace glyve::assets
