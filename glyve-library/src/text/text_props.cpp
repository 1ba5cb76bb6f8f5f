/*
 * Reads the style chain in force for a run of text and turns it into a font variant, a list of
 * OpenType settings and a short language code. The walk goes from the innermost link outwards and
 * through each link from its last entry to its first, so for a plain field the first value met is
 * the one in force; weight deltas and italic toggles are folded over all their entries instead.
 * For the settings, one walk collects pointers to the values in the chain, a fixed sequence of
 * tests turns them into tags, and the user's own features follow.
 */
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

// The innermost entry of a field, taken once: later (outer) ones are skipped.
template <class T>
void text_props_take(const T*& slot, const Property& p) {
    if (slot) return;
    slot = p.value.get_if<T>();
    if (!slot) detail::property_type_mismatch(*p.element, p.field_id, p.value);
}

// Calls `fn` with every property of the chain, innermost first.
template <class F>
void text_props_walk(const StyleChain& styles, F&& fn) {
    for (const StyleChain* link = &styles; link; link = link->outer) {
        // Counting down with the test before the decrement suits an unsigned index: two entries
        // give 1 and then 0, and an empty link runs no step.
        for (std::size_t i = link->len; i-- > 0;) {
            const Style& style = link->entries[i].style;
            if (style.kind() == StyleKind::Property) fn(style.property());
        }
    }
}

// Packs the four letters with the first in the highest byte: 7 gives ss07 and 20 gives ss20. It
// holds for numbers of at most two digits.
constexpr uint32_t text_props_ss_tag(uint32_t n) noexcept {
    return (uint32_t{'s'} << 24) | (uint32_t{'s'} << 16) | ((uint32_t{'0'} + n / 10) << 8) | (uint32_t{'0'} + n % 10);
}

// What the derived settings read, gathered in one walk: shaping runs this
// for every run of text, and a walk per switch would pass the chain a dozen
// times.
struct TextPropsSwitches {
    const bool* kerning = nullptr;
    // There are two levels of absence: a null pointer means the chain sets nothing, an empty
    // optional behind it means small capitals were set to none.
    const std::optional<Smallcaps>* smallcaps = nullptr;
    const Alternates* alternates = nullptr;
    const StylisticSets* sets = nullptr;
    const bool* ligatures = nullptr;
    const bool* dlig = nullptr;
    const bool* hlig = nullptr;
    const Smart<NumberType>* number_type = nullptr;
    const Smart<NumberWidth>* number_width = nullptr;
    const bool* slashed_zero = nullptr;
    const bool* fractions = nullptr;
    const MathSize* math_size = nullptr;
};

TextPropsSwitches text_props_switches(const StyleChain& styles) {
    TextPropsSwitches s;
    text_props_walk(styles, [&](const Property& p) {
        // Field ids are numbers within one element, so the element is tested before the id; an
        // equation's id could otherwise be taken for a text field's.
        if (p.element == &EquationElem::kElement) {
            if (p.field_id == kEquationSizeField) text_props_take(s.math_size, p);
            return;
        }
        if (p.element != &TextElem::kElement) return;
        switch (p.field_id) {
        case kTextKerningField: text_props_take(s.kerning, p); break;
        case kTextSmallcapsField: text_props_take(s.smallcaps, p); break;
        case kTextAlternatesField: text_props_take(s.alternates, p); break;
        case kTextStylisticSetField: text_props_take(s.sets, p); break;
        case kTextLigaturesField: text_props_take(s.ligatures, p); break;
        case kTextDiscretionaryLigaturesField: text_props_take(s.dlig, p); break;
        case kTextHistoricalLigaturesField: text_props_take(s.hlig, p); break;
        case kTextNumberTypeField: text_props_take(s.number_type, p); break;
        case kTextNumberWidthField: text_props_take(s.number_width, p); break;
        case kTextSlashedZeroField: text_props_take(s.slashed_zero, p); break;
        case kTextFractionsField: text_props_take(s.fractions, p); break;
        default: break;
        }
    });
    return s;
}

// A switch set to `when` (not merely defaulting to it).
bool text_props_is(const bool* v, bool when) noexcept { return v && *v == when; }

} // namespace

