#pragma once
// What the writer refuses, as the engine's diagnostics: one per validation
// error in the writer's order, one for any other writer error. Every
// diagnostic is an error; a writer location (a raw span, 0 for none) becomes
// the diagnostic's span, and every hint is detached.
//
// The mapping is a pure function of the error and what the export recorded:
// the fonts by writer index, the spans of the images drawn, the image to
// span map and the configured standards and version.

#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/text/font.hpp"
#include "glyve-pdf/src/options.hpp"
#include "glyve-pdf/src/writer/error.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

struct ExportErrorState {
    // By the writer font's index; a gap or a missing entry is "a font".
    std::span<const std::optional<Font>> fonts;
    const std::unordered_set<uint64_t>* image_spans = nullptr;
    const std::unordered_map<Hash128, uint64_t, Hash128Hasher>* image_to_span = nullptr;
    PdfStandards standards;
    PdfVersion version = PdfVersion::Pdf17;
};

// One validation error under the standards it breaks, for a document of
// `version`.
SourceDiagnostic map_validation_error(const ExportErrorState& state, const pdfw::ValidationError& error,
                                      const PdfStandards& broken, PdfVersion version);

Diagnostics map_writer_error(const ExportErrorState& state, const pdfw::WriterError& error);

// A version the chosen standards cannot be written at ("PDF/A-1b does not
// allow PDF 1.7"), with the versions they allow; none when they allow it.
std::optional<SourceDiagnostic> standards_version_error(const PdfStandards& standards, PdfVersion version);

} // namespace glyve
