// One PDF export from start to end: Markdown to Glyve markup behind the
// preamble, compiled against the export host and written as tagged PDF,
// all in memory. Runs on a worker of the blocking pool.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pdf/export_context.h"
#include "pdf/pdf_options.h"

namespace velmo {

// The PDF file's bytes, or the message of the failure ("Glyve: {}" or
// "PDF: {}").
struct PdfExportOutcome {
  std::optional<std::string> error;
  std::string pdf;
};

PdfExportOutcome export_pdf_document(std::string_view markdown, const PdfExportOptions& options);

// The generated main text of the export, with the context the conversion
// filled (its registered files); the first steps of `export_pdf_document`.
std::string export_main_text(std::string_view markdown, const PdfExportOptions& options, ExportContext& ctx);

}  // namespace velmo
