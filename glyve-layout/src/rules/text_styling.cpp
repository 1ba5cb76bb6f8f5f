#include "glyve-layout/src/rules/text_styling.hpp"

#include "glyve-layout/src/rules/blocks.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"

namespace glyve {

Content style_weight_delta(Content body, int64_t delta) {
    return styled_one(std::move(body), TextElem::kElement, kTextWeightDeltaField, PropertyValue::of(WeightDelta{delta}));
}

Content style_italic_toggle(Content body) {
    return styled_one(std::move(body), TextElem::kElement, kTextItalicToggleField, PropertyValue::of(ItalicToggle{true}));
}

} // namespace glyve
