#pragma once
// The supplement setting of referenceable elements (equations, figures,
// headings) and of references: auto (the element's localised word), none
// (no word), or a `Supplement` (fixed content, or a function called with
// the referenced element; foundations/display.hpp, with `supplement_resolve`).
//
// As a style property value its hash writes, after the box's type
// identity, whether the setting is other than auto, whether it holds a
// supplement, which kind, then the content's or the function's hash.

#include <optional>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/smart.hpp"

namespace glyve {

using SupplementSetting = Smart<std::optional<Supplement>>;

// None, then auto, then content (a string or symbol becomes text or a
// symbol element), then a function (a type gives its constructor);
// anything else is the cast error naming content, function, none and
// auto, in this order.
HintedResult<SupplementSetting> supplement_setting_from_value(Value value);
// Every named "supplement" removed and cast in turn, the last counting; the
// first failure ends it at that argument, leaving later ones in the list.
SourceResult<std::optional<SupplementSetting>> named_supplement_arg(Args& args);
// The setting as a markup value: auto, none, the content or the function.
Value supplement_setting_into_value(const SupplementSetting& v);
// A stored supplement as references read it: its content when it holds
// content (as it does after synthesis), else the empty content.
Content supplement_setting_content(const std::optional<SupplementSetting>& stored);
// What references and outlines put before a number: the supplement, a
// no-break space and the number; the number alone after an empty sequence.
Content supplement_number_prefix(Content supplement, Content number);
// What a supplement field accepts: content, function, none, auto.
CastInfo supplement_setting_input();

// "Auto", or "Custom(None)" / "Custom(Some(Content(..)))" / "Custom(Some(Func(..)))".
void property_debug(DebugFormatter& f, const SupplementSetting& v);
void property_hash(Sip13Hasher128& h, const SupplementSetting& v);

} // namespace glyve
