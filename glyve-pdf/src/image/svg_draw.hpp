#pragma once
// SVG trees as PDF content: shapes, paints, markers, clips, text and nested
// images of an SVG image, drawn through the writer's surface.
//
// `draw_svg_tree` draws the tree at its own size (user units = points) with
// its top-left corner at the origin of the current space. The drawing is one
// form XObject per document and image, kept by the image's hash, so an image
// shown twice is one object; another document draws it afresh. Text is real
// text: runs are shaped in the engine's fonts the SVG front end chose and
// drawn with the fonts the host hands out, so the PDF's text layer holds
// them. Nothing here fails: an unresolvable reference or an unsupported
// construct draws nothing for that element (README.md lists what is not
// drawn).

#include <map>
#include <optional>

#include "glyve-library/src/text/font.hpp"
#include "glyve-library/src/visualize/image/raster.hpp"
#include "glyve-library/src/visualize/image/svg.hpp"
#include "glyve-pdf/src/writer/document.hpp"

namespace glyve {

// What drawing needs of the export: a writer font for an engine font (none
// when the font cannot be embedded: its text is left out), and an image
// handle for a raster an `<image>` shows (null: left out).
class SvgDrawHost {
public:
    virtual ~SvgDrawHost() = default;
    virtual std::optional<pdfw::FontId> font_id(const Font& font) = 0;
    virtual pdfw::ImageHandle raster(const RasterImage& image) = 0;
};

// One program load and `add_font` per font and document, a fresh handle per
// raster (8-bit channels; deeper samples keep their high byte, CMYK is
// converted naively).
class BasicSvgDrawHost final : public SvgDrawHost {
public:
    explicit BasicSvgDrawHost(pdfw::Document& doc) : doc_(doc) {}
    std::optional<pdfw::FontId> font_id(const Font& font) override;
    pdfw::ImageHandle raster(const RasterImage& image) override;

private:
    pdfw::Document& doc_;
    std::map<std::pair<uint64_t, uint64_t>, std::optional<pdfw::FontId>> fonts_;
};

void draw_svg_tree(pdfw::Surface& surface, const SvgImage& image, SvgDrawHost& host);

// The writer's hook for the SVG documents of colour glyphs: the document is
// parsed with the SVG front end (no fonts, no linked images) and the
// glyph's element (`id="glyphN"`, else the whole document) drawn into the
// glyph procedure; images in it go through the host, which must outlive the
// document's drawing. A document that does not parse falls back to the
// outline.
pdfw::SvgGlyphDrawer svg_glyph_drawer(SvgDrawHost& host);

} // namespace glyve
