// Pictures of the document for the PDF export: document images read from
// the document's folder, and the formula and diagram SVGs that the front end
// rendered beforehand. Each reaches Glyve as an in-memory file registered in
// the `ExportContext`; a picture that cannot be had falls back to text, and
// nothing here fails the export.
//
// Document images are read only from inside the document's folder: remote
// and data addresses, absolute paths and anything that resolves outside the
// canonical folder (through ".." or a link) are refused, and so are files of
// other types or above 10 MiB. The file is opened once and its size taken
// from that descriptor, so one that grows after the check is still refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/markdown.h"
#include "lib/text.h"
#include "pdf/export_context.h"

namespace velmo {

inline constexpr std::size_t MAX_DOCUMENT_IMAGE_BYTES = 10'485'760;
// Points per ex of a pre-rendered formula.
inline constexpr double POINTS_PER_EX = 5.4;

struct DocumentImage {
  std::string extension;  // of the in-memory name: "png", "jpg", "gif", "webp", "svg"
  std::vector<std::uint8_t> bytes;
};

// The image that `destination` (as written in the Markdown) names in
// `folder`, or none.
std::optional<DocumentImage> load_document_image(std::string_view folder, std::string_view destination);

// The SVG with its root element's width and height replaced by those of its
// view box; unchanged when the view box is not four usable numbers.
std::string svg_dimensions(std::string_view svg);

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

// Numbers in generated markup: the shortest decimal that reads back as the
// same 32-bit float, never with an exponent; exactly two decimals.
std::string float_text(float value);
std::string two_decimals_text(double value);

}  // namespace velmo
