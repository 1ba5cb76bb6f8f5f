#pragma once
// `EmphElem` ("emph"): emphasized content. The paged rule toggles italics
// for the body; it has no setting of its own.

#include "glyve-library/src/foundations/element.hpp"

namespace glyve {

#define GLYVE_EMPH_FIELDS(F) F(EmphElem, body, Content, kFieldPositional | kFieldRequired, "The content to emphasize.")
struct EmphElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_EMPH_FIELDS)
    static const Element kElement;
};

} // namespace glyve
