#pragma once
// The driver's PDF test flags, each overriding one export option: page
// ranges ("2-3,5-"), the version ("1.4" … "2.0"), standards ("ua-1",
// "a-2b", …; one PDF/A level at most), untagged and pretty output, the
// identifier, the creator (a text or "none") and the timestamp
// ("2024-05-01T10:00:00", optionally "Z" or "+02:00").

#include <optional>
#include <string_view>
#include <vector>

#include "glyve-pdf/src/options.hpp"

namespace glyve::tools {

// None when the text is not one the flag takes.
std::optional<std::vector<PageRange>> parse_pdf_pages(std::string_view text);
std::optional<PdfVersion> parse_pdf_version(std::string_view text);
// Adds the standard to `standards`; false for an unknown name or a second
// PDF/A level.
bool add_pdf_standard(std::string_view text, PdfStandards& standards);
std::optional<PdfTimestamp> parse_pdf_timestamp(std::string_view text);

} // namespace glyve::tools
