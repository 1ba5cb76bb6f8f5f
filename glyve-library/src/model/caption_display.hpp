#pragma once
// What a figure caption shows: "{supplement} {number}{separator}{body}"
// (the space a no-break space, left out after an empty supplement) once
// the figure's synthesis has given the caption its supplement, numbering,
// counter and the figure's location; a caption missing any of them (an
// unnumbered figure) shows its body alone. The separator is the caption's
// own, else the chain's, else the text language's.

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/styles.hpp"

namespace glyve {

struct Engine;

SourceResult<Content> show_figure_caption(const Content& caption, Span span, Engine& engine, StyleChain styles);

} // namespace glyve
