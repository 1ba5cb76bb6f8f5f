#include "glyve-library/src/text/text_props.hpp"

#include <algorithm>

#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/math/equation_elem.hpp"
#include "glyve-library/src/text/case.hpp"
#include "glyve-library/src/text/font.hpp"
#include "glyve-library/src/text/text_style.hpp"

namespace glyve {

namespace {

template <class T>
const T* text_props_find(const StyleChain& styles, uint8_t id) {
    return style_chain_read<T>(styles, TextElem::kElement, id);
}

// A switch set to `when` (not merely defaulting to it).
bool text_props_switch(const StyleChain& styles, uint8_t id, bool when) {
    const bool* v = text_props_find<bool>(styles, id);
    return v && *v == when;
}

constexpr uint32_t text_props_ss_tag(uint32_t n) noexcept {
    return (uint32_t{'s'} << 24) | (uint32_t{'s'} << 16) | ((uint32_t{'0'} + n / 10) << 8) | (uint32_t{'0'} + n % 10);
}

} // namespace

FontVariant resolve_text_props(const StyleChain& styles) {
    FontStyle style = style_get<FontStyle>(styles, TextElem::kElement, kTextStyleField, FontStyle::Normal);
    FontWeight weight = style_get<FontWeight>(styles, TextElem::kElement, kTextWeightField, FontWeight{});
    const FontStretch stretch = style_get<FontStretch>(styles, TextElem::kElement, kTextStretchField, FontStretch{});

    int32_t w = static_cast<int16_t>(weight.value);
    if (const std::optional<int64_t> delta = style_get_weight_delta(styles)) {
        const int64_t d = std::clamp<int64_t>(*delta, INT16_MIN, INT16_MAX);
        w = std::clamp<int32_t>(w + static_cast<int32_t>(d), INT16_MIN, INT16_MAX);
    }
    if (style_get_italic_toggle(styles)) style = style == FontStyle::Normal ? FontStyle::Italic : FontStyle::Normal;
    weight.value = static_cast<uint16_t>(std::clamp<int32_t>(w, 100, 900));
    return FontVariant{style, weight, stretch};
}

FeatureSettings resolve_text_props_full(const StyleChain& styles) {
    FeatureSettings out;
    const auto add = [&](uint32_t tag, uint32_t value) { out.push_back(FeatureSetting{tag, value}); };

    if (text_props_switch(styles, kTextKerningField, false)) add(font_tag("kern"), 0);
    if (const auto* caps = text_props_find<std::optional<Smallcaps>>(styles, kTextSmallcapsField); caps && *caps) {
        add(font_tag("smcp"), 1);
        if (**caps == Smallcaps::All) add(font_tag("c2sc"), 1);
    }
    if (const auto* alt = text_props_find<Alternates>(styles, kTextAlternatesField); alt && alt->value != 0)
        add(font_tag("salt"), alt->value);
    if (const auto* sets = text_props_find<StylisticSets>(styles, kTextStylisticSetField)) {
        for (uint32_t n = 1; n <= 20; ++n) {
            if (sets->bits & (uint32_t{1} << n)) add(text_props_ss_tag(n), 1);
        }
    }
    if (text_props_switch(styles, kTextLigaturesField, false)) {
        add(font_tag("liga"), 0);
        add(font_tag("clig"), 0);
    }
    if (text_props_switch(styles, kTextDiscretionaryLigaturesField, true)) add(font_tag("dlig"), 1);
    if (text_props_switch(styles, kTextHistoricalLigaturesField, true)) add(font_tag("hlig"), 1);
    if (const auto* t = text_props_find<Smart<NumberType>>(styles, kTextNumberTypeField); t && t->is_custom())
        add(font_tag(t->get() == NumberType::Lining ? "lnum" : "onum"), 1);
    if (const auto* w = text_props_find<Smart<NumberWidth>>(styles, kTextNumberWidthField); w && w->is_custom())
        add(font_tag(w->get() == NumberWidth::Proportional ? "pnum" : "tnum"), 1);
    if (text_props_switch(styles, kTextSlashedZeroField, true)) add(font_tag("zero"), 1);
    if (text_props_switch(styles, kTextFractionsField, true)) add(font_tag("frac"), 1);
    if (const MathSize* size = style_chain_read<MathSize>(styles, EquationElem::kElement, kMathSizeField)) {
        if (*size == MathSize::ScriptScript) add(font_tag("ssty"), 2);
        else if (*size == MathSize::Script) add(font_tag("ssty"), 1);
    }

    // The user's features come last, so they override every derived one.
    style_for_each_font_feature(styles, [&](const FontFeature& f) { add(f.tag.be(), f.value); });
    return out;
}

ShapingLang lang_from_str(const StyleChain& styles) {
    ShapingLang out;
    const auto put = [&](std::string_view part) {
        for (char c : part) {
            if (out.len == sizeof(out.bytes)) return;
            out.bytes[out.len++] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    };
    const Lang* lang = text_props_find<Lang>(styles, kTextLangField);
    put(lang ? lang->view() : Lang{}.view());
    if (const auto* region = text_props_find<std::optional<Region>>(styles, kTextRegionField); region && *region) {
        put("-");
        put((*region)->view());
    }
    return out;
}

} // namespace glyve
