/*
 * Turns version and conformance values into display text by indexing fixed name tables. An empty
 * PDF/A name stands for no level, and the functions that combine names build on that.
 */
#include "glyve-pdf/src/standards.hpp"

#include <array>

namespace glyve {

namespace {

constexpr std::array<std::string_view, 5> kVersionNames = {"PDF 1.4", "PDF 1.5", "PDF 1.6", "PDF 1.7", "PDF 2.0"};
// Indexed by `PdfALevel`, and its size is also the bound for the byte that `pdf_standards_of`
// accepts.
constexpr std::array<std::string_view, 11> kPdfANames = {"PDF/A-1a", "PDF/A-1b", "PDF/A-2a", "PDF/A-2b",
                                                         "PDF/A-2u", "PDF/A-3a", "PDF/A-3b", "PDF/A-3u",
                                                         "PDF/A-4",  "PDF/A-4f", "PDF/A-4e"};

} // namespace

std::string_view pdf_version_name(PdfVersion version) noexcept {
    const auto i = static_cast<std::size_t>(version);
    // A value past the table gets the last name, "PDF 2.0", instead of reading out of bounds.
    return i < kVersionNames.size() ? kVersionNames[i] : kVersionNames.back();
}

std::string_view pdfa_level_name(PdfALevel level) noexcept {
    const auto i = static_cast<std::size_t>(level);
    return i < kPdfANames.size() ? kPdfANames[i] : std::string_view();
}

// Any nonzero `ua1` counts as set; a `pdfa` of 3 becomes the level named "PDF/A-2b".
PdfStandards pdf_standards_of(uint8_t ua1, uint8_t pdfa) noexcept {
    return PdfStandards{ua1 != 0, pdfa < kPdfANames.size() ? static_cast<PdfALevel>(pdfa) : PdfALevel::None};
}

std::string pdf_standard_name(const PdfStandards& standards) {
    const std::string_view a = pdfa_level_name(standards.pdfa);
    if (!a.empty() && standards.ua1) return std::string(a) + " and " + std::string(kPdfUa1Name);
    if (!a.empty()) return std::string(a);
    if (standards.ua1) return std::string(kPdfUa1Name);
    return {};
}

std::string pdf_standards_list(const PdfStandards& standards) {
    std::string out(pdfa_level_name(standards.pdfa));
    if (standards.ua1) {
        // The separator is added only after a PDF/A name, so PDF/UA-1 alone has no leading comma.
        if (!out.empty()) out += ", ";
        out += kPdfUa1Name;
    }
    return out;
}

// With PDF/A-2b and PDF/UA-1 both set, the message starts "PDF/A-2b, PDF/UA-1 error: ".
std::string standards_error_message(const PdfStandards& standards, std::string_view text) {
    const std::string list = pdf_standards_list(standards);
    if (list.empty()) return std::string(text);
    return list + " error: " + std::string(text);
}

} // namespace glyve
