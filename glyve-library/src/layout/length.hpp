#pragma once
// The methods of lengths: conversions to plain numbers, and the resolution
// of a length's em part against the text size in effect.

#include <string_view>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-syntax/src/span.hpp"

namespace glyve {

class Scope;

// Succeeds when the em part is zero (-0.0 included); else "cannot convert
// a length with non-zero em units (`{repr}`) to {unit}" with its two hints,
// at `span`.
SourceResult<void> length_require_no_em(Length length, Span span, std::string_view unit);

// pt, mm, cm, inches, to-absolute.
void length_type_scope(Scope& scope);

} // namespace glyve
