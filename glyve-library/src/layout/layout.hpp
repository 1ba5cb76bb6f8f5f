#pragma once
// `layout(func)` and the locatable `LayoutElem` it builds: each time the
// element is laid out, `func` is called with the size of the region it
// stands in, as `(width: .., height: ..)`, and what it returns is laid out
// in its place (the layout's part, not this file's).

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/func.hpp"

namespace glyve {

#define GLYVE_LAYOUT_FIELDS(F)                                                                     \
    F(LayoutElem, func, Func, kFieldPositional | kFieldRequired,                                   \
      "The function to call with the outer container's (or page's) size.")
struct LayoutElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_LAYOUT_FIELDS)
    static const Element kElement;
};

// The native `layout`, bound in the global scope.
const NativeFunc& layout_native();

} // namespace glyve
