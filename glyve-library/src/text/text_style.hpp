#pragma once
// Reading the text properties back from a style chain: the field table of
// `TextElem` (its accessors read the chain, never the instance), the typed
// reads layout uses, and the value forms a markup read yields.
//
// Every read walks the chain; innermost reads stop at the first match and
// copy or count up the stored value, folded reads walk it whole. Defaults
// that allocate are built once and shared. Compiled into the foundations,
// beside the value types they read.

#include <cstdint>
#include <optional>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/stroke.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/text/font/edges.hpp"
#include "glyve-library/src/text/font/family.hpp"
#include "glyve-library/src/text/font/features.hpp"
#include "glyve-library/src/text/font/variant.hpp"
#include "glyve-library/src/text/lang/lang.hpp"

namespace glyve {

// The 35 entries of `TextElem`'s field table, in id order.
extern const ElementField kTextElemFields[kTextFieldCount];

// Per key: a cost set inside wins, an unset one comes from outside.
template <>
struct Fold<Costs> {
    static Costs fold(Costs inner, const Costs& outer) {
        return Costs{inner.hyphenation ? inner.hyphenation : outer.hyphenation, inner.runt ? inner.runt : outer.runt,
                     inner.widow ? inner.widow : outer.widow, inner.orphan ? inner.orphan : outer.orphan};
    }
};

// Typed reads.
Costs style_get_costs(const StyleChain& styles);
// Every entry's list, outermost entry first, each in its own order; nothing
// merged (a tag may repeat, the shaper lets the later one win).
FontFeatures style_get_font_features(const StyleChain& styles);
FontVariations style_get_font_variations(const StyleChain& styles);
// The innermost fill, else black.
Paint style_get_fill(const StyleChain& styles);
// The innermost stroke, whole: an inner stroke is never completed from an
// outer one.
std::optional<Stroke> style_get_stroke(const StyleChain& styles);
// The folds of the internal properties 36 and 37: the sum of every delta
// (none when there is no entry) and the parity of the toggles.
std::optional<int64_t> style_get_weight_delta(const StyleChain& styles);
bool style_get_italic_toggle(const StyleChain& styles);

// The same calling `fn` with each setting in that order, allocating nothing.
template <class F>
void style_for_each_font_feature(const StyleChain& styles, F&& fn);

// Value forms of markup reads.
// A dictionary "hyphenation", "runt", "widow", "orphan", unset keys 100%.
Value costs_into_value(const Costs& costs);
// The set numbers, ascending.
Value stylistic_set_into_value(StylisticSets sets);
// Tag text to value, in list order; a repeated tag keeps its first place and
// takes the later value.
Value font_features_into_value(const FontFeatures& features);
Value font_variations_into_value(const FontVariations& variations);
Value number_type_into_value(const Smart<NumberType>& type);
Value number_width_into_value(const Smart<NumberWidth>& width);
Value cjk_latin_spacing_into_value(CjkLatinSpacing spacing);

// Property glue of the stored types the text element adds.
void property_debug(DebugFormatter& f, const Length& v);
void property_hash(Sip13Hasher128& h, const Length& v);
void property_debug(DebugFormatter& f, const Paint& v);
void property_hash(Sip13Hasher128& h, const Paint& v);
void property_debug(DebugFormatter& f, const std::optional<Stroke>& v);
void property_hash(Sip13Hasher128& h, const std::optional<Stroke>& v);

// ---------------------------------------------------------------------------

namespace detail {
// Calls `fn` with each chain link, outermost first.
template <class F>
void text_style_links_outer_first(const StyleChain& styles, F&& fn) {
    const StyleChain* stack[32];
    std::size_t n = 0;
    const StyleChain* link = &styles;
    // Deeper chains than the stack recurse on their outer part first.
    for (; link && n < 32; link = link->outer) stack[n++] = link;
    if (link) text_style_links_outer_first(*link, fn);
    while (n > 0) fn(*stack[--n]);
}
} // namespace detail

template <class F>
void style_for_each_font_feature(const StyleChain& styles, F&& fn) {
    detail::text_style_links_outer_first(styles, [&](const StyleChain& link) {
        for (std::size_t i = 0; i < link.len; ++i) {
            const Style& style = link.entries[i].style;
            if (style.kind() != StyleKind::Property) continue;
            const Property& p = style.property();
            if (p.element != &TextElem::kElement || p.field_id != kTextFeaturesField) continue;
            const FontFeatures* typed = p.value.get_if<FontFeatures>();
            if (!typed) detail::property_type_mismatch(TextElem::kElement, kTextFeaturesField, p.value);
            for (const FontFeature& f : typed->items) fn(f);
        }
    });
}

} // namespace glyve
