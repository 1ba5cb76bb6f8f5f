#pragma once
// Glyph runs: what `Surface::draw_glyphs` is given and what a document
// records of every font it draws with.
//
// A run is drawn as one text object: `BT`, the font, a text matrix that
// undoes the page flip at the run's origin, then `TJ` arrays whose numbers
// turn the embedded widths into the shaped advances and offsets. A glyph
// whose baseline position differs from where the text pen stands (a y
// offset, a vertical assembly) starts a new text matrix at its position.
//
// Per font the document keeps one record per glyph id drawn: whether it is
// drawn from its outline (a CID of the subset, assigned when the document
// finishes) or in colour (a code of one of the font's Type 3 fonts, assigned
// at first use), the first text drawn with it, which becomes its ToUnicode
// entry, and the first source location. A later use with another text, and
// a cluster of several glyphs, is wrapped in a `/Span` with `/ActualText`,
// so extraction reads what was typed without breaking an enclosing tagged
// Span.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "glyve-pdf/src/writer/font.hpp"
#include "glyve-pdf/src/writer/object.hpp"

namespace glyve::pdfw {

class Surface;

struct FontId {
    uint32_t index = 0;
    friend bool operator==(FontId, FontId) = default;
};

// One shaped glyph: advances and offsets in em (y up), the source text it
// shows as a byte range of the run's text, and its raw source location.
struct Glyph {
    uint16_t id = 0;
    float x_advance = 0;
    float x_offset = 0;
    float y_advance = 0;
    float y_offset = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    uint64_t location = 0;
};

// Draws an SVG glyph document into the glyph procedure's surface (y down,
// font units, origin on the baseline); false falls back to the outline.
using SvgGlyphDrawer = std::function<bool(std::string_view svg, uint16_t glyph, Surface& surface)>;

// A glyph's width in thousandths of an em, as `/W` writes it.
float embedded_width(const FontProgram& program, uint16_t glyph);

// One glyph procedure of a Type 3 font.
struct Type3Glyph {
    uint16_t glyph = 0;
    uint32_t stream = 0;  // the document's stream of its procedure
    float width = 0;      // font units
    Ref proc;             // assigned when the document finishes
};

// A Type 3 font for up to 256 colour glyphs of one program.
struct Type3Font {
    Ref ref;
    std::vector<Type3Glyph> glyphs;  // by code
};

struct GlyphUse {
    uint16_t glyph = 0;
    bool color = false;
    bool mapped = false;  // `text` is its ToUnicode entry
    uint16_t type3 = 0;   // the Type 3 font's index in the record
    uint8_t code = 0;     // its code there
    float width = 0;      // embedded, thousandths of an em
    std::string text;
    uint64_t location = 0;
};

struct DocFont {
    FontHandle program;
    Ref type0;
    // Glyph id → index + 1 into `uses`; 0 is not drawn yet.
    std::vector<uint32_t> slot;
    std::vector<GlyphUse> uses;
    std::vector<Type3Font> type3;
};

} // namespace glyve::pdfw
