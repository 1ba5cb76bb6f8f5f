#pragma once
// What math layout needs of paragraphs: the leading in effect and one line
// of text set by inline layout. Kept in a source of its own: the paragraph
// model's `Limits` template and the math IR's `Limits` enum cannot meet in
// one translation unit.

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/introspection/locator.hpp"

namespace glyve {

struct Engine;

// `ParElem::leading` resolved against the font size.
Abs math_par_leading(const StyleChain& styles);
// The text as one `TextElem` with `span`, laid out by inline layout in an
// unbounded region: exactly one frame.
SourceResult<Frame> math_text_line(Engine& engine, const Str& text, Span span, const Locator& locator,
                                   const StyleChain& styles);

} // namespace glyve
