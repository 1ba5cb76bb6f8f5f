#pragma once
// `MidElem` ("mid", "Mid"): a delimiter in the middle of a delimited group,
// scaled to the nearest enclosing `lr`; its one field is `body` (0). The
// `lr` element itself lives with the symbols (foundations/lr.hpp), whose
// delimiter functions build it.

#include "glyve-library/src/foundations/element.hpp"

namespace glyve {

#define GLYVE_MID_FIELDS(F) F(MidElem, body, Content, kFieldPositional | kFieldRequired, "The content to be scaled.")
struct MidElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_MID_FIELDS)
    static const Element kElement;
};

} // namespace glyve
