/*
 * Each function stores one typed value in a single TextElem property and passes the body to
 * styled_one, which returns the styled content. Only the script function reads the style chain,
 * since its lengths must become em before the body is styled.
 */
#include "glyve-layout/src/rules/text_styling.hpp"

#include <cmath>
#include <optional>

#include "glyve-layout/src/rules/blocks.hpp"
#include "glyve-library/src/layout/font_size.hpp"

namespace glyve {

namespace {

// em part + absolute part ÷ the text size; a quotient that is not finite
// (a text size of 0) counts as 0.
double script_em_of(Length length, Abs text_size) {
    const double quotient = length.abs.to_raw() / text_size.to_raw();
    // At 10pt text, 1pt + -0.3em gives 0.1 - 0.3 = -0.2.
    return length.em.get() + (std::isfinite(quotient) ? quotient : 0.0);
}

} // namespace

Content style_weight_delta(Content body, int64_t delta) {
    return styled_one(std::move(body), TextElem::kElement, kTextWeightDeltaField, PropertyValue::of(WeightDelta{delta}));
}

Content style_italic_toggle(Content body) {
    return styled_one(std::move(body), TextElem::kElement, kTextItalicToggleField, PropertyValue::of(ItalicToggle{true}));
}

Content style_script_shift(const StyleChain& styles, Content body, bool typographic, Smart<Length> baseline,
                           Smart<Length> size, ScriptKind kind) {
    const Abs text_size = resolve_text_size(styles);
    Smart<Em> shift = Smart<Em>::auto_();
    if (baseline.is_custom()) {
        const double em = script_em_of(baseline.get(), text_size);
        // Only the quotient was checked, so a NaN can still arrive through the em part. It counts
        // as zero, and -0.0 is what negating a plain zero gives too.
        shift = Smart<Em>::custom(Em::of(std::isnan(em) ? -0.0 : -em));
    }
    Smart<Em> scale = Smart<Em>::auto_();
    if (size.is_custom()) {
        const double em = script_em_of(size.get(), text_size);
        scale = Smart<Em>::custom(Em::of(std::isnan(em) ? 0.0 : em));
    }
    const ShiftSettings settings{typographic, shift, scale, kind};
    // Readers ask the property for exactly this optional type, so bare settings would not match.
    return styled_one(std::move(body), TextElem::kElement, kTextShiftField,
                      PropertyValue::of(std::optional<ShiftSettings>(settings)));
}

Content style_text_decoration(Content body, Decoration deco) {
    Decorations list;
    list.push_back(std::move(deco));
    return styled_one(std::move(body), TextElem::kElement, kTextDecoField, PropertyValue::of(std::move(list)));
}

} // namespace glyve
