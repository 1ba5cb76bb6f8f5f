#pragma once
// `StrongElem` ("strong"): content made heavier by a font-weight delta. The
// paged rule styles the body with the delta (`strong_delta_in`); nested
// strong elements add up in the text style, not in this field.

#include <cstdint>
#include <optional>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/styles.hpp"

namespace glyve {

#define GLYVE_STRONG_FIELDS(F)                                                                     \
    F(StrongElem, delta, std::optional<int64_t>, kFieldSettable, "The delta to apply on the font weight.") \
    F(StrongElem, body, Content, kFieldPositional | kFieldRequired, "The content to strongly emphasize.")
struct StrongElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_STRONG_FIELDS)
    static const Element kElement;
};

inline constexpr uint8_t kStrongDeltaField = 0;
inline constexpr int64_t kStrongDefaultDelta = 300;

// The innermost `delta` in `chain`, else 300.
int64_t strong_delta_in(const StyleChain& chain);
// The element's own `delta`, else the chain's.
int64_t strong_delta_of(const Content& strong, const StyleChain& chain);

} // namespace glyve
