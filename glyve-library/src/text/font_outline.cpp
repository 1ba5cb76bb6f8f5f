#include "glyve-library/src/text/font_outline.hpp"

#include <hb.h>

#include "glyve-library/src/text/font_face.hpp"

// HarfBuzz 6 draws through `hb_font_get_glyph_shape` (its successor
// `hb_font_draw_glyph` arrived in 7.0). The callbacks are one table, built
// on first use and made immutable, so threads share it; each call carries
// its own sink and the flag that tells an empty drawing from a drawn one.

namespace glyve {

namespace {

struct OutlineDraw {
    OutlineSink* sink = nullptr;
    bool drew = false;
};

OutlineDraw& outline_draw_of(void* data) {
    auto& draw = *static_cast<OutlineDraw*>(data);
    draw.drew = true;
    return draw;
}

void outline_move_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
    outline_draw_of(data).sink->move_to(x, y);
}

void outline_line_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
    outline_draw_of(data).sink->line_to(x, y);
}

void outline_quad_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x1, float y1, float x, float y, void*) {
    outline_draw_of(data).sink->quad_to(x1, y1, x, y);
}

void outline_curve_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x1, float y1, float x2, float y2, float x,
                      float y, void*) {
    outline_draw_of(data).sink->curve_to(x1, y1, x2, y2, x, y);
}

void outline_close(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) { outline_draw_of(data).sink->close(); }

hb_draw_funcs_t* outline_draw_funcs() {
    static hb_draw_funcs_t* const funcs = [] {
        hb_draw_funcs_t* f = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(f, outline_move_to, nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(f, outline_line_to, nullptr, nullptr);
        hb_draw_funcs_set_quadratic_to_func(f, outline_quad_to, nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(f, outline_curve_to, nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(f, outline_close, nullptr, nullptr);
        hb_draw_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

} // namespace

std::optional<GlyphBox> outline_glyph(const Font& font, uint16_t glyph, OutlineSink& sink) {
    hb_font_t* hb = font_face_hb_font(font);
    if (!hb) return std::nullopt;
    OutlineDraw draw{&sink, false};
    hb_font_get_glyph_shape(hb, glyph, outline_draw_funcs(), &draw);
    if (!draw.drew) return std::nullopt;
    return font.glyph_box(glyph);
}

} // namespace glyve
