#pragma once
// `HideElem` ("hide"): content laid out as usual, taking its space, but
// neither drawn nor exposed to assistive technology. The show rule marks the
// body with the internal `concealed` property (field 1, not in the field
// table, default false), which layout reads to leave marked content
// undrawn. Always tagged: every hide element gets a location.

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/styles.hpp"

namespace glyve {

#define GLYVE_HIDE_FIELDS(F) F(HideElem, body, Content, kFieldPositional | kFieldRequired, "The content to hide.")
struct HideElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_HIDE_FIELDS)
    static const Element kElement;
};

inline constexpr uint8_t kHideConcealedField = 1;

// Whether the content at this point of the chain is hidden.
bool style_get_concealed(const StyleChain& styles);

// The show rule: the body with `concealed` set. A styled body gets the
// property appended to its own list (on a private copy when shared);
// anything else is wrapped.
SourceResult<Content> hide_rule(const Content& elem, Engine& engine, StyleChain styles);

} // namespace glyve
