// The pictures of a document that every export reads the same way: images
// from the document's folder, and the sizes of the SVGs that the front end
// rendered beforehand. The PDF conversion registers them as in-memory files,
// the HTML page inlines them as data URLs.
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

namespace velmo {

inline constexpr std::size_t MAX_DOCUMENT_IMAGE_BYTES = 10'485'760;

struct DocumentImage {
  std::string extension;  // "png", "jpg", "gif", "webp" or "svg"
  std::vector<std::uint8_t> bytes;
};

// The image that `destination` (as written in the Markdown) names in
// `folder`, or none.
std::optional<DocumentImage> load_document_image(std::string_view folder, std::string_view destination);

// The SVG with its root element's width and height replaced by those of its
// view box; unchanged when the view box is not four usable numbers.
std::string svg_dimensions(std::string_view svg);
// The same in two pieces, for a caller that writes the unchanged rest from
// where it stands: `head` and then `svg` from `rest` on. `rest` is 0 for an
// SVG left unchanged, else where the root element's opening tag ends (its
// first ">").
struct SizedSvgHead {
  std::string head;
  std::size_t rest = 0;
};
SizedSvgHead svg_dimensions_head(std::string_view svg);

// The canonical form of `path` (links resolved), or none when it cannot be
// resolved (it does not exist, for one).
std::optional<std::string> canonical_path(const std::string& path);
// Both paths canonical: `inner` lies below `folder`, component by component.
bool lies_inside(std::string_view inner, std::string_view folder);

// The attribute `name` of a start tag, found only as a space, the name, "="
// and a double quote; its value runs to the next double quote.
struct TagAttribute {
  std::size_t start;  // of the leading space
  std::size_t end;    // after the closing quote
  std::string_view value;
};
std::optional<TagAttribute> find_tag_attribute(std::string_view tag, std::string_view name);

// A finite decimal number, the whole text (an optional sign, "+" included,
// digits, a fraction, an exponent); none otherwise.
std::optional<double> read_finite_number(std::string_view text);
// The same as a finite 32-bit float.
std::optional<float> read_finite_float(std::string_view text);

// The shortest decimal that reads back as the same 32-bit float, never with
// an exponent.
std::string float_text(float value);

}  // namespace velmo
