/*
 * Shapes one run of UTF-8 text in a single HarfBuzz pass and copies the result into the writer's
 * glyph records, scaled from font units to em. Clusters are byte offsets into `text`, which is
 * what ties a glyph back to its source bytes.
 */
#include "glyve-pdf/src/image/svg_shape.hpp"

#include <algorithm>

#include <hb.h>

#include "glyve-library/src/text/font_face.hpp"

namespace glyve::svgdraw {

std::vector<pdfw::Glyph> shape_run(const Font& font, std::string_view text, uint32_t base) {
    std::vector<pdfw::Glyph> out;
    hb_font_t* hb = font_face_hb_font(font);
    if (!hb || text.empty()) return out;
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    // HarfBuzz guesses just the properties still unset, so script and language come from the text
    // while the direction stays left to right.
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buf);
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    hb_shape(hb, buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
    const double upem = font.units_per_em() > 0 ? font.units_per_em() : 1000;
    out.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        pdfw::Glyph g;
        g.id = static_cast<uint16_t>(info[i].codepoint);
        g.x_advance = static_cast<float>(pos[i].x_advance / upem);
        g.x_offset = static_cast<float>(pos[i].x_offset / upem);
        g.y_advance = static_cast<float>(pos[i].y_advance / upem);
        g.y_offset = static_cast<float>(pos[i].y_offset / upem);
        g.start = base + info[i].cluster;
        // A cluster ends where the next larger cluster starts.
        uint32_t end = static_cast<uint32_t>(text.size());
        // Glyphs of one cluster get the same end: clusters 0, 0, 2 in a 3-byte text end at 2, 2,
        // 3.
        for (unsigned j = i + 1; j < n; ++j)
            if (info[j].cluster > info[i].cluster) {
                end = info[j].cluster;
                break;
            }
        g.end = base + end;
        out.push_back(g);
    }
    hb_buffer_destroy(buf);
    return out;
}

} // namespace glyve::svgdraw
