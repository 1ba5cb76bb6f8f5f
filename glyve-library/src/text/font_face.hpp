#pragma once
// The parsed HarfBuzz font behind a `Font`, for the few .cpp files of this
// folder that call HarfBuzz themselves (the glyph outlines), and for text
// shaping (glyve-layout/src/inline/shaping.cpp, hyphens). Internal: no
// header includes it, and it names HarfBuzz's type without including
// HarfBuzz.

#include "glyve-library/src/text/font.hpp"

struct hb_blob_t;
struct hb_face_t;

namespace glyve {

// The parsed face: an `hb_face_t` over the font's own bytes (no copy) and one
// `hb_font_t` at scale = units per em. Neither is changed after creation. An
// instance's face references its base's blob and face and owns a font with
// the coordinates set.
struct FontFace {
    hb_blob_t* blob = nullptr;
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    unsigned glyph_count = 0;
    FontFace() = default;
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;
    ~FontFace();
};

// The metrics of a font (with its coordinates applied), in em: values the
// face leaves out take the engine's defaults; sub- and superscript metrics
// only with an OS/2 table.
FontMetrics font_face_read_metrics(hb_font_t* font, bool has_os2, double upem);
bool font_face_has_table(const FontFace& face, uint32_t tag);

// The font at scale = units per em, so HarfBuzz answers in font units;
// null for a font made from a bare hash. Read-only, shared by all threads.
hb_font_t* font_face_hb_font(const Font& font) noexcept;

} // namespace glyve
