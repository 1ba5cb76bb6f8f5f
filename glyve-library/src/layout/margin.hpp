#pragma once
// Page margins and bleed: a value per side that may be given for one side,
// an axis, the remaining sides, or the inside and outside of a bound page.
// `Margin` holds the four sides (each may be unset) and whether the setting
// is two-sided; when it is, `left` holds the inside and `right` the outside.
// Margin sides are auto or a relative length and the margin as a whole may
// be auto; bleed sides are relative lengths.
//
// Margins fold across set rules side by side (an inner auto margin stays
// auto, an outer one is passed over), the innermost two-sided flag winning
// even when unset; bleed settings are taken whole.

#include <optional>

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/layout/sides.hpp"

namespace glyve {

template <class T>
struct Margin {
    Sides<T> sides;
    std::optional<bool> two_sided;
    friend bool operator==(const Margin&, const Margin&) = default;
};

using PageMargin = Margin<Smart<Rel>>;
using PageBleed = Margin<Rel>;

// Auto; a relative length on all sides; any dictionary.
HintedResult<Smart<PageMargin>> cast_margin(Value value);
// A relative length on all sides; any dictionary; never auto.
HintedResult<PageBleed> cast_bleed(Value value);

Smart<PageMargin> margin_fold(Smart<PageMargin> inner, const Smart<PageMargin>& outer);
template <>
struct Fold<Smart<PageMargin>> {
    static Smart<PageMargin> fold(Smart<PageMargin> inner, const Smart<PageMargin>& outer) {
        return margin_fold(std::move(inner), outer);
    }
};

// The single value when uniform, one-sided and set; else the dictionary of
// the set sides: top, bottom, then inside and outside or left and right.
Value margin_into_value(const Smart<PageMargin>& margin);
Value bleed_into_value(const PageBleed& bleed);

void property_debug(DebugFormatter& f, const Smart<PageMargin>& v);
void property_hash(Sip13Hasher128& h, const Smart<PageMargin>& v);
void property_debug(DebugFormatter& f, const PageBleed& v);
void property_hash(Sip13Hasher128& h, const PageBleed& v);

} // namespace glyve
