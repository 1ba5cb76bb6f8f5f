#pragma once
// `RootElem` ("root", "Root"): a radical with an optional index; `index`
// (0, three-state, settable, default none) and `radicand` (1). `sqrt`
// ("Square Root") builds one without index.

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/math/elem_fields.hpp"

namespace glyve {

struct NativeFunc;

#define GLYVE_ROOT_FIELDS(F)                                                                       \
    F(RootElem, index, OptionContentField, kFieldPositional | kFieldSettable,                      \
      "Which root of the radicand to take.")                                                       \
    F(RootElem, radicand, Content, kFieldPositional | kFieldRequired, "The expression to take the root of.")
struct RootElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_ROOT_FIELDS)
    static const Element kElement;
};

// The function `sqrt`.
const NativeFunc& math_sqrt_native();

} // namespace glyve
