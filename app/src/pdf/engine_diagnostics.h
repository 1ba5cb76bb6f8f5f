// The one-line text of an export's engine errors, as the front end shows
// it: the first five, each with its line in the generated main source when
// it lies there, joined with "; ".
#pragma once

#include <span>
#include <string>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-syntax/src/source.hpp"

namespace velmo {

inline constexpr std::size_t SHOWN_DIAGNOSTICS = 5;

std::string format_engine_diagnostics(const glyve::Source& main, std::span<const glyve::SourceDiagnostic> diagnostics);

// The list without the diagnostics whose span and message equal an earlier
// one's; the order is kept.
glyve::Diagnostics without_repeated_diagnostics(const glyve::Diagnostics& diagnostics);

}  // namespace velmo
