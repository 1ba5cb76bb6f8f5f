#pragma once
// Subsetting and embedding of one document font.
//
// `subset_font` runs on a pool thread, one task per font: it subsets the
// program to the glyphs drawn from their outlines (notdef kept at CID 0),
// pins every variation axis at the program's coordinates so the embedded
// font is a static instance, rewrites CFF outlines as a CID-keyed program,
// and prepares the compressed font file, the ToUnicode CMap and the widths.
// `write_font_objects` then spells the Type 0 font, its CID font, the
// descriptor and the streams on the finishing thread, in font order, so the
// bytes never depend on the number of threads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "glyve-pdf/src/writer/text.hpp"

namespace glyve::pdfw {

struct FontSubset {
    std::optional<std::string> error;
    std::vector<uint16_t> cid_of;  // glyph id → CID (0 for glyphs not kept)
    std::string file;              // compressed unless pretty
    std::size_t file_size = 0;     // uncompressed
    std::string to_unicode;        // the same
    std::string name;              // ABCDEF+PostScriptName
    std::vector<float> widths;     // by CID, thousandths of an em
};

FontSubset subset_font(const DocFont& font, bool pretty);

class DocState;
// The objects of the font's CID font into the document, under its Type 0
// ref.
void write_font_objects(DocState& doc, const DocFont& font, const FontSubset& subset);

} // namespace glyve::pdfw
