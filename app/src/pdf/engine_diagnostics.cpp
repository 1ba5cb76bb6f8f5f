/*
 * Resolves a diagnostic's span to a byte offset in the main source and counts the line feeds
 * before it to get the line. A span that cannot be resolved costs the line prefix, not the
 * message. The formatter does not drop repeats itself: unfiltered, they take up places among those
 * shown.
 */
#include "pdf/engine_diagnostics.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace velmo {

namespace {

std::optional<std::size_t> diagnostic_offset_in(const glyve::Source& main, const glyve::SourceDiagnostic& d) {
  if (d.span.is_detached() || d.span.file() != main.id()) return std::nullopt;
  // A numbered span names a syntax node, so its range is looked up in the source; other forms
  // carry their range themselves.
  if (d.span.form() == glyve::SpanForm::Numbered) {
    auto range = glyve::source_span_range(main, d.span, d.detail.sub_range());
    if (!range) return std::nullopt;
    return range->start;
  }
  auto range = glyve::span_byte_range(d.span, d.detail);
  if (!range) return std::nullopt;
  return range->start;
}

}  // namespace

std::string format_engine_diagnostics(const glyve::Source& main,
                                      std::span<const glyve::SourceDiagnostic> diagnostics) {
  std::string out;
  const std::string_view text = main.text();
  const std::size_t shown = std::min(diagnostics.size(), SHOWN_DIAGNOSTICS);
  for (std::size_t i = 0; i < shown; ++i) {
    const glyve::SourceDiagnostic& d = diagnostics[i];
    if (i > 0) out += "; ";
    if (auto offset = diagnostic_offset_in(main, d)) {
      const std::size_t before = std::min<std::size_t>(*offset, text.size());
      const auto feeds = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(before), '\n');
      out += "line " + std::to_string(feeds + 1) + ": ";
    }
    out += d.message.view();
  }
  return out;
}

glyve::Diagnostics without_repeated_diagnostics(const glyve::Diagnostics& diagnostics) {
  glyve::Diagnostics kept;
  for (const glyve::SourceDiagnostic& d : diagnostics) {
    // Compares with the kept entries only, so the first of equal ones survives.
    const bool repeated = std::any_of(kept.begin(), kept.end(), [&](const glyve::SourceDiagnostic& k) {
      return k.span == d.span && k.message == d.message;
    });
    if (!repeated) kept.push_back(d);
  }
  return kept;
}

}  // namespace velmo