FontVariant resolve_text_props(const StyleChain& styles) {
    const FontStyle* style = nullptr;
    const FontWeight* weight = nullptr;
    const FontStretch* stretch = nullptr;
    std::optional<WeightDelta> delta;
    ItalicToggle toggle;
    text_props_walk(styles, [&](const Property& p) {
        if (p.element != &TextElem::kElement) return;
        switch (p.field_id) {
        case kTextStyleField: text_props_take(style, p); break;
        case kTextWeightField: text_props_take(weight, p); break;
        case kTextStretchField: text_props_take(stretch, p); break;
        case kTextWeightDeltaField: {
            const WeightDelta* d = nullptr;
            text_props_take(d, p);
            // Entries arrive innermost first, so the delta gathered so far is the inner argument
            // of the fold and the new entry the outer one.
            delta = delta ? Fold<WeightDelta>::fold(*delta, *d) : *d;
            break;
        }
        case kTextItalicToggleField: {
            const ItalicToggle* t = nullptr;
            text_props_take(t, p);
            toggle = Fold<ItalicToggle>::fold(toggle, *t);
            break;
        }
        default: break;
        }
    });

    FontStyle out_style = style ? *style : FontStyle::Normal;
    // A stored weight is read as a signed 16-bit number, so one above 32767 turns negative: 40000
    // becomes -25536 and, with no delta, ends at 100 after the last clamp.
    int32_t w = static_cast<int16_t>(weight ? weight->value : FontWeight{}.value);
    if (delta) {
        // Both operands are within 16 bits here, so the 32-bit addition cannot overflow. A weight
        // of 700 with a delta of 300 makes 1000, which the return line brings down to 900.
        const int64_t d = std::clamp<int64_t>(delta->delta, INT16_MIN, INT16_MAX);
        w = std::clamp<int32_t>(w + static_cast<int32_t>(d), INT16_MIN, INT16_MAX);
    }
    if (toggle.on) out_style = out_style == FontStyle::Normal ? FontStyle::Italic : FontStyle::Normal;
    return FontVariant{out_style, FontWeight{static_cast<uint16_t>(std::clamp<int32_t>(w, 100, 900))},
                       stretch ? *stretch : FontStretch{}};
}

FeatureSettings resolve_text_props_full(const StyleChain& styles) {
    FeatureSettings out;
    const auto add = [&](uint32_t tag, uint32_t value) { out.push_back(FeatureSetting{tag, value}); };
    const TextPropsSwitches s = text_props_switches(styles);

    if (text_props_is(s.kerning, false)) add(font_tag("kern"), 0);
    if (s.smallcaps && *s.smallcaps) {
        add(font_tag("smcp"), 1);
        // Smallcaps::All also turns capitals into small capitals, which smcp alone leaves as they
        // are.
        if (**s.smallcaps == Smallcaps::All) add(font_tag("c2sc"), 1);
    }
    if (s.alternates && s.alternates->value != 0) add(font_tag("salt"), s.alternates->value);
    if (s.sets) {
        // Bit n stands for set n and bit 0 is not read: bits 1 and 3, a value of 10, give ss01 and
        // ss03.
        for (uint32_t n = 1; n <= 20; ++n) {
            if (s.sets->bits & (uint32_t{1} << n)) add(text_props_ss_tag(n), 1);
        }
    }
    if (text_props_is(s.ligatures, false)) {
        add(font_tag("liga"), 0);
        add(font_tag("clig"), 0);
    }
    if (text_props_is(s.dlig, true)) add(font_tag("dlig"), 1);
    if (text_props_is(s.hlig, true)) add(font_tag("hlig"), 1);
    if (s.number_type && s.number_type->is_custom())
        add(font_tag(s.number_type->get() == NumberType::Lining ? "lnum" : "onum"), 1);
    if (s.number_width && s.number_width->is_custom())
        add(font_tag(s.number_width->get() == NumberWidth::Proportional ? "pnum" : "tnum"), 1);
    if (text_props_is(s.slashed_zero, true)) add(font_tag("zero"), 1);
    if (text_props_is(s.fractions, true)) add(font_tag("frac"), 1);
    if (s.math_size) {
        if (*s.math_size == MathSize::ScriptScript) add(font_tag("ssty"), 2);
        else if (*s.math_size == MathSize::Script) add(font_tag("ssty"), 1);
    }

    // The user's features come last, so they override every derived one.
    style_for_each_font_feature(styles, [&](const FontFeature& f) { add(f.tag.be(), f.value); });
    return out;
}

ShapingLang lang_from_str(const StyleChain& styles) {
    ShapingLang out;
    const auto put = [&](std::string_view part) {
        for (char c : part) {
            // Text beyond the eighth byte is dropped and not written past the array. "de" with
            // "CH" needs five bytes, and no terminator is stored because the view goes by the
            // length.
            if (out.len == sizeof(out.bytes)) return;
            out.bytes[out.len++] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    };
    const Lang* lang = text_props_find<Lang>(styles, kTextLangField);
    put(lang ? lang->view() : Lang{}.view());
    // Both an unset region and one set to none leave out the hyphen, so the result is "de" and not
    // "de-".
    if (const auto* region = text_props_find<std::optional<Region>>(styles, kTextRegionField); region && *region) {
        put("-");
        put((*region)->view());
    }
    return out;
}

} // namespace glyve
