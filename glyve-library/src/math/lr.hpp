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

struct NativeFunc;
// `round` (⌊ ⌉), `abs` (| |) and `norm` (‖ ‖): the body between the pair,
// in an `lr` whose size is set only when given.
const NativeFunc& math_round_native();
const NativeFunc& math_abs_native();
const NativeFunc& math_norm_native();

} // namespace glyve
