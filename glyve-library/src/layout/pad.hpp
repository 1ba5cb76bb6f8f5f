#pragma once
// `PadElem` ("pad", "Padding"): spacing around its body, one relative length
// per side. Four independent side fields; `x`, `y` and `rest` and the
// positional value are shorthands that only the constructor and the set
// rule read. Per side: its own name, then its axis (`x` or `y`), then
// `rest`, then the positional value, which is always taken (and ignored
// under `rest`).

#include <optional>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/length.hpp"

namespace glyve {

#define GLYVE_PAD_FIELDS(F)                                                                        \
    F(PadElem, left, std::optional<Rel>, kFieldSettable, "The padding at the left side.")          \
    F(PadElem, top, std::optional<Rel>, kFieldSettable, "The padding at the top side.")            \
    F(PadElem, right, std::optional<Rel>, kFieldSettable, "The padding at the right side.")        \
    F(PadElem, bottom, std::optional<Rel>, kFieldSettable, "The padding at the bottom side.")      \
    F##_EXTERNAL(PadElem, x, Rel, 0, "A shorthand to set `left` and `right` to the same value.")   \
    F##_EXTERNAL(PadElem, y, Rel, 0, "A shorthand to set `top` and `bottom` to the same value.")   \
    F##_EXTERNAL(PadElem, rest, Rel, 0, "A shorthand to set all four sides to the same value.")    \
    F(PadElem, body, Content, kFieldPositional | kFieldRequired, "The content to pad at the sides.")
struct PadElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_PAD_FIELDS)
    static const Element kElement;
};

} // namespace glyve
