#pragma once
// The math elements that markup produces directly: `EquationElem`
// ("equation", equation_elem.hpp), `AlignPointElem` ("align-point", here),
// `AttachElem` ("attach") and `PrimesElem` ("primes", attach.hpp),
// `FracElem` ("frac", frac.hpp) and `RootElem` ("root", root.hpp).

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/math/attach.hpp"
#include "glyve-library/src/math/equation_elem.hpp"
#include "glyve-library/src/math/frac.hpp"
#include "glyve-library/src/math/root.hpp"

namespace glyve {

#define GLYVE_ALIGN_POINT_FIELDS(F)
struct AlignPointElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_ALIGN_POINT_FIELDS)
    static const Element kElement;
};

} // namespace glyve
