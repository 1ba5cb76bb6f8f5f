#pragma once
// `BlockElem` ("block"): so far only the spacing before and after a block,
// which a set rule's `spacing` sets both of. Layout grows the element in
// place with the rest of its fields.

#include <optional>

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/value.hpp"

namespace glyve {

// The value of a block's `spacing`, `above` or `below`: auto, a relative
// length or a fraction (lengths and ratios become relative lengths).
struct BlockSpacing {
    Value value;
};
GLYVE_DECLARE_CAST(BlockSpacing)

#define GLYVE_BLOCK_FIELDS(F)                                                                      \
    F(BlockElem, above, std::optional<BlockSpacing>, kFieldSettable,                               \
      "The spacing between this block and its predecessor.")                                       \
    F(BlockElem, below, std::optional<BlockSpacing>, kFieldSettable, "The spacing between this block and its successor.")
struct BlockElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_BLOCK_FIELDS)
    static const Element kElement;
};

} // namespace glyve
