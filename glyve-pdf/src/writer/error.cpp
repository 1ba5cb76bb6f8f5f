/*
 * Turns the one `WriterError` that `finish` can return into a short line of text, picking the
 * wording by the alternative the error holds.
 */
#include "glyve-pdf/src/writer/error.hpp"

namespace glyve::pdfw {

std::string describe_writer_error(const WriterError& error) {
    struct Visit {
        std::string operator()(const FontError& e) const { return "font error: " + e.message; }
        // Gives only the count, so three entries read "3 validation errors"; the individual errors
        // must be read from `errors` itself.
        std::string operator()(const ValidationErrors& e) const {
            return std::to_string(e.errors.size()) + " validation errors";
        }
        // This and the next two messages name PDF 1.4, the one version for which
        // `DocState::check_limits` is true.
        std::string operator()(const FloatLimitError&) const { return "real number above the PDF 1.4 limit"; }
        std::string operator()(const ArrayLimitError&) const { return "array above the PDF 1.4 limit"; }
        std::string operator()(const DictionaryLimitError&) const { return "dictionary above the PDF 1.4 limit"; }
        std::string operator()(const DuplicateDestinationError&) const { return "duplicate named destination"; }
        std::string operator()(const DuplicateTagIdError&) const { return "duplicate tag id"; }
        std::string operator()(const UnknownTagIdError&) const { return "unknown tag id"; }
        std::string operator()(const ImageError& e) const { return "failed to process image (" + e.message + ")"; }
        std::string operator()(const InvalidPdfPageError&) const { return "invalid page number for PDF file"; }
        std::string operator()(const EmbeddedPdfVersionError& e) const {
            return "embedded PDF version too high: " + e.version;
        }
        std::string operator()(const SixteenBitImageError&) const { return "16-bit image"; }
    };
    // `Visit` has no catch-all overload, so an alternative added to `WriterError` needs its own
    // message here before this compiles, unless it converts to a type already handled.
    return std::visit(Visit{}, error);
}

} // namespace glyve::pdfw
