/*
 * Maps a path's extension or the leading bytes of a file to an image format, with an empty
 * optional when nothing matches. The two routes are independent and share no state. The byte route
 * tries the fixed signatures of the raster formats first, then gzip, and only then searches the
 * text window.
 */
#include "glyve-library/src/visualize/image/format.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace glyve {

namespace {

// The size test must come first: it keeps the comparison from reading past data shorter than the
// prefix, including empty data.
bool format_starts_with(std::span<const uint8_t> data, std::string_view prefix) {
    return data.size() >= prefix.size() && std::memcmp(data.data(), prefix.data(), prefix.size()) == 0;
}

bool format_window_contains(std::span<const uint8_t> window, std::string_view needle) {
    const auto* begin = reinterpret_cast<const char*>(window.data());
    const std::string_view text(begin, window.size());
    return text.find(needle) != std::string_view::npos;
}

} // namespace

std::optional<ImageFormat> image_format_from_extension(const VirtualPath& path) {
    const std::optional<std::string_view> ext = path.extension();
    if (!ext) return std::nullopt;
    if (*ext == "png") return ImageFormat(RasterFormat(ExchangeFormat::Png));
    if (*ext == "jpg" || *ext == "jpeg") return ImageFormat(RasterFormat(ExchangeFormat::Jpg));
    if (*ext == "gif") return ImageFormat(RasterFormat(ExchangeFormat::Gif));
    if (*ext == "webp") return ImageFormat(RasterFormat(ExchangeFormat::Webp));
    if (*ext == "svg" || *ext == "svgz") return ImageFormat(VectorFormat::Svg);
    if (*ext == "pdf") return ImageFormat(VectorFormat::Pdf);
    return std::nullopt;
}

std::optional<ExchangeFormat> exchange_format_detect(std::span<const uint8_t> data) {
    if (format_starts_with(data, std::string_view("\x89PNG\r\n\x1a\n", 8))) return ExchangeFormat::Png;
    if (format_starts_with(data, "\xff\xd8\xff")) return ExchangeFormat::Jpg;
    if (format_starts_with(data, "GIF89a") || format_starts_with(data, "GIF87a")) return ExchangeFormat::Gif;
    // Bytes 4 to 7 hold the RIFF chunk size and are skipped; the size check makes bytes 8 to 11
    // readable.
    if (format_starts_with(data, "RIFF") && data.size() >= 12 &&
        std::memcmp(data.data() + 8, "WEBP", 4) == 0)
        return ExchangeFormat::Webp;
    return std::nullopt;
}

std::optional<ImageFormat> image_format_detect(std::span<const uint8_t> data) {
    if (std::optional<ExchangeFormat> exchange = exchange_format_detect(data))
        return ImageFormat(RasterFormat(*exchange));
    if (data.size() >= 2 && data[0] == 0x1f && data[1] == 0x8b) return ImageFormat(VectorFormat::Svg);
    // Clamped because `first` requires a count within the span. A marker must lie wholly inside:
    // "%PDF-" starting at byte 2043 is found, at 2044 not.
    const std::span<const uint8_t> window = data.first(std::min<std::size_t>(data.size(), 2048));
    // Tested before the PDF marker, so data holding both within the window counts as SVG.
    if (format_window_contains(window, "http://www.w3.org/2000/svg")) return ImageFormat(VectorFormat::Svg);
    if (format_window_contains(window, "%PDF-")) return ImageFormat(VectorFormat::Pdf);
    return std::nullopt;
}

} // namespace glyve
