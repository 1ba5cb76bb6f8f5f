#pragma once
// Recognising an image's format from its path and from its bytes. The
// extension table is exact (case matters); the byte tests look at leading
// signatures and, for the text formats, only at the first 2048 bytes.
// Image loading asks the bytes first and the extension only when the bytes
// tell nothing: images saved from the web are often misnamed, and a PNG
// called `.jpg` must still load.

#include <optional>
#include <span>

#include "glyve-library/src/foundations/image_format.hpp"
#include "glyve-syntax/src/path.hpp"

namespace glyve {

std::optional<ImageFormat> image_format_from_extension(const VirtualPath& path);
// PNG, JPEG, GIF (87a, 89a) and WebP signatures; any other data gives none.
std::optional<ExchangeFormat> exchange_format_detect(std::span<const uint8_t> data);
// The exchange signatures, then gzip (a compressed SVG), then the SVG
// namespace or "%PDF-" within the first 2048 bytes.
std::optional<ImageFormat> image_format_detect(std::span<const uint8_t> data);

} // namespace glyve
