#pragma once
// The styles every construct with smaller or cramped parts resolves them
// under: one size level down (fraction parts, matrix cells), script size
// (attachments, annotations) and the cramped state (denominators,
// radicands, subscripts). Each is a property of the equation element with a
// detached span; the size in effect is read from the chain, unset counting
// as text.
//
//   in effect       smaller          script
//   display         text             script
//   text, unset     script           script
//   script          script-script    script-script
//   script-script   script-script    script-script
//
// A part's chain is the element's chain extended by one list holding the
// part's properties, kept in the resolver's arenas for as long as the items.

#include <initializer_list>

#include "glyve-library/src/math/ir/resolve/resolver.hpp"

namespace glyve {

StyleEntry math_size_smaller_style(const StyleChain& styles);
StyleEntry math_size_script_style(const StyleChain& styles);
StyleEntry math_cramped_style();
// `size` set to `level`.
StyleEntry math_size_style(MathSize level);

// `styles` extended by one new list of `entries`.
StyleChain math_chain_with(MathResolver& r, const StyleChain& styles, std::initializer_list<StyleEntry> entries);

// The chains of a fraction's parts: one level smaller, and for the
// denominator cramped too.
StyleChain math_numerator_chain(MathResolver& r, const StyleChain& styles);
StyleChain math_denominator_chain(MathResolver& r, const StyleChain& styles);

// The absolute part of a relative length in effect: its absolute part plus
// its em part at the font size of `styles`.
Abs math_absolute_part(const StyleChain& styles, const Length& length);

// When `item` is a `Glyph`, its vertical request becomes `request` and its
// horizontal one is cleared: the glyph grows with the content beside it.
void math_glyph_stretch_vertically(MathItem& item, const StretchRequest& request);

} // namespace glyve
