#pragma once
// The two structural elements every evaluation produces: `SequenceElem`
// ("sequence"), which concatenates content, and `StyledElem` ("styled"),
// which applies a style list to one child.

#include "glyve-library/src/foundations/element.hpp"

namespace glyve {

#define GLYVE_SEQUENCE_FIELDS(F)                                                                   \
    F(SequenceElem, children, ContentList, kFieldPositional | kFieldRequired, "The elements.")

struct SequenceElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_SEQUENCE_FIELDS)
    static const Element kElement;
};

#define GLYVE_STYLED_FIELDS(F)                                                                     \
    F(StyledElem, child, Content, kFieldPositional | kFieldRequired, "The content.")               \
    F(StyledElem, styles, Styles, kFieldPositional | kFieldRequired, "The styles.")

struct StyledElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_STYLED_FIELDS)
    static const Element kElement;
};

} // namespace glyve
