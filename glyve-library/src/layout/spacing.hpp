#pragma once
// `HElem` ("h", "Spacing (H)"): horizontal spacing. Only the stored fields
// exist so far: `amount` (id 0, a relative length; fractional amounts come
// with the layout elements) and `weak` (id 1, settable: weak spacing
// collapses at the start and end of a line and next to other weak spacing).
// The math scope's spacing constants and differentials are made of it; the
// layout subsystem grows the descriptor in place.

#include <optional>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/length.hpp"

namespace glyve {

#define GLYVE_H_FIELDS(F)                                                                          \
    F(HElem, amount, Rel, kFieldPositional | kFieldRequired, "How much spacing to insert.")       \
    F(HElem, weak, std::optional<bool>, kFieldSettable,                                            \
      "If true, the spacing collapses at the start or end of a paragraph.")
struct HElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_H_FIELDS)
    static const Element kElement;
};

// Spacing of `em` em, `weak` unset unless given.
Content h_em(double em, std::optional<bool> weak = std::nullopt);

} // namespace glyve
