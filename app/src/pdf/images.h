// Pictures of the document for the PDF export: document images read from
// the document's folder, and the formula and diagram SVGs that the front end
// rendered beforehand. Each reaches Glyve as an in-memory file registered in
// the `ExportContext`; a picture that cannot be had falls back to text, and
// nothing here fails the export. The images themselves are read by
// `load_document_image` (lib/document_images.h), as the HTML page reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/document_images.h"
#include "lib/markdown.h"
#include "lib/text.h"
#include "pdf/export_context.h"

namespace velmo {

// Points per ex of a pre-rendered formula.
inline constexpr double POINTS_PER_EX = 5.4;

// The image node's markup: "#fitimg(…)" when the image was loaded, the grey
// "[image not found: …]" when the alternative text is a size ratio; none
// when the alternative text itself should stand for the image.
std::optional<std::string> image_markup(ExportContext& ctx, std::string_view destination, std::string_view alt,
                                        std::string_view title);

// A formula's markup: the registered SVG in a box (inline) or a centred
// block (display), or the TeX as raw text when no usable SVG was rendered.
void append_formula(ExportContext& ctx, std::string_view tex, bool display, std::string& out);

// A mermaid block's markup when its diagram was rendered, else none.
std::optional<std::string> diagram_markup(ExportContext& ctx, std::string_view info, std::string_view code);

// Numbers in generated markup with exactly two decimals (`float_text` gives
// the shortest form).
std::string two_decimals_text(double value);

}  // namespace velmo
