#pragma once
// `TextElem` ("text"): a run of text. Its one stored field is `text`; its
// settable fields (font, size, fill, ...) live only in styles and come with
// the text subsystem.

#include "glyve-library/src/foundations/element.hpp"

namespace glyve {

#define GLYVE_TEXT_FIELDS(F) F(TextElem, text, Str, kFieldPositional | kFieldRequired, "The content of the text.")

struct TextElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_TEXT_FIELDS)
    static const Element kElement;
};

} // namespace glyve
