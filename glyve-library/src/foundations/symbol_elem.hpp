#pragma once
// `SymbolElem` ("symbol", "A single character."): one symbol in math or
// markup. Its one stored field is `text`.

#include "glyve-library/src/foundations/element.hpp"

namespace glyve {

#define GLYVE_SYMBOL_FIELDS(F) F(SymbolElem, text, Str, kFieldPositional | kFieldRequired, "The symbol's text.")

struct SymbolElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_SYMBOL_FIELDS)
    static const Element kElement;
};

} // namespace glyve
