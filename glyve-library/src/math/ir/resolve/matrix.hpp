#pragma once
// Matrices, vectors and cases: each one `Table` of its cells (see
// multiline/cells.hpp) inside one `Delimited` item of its delimiters.

#include "glyve-library/src/math/ir/resolve/resolver.hpp"

namespace glyve {

SourceResult<std::monostate> resolve_matrix(MathResolver& r, const Content& elem, StyleChain styles);
SourceResult<std::monostate> resolve_vector(MathResolver& r, const Content& elem, StyleChain styles);
SourceResult<std::monostate> resolve_cases(MathResolver& r, const Content& elem, StyleChain styles);

// Pushes one `Delimited` item around `body`: each delimiter present is a
// symbol at `span` resolved under `styles` and stretched to the body.
SourceResult<std::monostate> resolve_delimited(MathResolver& r, const StyleChain& styles, MathItem body,
                                               std::optional<char32_t> open, std::optional<char32_t> close, Span span);

} // namespace glyve
