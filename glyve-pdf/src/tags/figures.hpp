#pragma once
// Figures once every page is drawn: where their captions go and what the
// figure becomes. A figure with alternative text, or whose content is
// drawn directly, is a Figure; one that holds several groups is a Div; one
// whose body is a single element (seen through paragraphs and other
// transparent groups) gives that element the stage and has no element of
// its own, and a table then takes the captions as its first children.
// Captions left over go in front of the figure inside its wrapper.

#include "glyve-pdf/src/tags/tree.hpp"

namespace glyve::tags {

void place_figure_captions(TagBuilder& builder);

} // namespace glyve::tags
