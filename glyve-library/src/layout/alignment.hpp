#pragma once
// What the layout elements do with alignments: the casts into the narrow
// field types (with their "expected ..." messages), the `alignment` type's
// scope, folding across set rules, and resolution against the text
// direction into one `ResolvedAlignment` per axis.
//
// Folding: an inner one-axis alignment takes the outer one's other axis
// when it has one; an inner two-axis alignment replaces the outer one. So
// `set align(right)` inside `set align(bottom)` gives `right + bottom`.

#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/dir.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/styles.hpp"

namespace glyve {

GLYVE_DECLARE_CAST(Dir)
GLYVE_DECLARE_CAST(Alignment)
GLYVE_DECLARE_CAST(HAlignment)
GLYVE_DECLARE_CAST(OuterHAlignment)
GLYVE_DECLARE_CAST(VAlignment)
GLYVE_DECLARE_CAST(OuterVAlignment)
// left, top, right or bottom; "cannot convert this alignment to a side"
// for the others.
GLYVE_DECLARE_CAST(Side)
// Auto, or a purely vertical alignment; any other alignment fails with the
// `VAlignment` message, any other value with the error listing alignment
// and auto.
HintedResult<Smart<VAlignment>> cast_smart_valignment(Value value);

// Every argument called `name` (`position` for the vertical one) removed,
// the last counting; each must be an alignment (else the cast error naming
// alignment) that narrows, and the first failure ends the call at that
// argument. `start` and `end` stay as given.
SourceResult<std::optional<OuterHAlignment>> named_outer_halignment_arg(Args& args, std::string_view name);
SourceResult<std::optional<OuterVAlignment>> named_outer_valignment_arg(Args& args);

// Back to one-component alignment values (static boxes, never allocated).
Value halignment_into_value(HAlignment x);
Value valignment_into_value(VAlignment y);
Value outer_halignment_into_value(OuterHAlignment x);
Value outer_valignment_into_value(OuterVAlignment y);

// As style property values: the Debug names ("Start" ... "Bottom"), inside
// "Custom" or as "Auto" for the auto-or-value forms; the hash (after the
// box's type identity) writes whether a value is present, then the value.
void property_debug(DebugFormatter& f, OuterHAlignment v);
void property_hash(Sip13Hasher128& h, OuterHAlignment v);
void property_debug(DebugFormatter& f, OuterVAlignment v);
void property_hash(Sip13Hasher128& h, OuterVAlignment v);
void property_debug(DebugFormatter& f, const Smart<HAlignment>& v);
void property_hash(Sip13Hasher128& h, const Smart<HAlignment>& v);
void property_debug(DebugFormatter& f, const Smart<VAlignment>& v);
void property_hash(Sip13Hasher128& h, const Smart<VAlignment>& v);

// Auto or an alignment, found by type among positional arguments (the
// place element's); anything else fails with the error naming alignment
// and auto.
GLYVE_DECLARE_CAST(Smart<Alignment>)
inline HintedResult<Smart<Alignment>> cast_smart_alignment(Value value) {
    return Cast<Smart<Alignment>>::from_value(std::move(value));
}
// Every argument called `name` removed in order, each an alignment of any
// form; the last one counts, the first that is none fails at its value.
inline SourceResult<std::optional<Alignment>> named_alignment_arg(Args& args, std::string_view name) {
    return args_named<Alignment>(args, name);
}

// Every argument named "dir" removed and cast, the last one counting; the
// first that is no direction fails at its value.
inline SourceResult<std::optional<Dir>> args_named_dir(Args& args) { return args_named<Dir>(args, "dir"); }

// Each component inverted: start and end, left and right, top and bottom
// swap; center and horizon stay.
Alignment alignment_inv(Alignment a) noexcept;
// The axis of a one-axis alignment; none for a two-axis one.
std::optional<Axis> alignment_axis(Alignment a) noexcept;

Alignment alignment_fold(Alignment inner, Alignment outer) noexcept;
template <>
struct Fold<Alignment> {
    static Alignment fold(Alignment inner, const Alignment& outer) noexcept { return alignment_fold(inner, outer); }
};

// Every property of `elem`'s field folded, innermost first, onto `fallback`.
Alignment style_get_alignment(const StyleChain& styles, const Element& elem, uint8_t field_id, Alignment fallback);

// Per axis against the text direction in effect (`text_dir_in_chain`); a
// missing component resolves as Start.
Axes<ResolvedAlignment> alignment_resolve(Alignment a, const StyleChain& styles);
// The horizontal table for a known direction.
ResolvedAlignment halignment_resolve(HAlignment x, Dir dir) noexcept;
// The horizontal table against the text direction in effect.
ResolvedAlignment halignment_resolve(HAlignment x, const StyleChain& styles);

void property_debug(DebugFormatter& f, Alignment v);
void property_hash(Sip13Hasher128& h, Alignment v);

class Scope;
// The eight constants, `axis`, `inv`.
void alignment_type_scope(Scope& scope);

} // namespace glyve
