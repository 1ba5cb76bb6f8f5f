#pragma once
// Two math elements the math scope makes instances of:
//
// `OpElem` ("op", "Text Operator"): a text operator such as `sin`; `text`
// (id 0, the operator's content) and `limits` (id 1, settable: whether its
// attachments become limits in display mode).
//
// `ClassElem` ("class", "Class"): content forced into a math class; `class`
// (id 0, read back as the class's markup name) and `body` (id 1).
//
// The math subsystem grows both in place.

#include <optional>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-syntax/src/math_class.hpp"

namespace glyve {

#define GLYVE_OP_FIELDS(F)                                                                         \
    F(OpElem, text, Content, kFieldPositional | kFieldRequired, "The operator's text.")          \
    F(OpElem, limits, std::optional<bool>, kFieldSettable,                                         \
      "Whether the operator should show attachments as limits in display mode.")
struct OpElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_OP_FIELDS)
    static const Element kElement;
};

// Written by hand: its first field is named `class`.
struct ClassElem {
    struct Fields {
        MathClass class_;
        Content body;
    };
    static const Element kElement;
};

// The markup name of a class ("normal", "unary", ...), for all fifteen.
std::string_view math_class_name(MathClass c) noexcept;
// "Normal", "GlyphPart", ...
std::string_view math_class_debug_name(MathClass c) noexcept;

// An operator: an `OpElem` over one text element, with the limits flag.
Content math_operator_content(std::string_view text, bool limits);

// The differential `dif` (letter d) or `Dif` (letter D): a unary-class
// group of a weak sixth-of-an-em space and the upright letter.
Content math_differential_content(char letter);

} // namespace glyve
