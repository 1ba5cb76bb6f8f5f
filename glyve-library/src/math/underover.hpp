#pragma once
// Lines and horizontal delimiters under or over content.
//
// `math.underline` and `math.overline` (types `MathUnderlineElem` and
// `MathOverlineElem`, Debug names "UnderlineElem" and "OverlineElem",
// distinct from the text decorations): `body` (0) alone.
//
// The annotated family, braces, brackets, parentheses and shell brackets,
// each under and over: `body` (0) and `annotation` (1, three-state,
// settable, default none), taken from the positional arguments like a
// root's index. One field list serves all eight.

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/math/elem_fields.hpp"

namespace glyve {

#define GLYVE_MATH_LINE_FIELDS(F, E) F(E, body, Content, kFieldPositional | kFieldRequired, "The content the line goes with.")
#define GLYVE_MATH_UNDERLINE_FIELDS(F) GLYVE_MATH_LINE_FIELDS(F, MathUnderlineElem)
#define GLYVE_MATH_OVERLINE_FIELDS(F) GLYVE_MATH_LINE_FIELDS(F, MathOverlineElem)
struct MathUnderlineElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_MATH_UNDERLINE_FIELDS)
    static const Element kElement;
};
struct MathOverlineElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_MATH_OVERLINE_FIELDS)
    static const Element kElement;
};

#define GLYVE_ANNOTATED_FIELDS(F, E)                                                               \
    F(E, body, Content, kFieldPositional | kFieldRequired, "The content beside the delimiter.")   \
    F(E, annotation, OptionContentField, kFieldPositional | kFieldSettable,                        \
      "The optional content on the delimiter's other side.")

#define GLYVE_ANNOTATED_ELEM(E, LIST)                                                              \
    struct E {                                                                                     \
        GLYVE_ELEMENT_FIELDS(LIST)                                                                 \
        static const Element kElement;                                                             \
    };
#define GLYVE_UNDERBRACE_FIELDS(F) GLYVE_ANNOTATED_FIELDS(F, UnderbraceElem)
#define GLYVE_OVERBRACE_FIELDS(F) GLYVE_ANNOTATED_FIELDS(F, OverbraceElem)
#define GLYVE_UNDERBRACKET_FIELDS(F) GLYVE_ANNOTATED_FIELDS(F, UnderbracketElem)
#define GLYVE_OVERBRACKET_FIELDS(F) GLYVE_ANNOTATED_FIELDS(F, OverbracketElem)
#define GLYVE_UNDERPAREN_FIELDS(F) GLYVE_ANNOTATED_FIELDS(F, UnderparenElem)
#define GLYVE_OVERPAREN_FIELDS(F) GLYVE_ANNOTATED_FIELDS(F, OverparenElem)
#define GLYVE_UNDERSHELL_FIELDS(F) GLYVE_ANNOTATED_FIELDS(F, UndershellElem)
#define GLYVE_OVERSHELL_FIELDS(F) GLYVE_ANNOTATED_FIELDS(F, OvershellElem)
GLYVE_ANNOTATED_ELEM(UnderbraceElem, GLYVE_UNDERBRACE_FIELDS)
GLYVE_ANNOTATED_ELEM(OverbraceElem, GLYVE_OVERBRACE_FIELDS)
GLYVE_ANNOTATED_ELEM(UnderbracketElem, GLYVE_UNDERBRACKET_FIELDS)
GLYVE_ANNOTATED_ELEM(OverbracketElem, GLYVE_OVERBRACKET_FIELDS)
GLYVE_ANNOTATED_ELEM(UnderparenElem, GLYVE_UNDERPAREN_FIELDS)
GLYVE_ANNOTATED_ELEM(OverparenElem, GLYVE_OVERPAREN_FIELDS)
GLYVE_ANNOTATED_ELEM(UndershellElem, GLYVE_UNDERSHELL_FIELDS)
GLYVE_ANNOTATED_ELEM(OvershellElem, GLYVE_OVERSHELL_FIELDS)
#undef GLYVE_ANNOTATED_ELEM

} // namespace glyve
