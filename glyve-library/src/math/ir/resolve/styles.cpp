/*
 * Builds the style entries for smaller, script-size and cramped parts and chains them onto an
 * element's styles. The size functions read the level in effect from the chain they are given, so
 * nested parts step down from their parent: a fraction in display size has text-size parts, and a
 * fraction inside one of those has script-size parts.
 */
#include "glyve-library/src/math/ir/resolve/styles.hpp"

#include "glyve-library/src/layout/font_size.hpp"

namespace glyve {

namespace {

MathSize smaller_level(MathSize s) noexcept {
    switch (s) {
    case MathSize::Display: return MathSize::Text;
    case MathSize::Text: return MathSize::Script;
    case MathSize::Script:
    case MathSize::ScriptScript: return MathSize::ScriptScript;
    }
    return MathSize::ScriptScript;
}

// Relies on MathSize being ordered from script-script up to display: text and display give script,
// anything smaller gives script-script.
MathSize script_level(MathSize s) noexcept {
    return s >= MathSize::Text ? MathSize::Script : MathSize::ScriptScript;
}

} // namespace

StyleEntry math_size_style(MathSize level) {
    return StyleEntry(equation_style_property(kEquationSizeField, level));
}

StyleEntry math_size_smaller_style(const StyleChain& styles) {
    return math_size_style(smaller_level(equation_size_in(styles)));
}

StyleEntry math_size_script_style(const StyleChain& styles) {
    return math_size_style(script_level(equation_size_in(styles)));
}

StyleEntry math_cramped_style() { return StyleEntry(equation_style_property(kEquationCrampedField, true)); }

StyleChain math_chain_with(MathResolver& r, const StyleChain& styles, std::initializer_list<StyleEntry> entries) {
    // The list goes into the arenas because the returned chain outlives this call.
    Styles& list = r.arenas.styles.emplace_back();
    list.reserve(entries.size());
    for (const StyleEntry& e : entries) list.push_back(e);
    return r.extend(styles, list);
}

StyleChain math_numerator_chain(MathResolver& r, const StyleChain& styles) {
    return math_chain_with(r, styles, {math_size_smaller_style(styles)});
}

StyleChain math_denominator_chain(MathResolver& r, const StyleChain& styles) {
    return math_chain_with(r, styles, {math_size_smaller_style(styles), math_cramped_style()});
}

Abs math_absolute_part(const StyleChain& styles, const Length& length) {
    return Abs::from_raw(length.abs.to_raw() + resolve_em(styles, length.em).to_raw());
}

// An item without a component, or with another payload, is left unchanged.
void math_glyph_stretch_vertically(MathItem& item, const StretchRequest& request) {
    MathComponent* c = item.component();
    GlyphPayload* g = c ? c->get<GlyphPayload>() : nullptr;
    if (!g) return;
    g->horizontal.reset();
    g->vertical = request;
}

} // namespace glyve
