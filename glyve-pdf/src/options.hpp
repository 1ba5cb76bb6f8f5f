#pragma once
// What one PDF export is asked for: `PdfOptions` as its caller passes them,
// and `ExportOptions`, the few of them that drawing and tagging read.
//
// The defaults of `PdfOptions` are the application's: automatic identifier
// and creator, no page ranges, no timestamp, no conformance standard, PDF
// 1.7, tagged, compressed.

#include <cstdint>
#include <optional>
#include <vector>

#include "glyve-library/src/foundations/datetime.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

// In the order of their numbers.
enum class PdfVersion : uint8_t { Pdf14, Pdf15, Pdf16, Pdf17, Pdf20 };

// The PDF/A levels in order; `None` when no PDF/A conformance is asked for.
enum class PdfALevel : uint8_t { A1a, A1b, A2a, A2b, A2u, A3a, A3b, A3u, A4, A4f, A4e, None = 255 };

// The conformance part of the standards: the PDF/UA-1 flag and one PDF/A
// level at most.
struct PdfStandards {
    bool ua1 = false;
    PdfALevel pdfa = PdfALevel::None;
    friend bool operator==(const PdfStandards&, const PdfStandards&) = default;
};

// 1-based page numbers, both ends inclusive; a missing end leaves that side
// open.
struct PageRange {
    std::optional<uint64_t> start;
    std::optional<uint64_t> end;
    bool contains(uint64_t number) const noexcept { return (!start || *start <= number) && (!end || number <= *end); }
    friend bool operator==(const PageRange&, const PageRange&) = default;
};

// UTC is 0 hours and 0 minutes; the minutes carry the hours' sign.
struct UtcOffset {
    int8_t hours = 0;
    int8_t minutes = 0;
    friend bool operator==(const UtcOffset&, const UtcOffset&) = default;
};

struct PdfTimestamp {
    Datetime datetime;
    std::optional<UtcOffset> offset;
};

struct PdfOptions {
    // None is automatic (derived from the document).
    std::optional<Str> ident;
    // Empty: every page.
    std::vector<PageRange> page_ranges;
    // Auto, none, or a text.
    Smart<std::optional<Str>> creator = Smart<std::optional<Str>>::auto_();
    std::optional<PdfTimestamp> timestamp;
    PdfStandards standards;
    PdfVersion version = PdfVersion::Pdf17;
    bool tagged = true;
    // Human-readable: uncompressed, laid out, ASCII.
    bool pretty = false;
};

// Whether the writer writes a structure tree: on for tagged output and for
// the standards that require one (PDF/UA-1, PDF/A-1a, A-2a, A-3a).
inline bool writer_tagging(const PdfOptions& options) noexcept {
    const PdfALevel a = options.standards.pdfa;
    return options.tagged || options.standards.ua1 || a == PdfALevel::A1a || a == PdfALevel::A2a || a == PdfALevel::A3a;
}

// What drawing and tagging read of the options: whether the tag tree is
// built (the `tagged` option alone, never the writer's switch), PDF/UA-1
// and the version.
struct ExportOptions {
    bool tagged = true;
    bool ua1 = false;
    PdfVersion version = PdfVersion::Pdf17;
};

inline ExportOptions export_options_of(const PdfOptions& options) noexcept {
    return ExportOptions{options.tagged, options.standards.ua1, options.version};
}

} // namespace glyve
