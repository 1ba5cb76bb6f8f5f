#pragma once
// `StretchElem` ("stretch", "Stretch"): a glyph stretched to a size
// relative to itself and its attachments; `body` (0) and `size` (1, a
// settable relative length, default 100%).

#include <optional>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/length.hpp"

namespace glyve {

#define GLYVE_STRETCH_FIELDS(F)                                                                    \
    F(StretchElem, body, Content, kFieldPositional | kFieldRequired, "The glyph to stretch.")       \
    F(StretchElem, size, std::optional<Rel>, kFieldSettable,                                       \
      "The size to stretch to, relative to the maximum size of the glyph and its attachments.")
struct StretchElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_STRETCH_FIELDS)
    static const Element kElement;
};

} // namespace glyve
