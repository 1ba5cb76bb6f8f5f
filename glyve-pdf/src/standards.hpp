#pragma once
// The display names of PDF versions and conformance standards, and the one
// place an error message gets its "{standards} error:" prefix.

#include <string>
#include <string_view>

#include "glyve-pdf/src/options.hpp"

namespace glyve {

// "PDF 1.4" … "PDF 2.0".
std::string_view pdf_version_name(PdfVersion version) noexcept;
// "PDF/A-1a" … "PDF/A-4e"; empty for none.
std::string_view pdfa_level_name(PdfALevel level) noexcept;
inline constexpr std::string_view kPdfUa1Name = "PDF/UA-1";

// The writer's two bytes (a level above 10 is none).
PdfStandards pdf_standards_of(uint8_t ua1, uint8_t pdfa) noexcept;

// The PDF/A name, "PDF/UA-1", or "{} and {}" for both; empty for neither.
std::string pdf_standard_name(const PdfStandards& standards);
// The PDF/A name, then "PDF/UA-1", joined by ", "; empty for neither.
std::string pdf_standards_list(const PdfStandards& standards);

// "{list} error: {text}"; with no standard the prefix is left out rather
// than leaving the message to start with " error:".
std::string standards_error_message(const PdfStandards& standards, std::string_view text);

} // namespace glyve
