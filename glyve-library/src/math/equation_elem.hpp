#pragma once
// `EquationElem` ("equation"): a formula, inline or displayed. Besides its
// markup fields it carries the math style state as internal style
// properties that the math functions, the math resolver and math layout
// write and read: the formula level (`MathSize`, 6), the selected alphabet
// (an optional `MathVariant`, 7; none is plain), cramped (8), bold (9),
// italic (`Smart<bool>`, 10; auto applies the default rule of the
// alphabets) and the font's script scale-down percentages (`ScriptScale`,
// 11), which the font size in effect reads. None is in the field table or
// reachable from markup.
//
// The capabilities that need the layers above the foundations (show-set,
// counting, synthesis, references and outlines) come from the math target's
// table, installed once by the library build; until then the element
// answers only its two markers.
//
// Built by the foundations (as the text element is), because resolving em
// amounts needs the two properties.
//
// Fields 0 to 5 are the markup ones. The locale of the text around the
// equation is an internal field besides them (no identifier, no markup
// name), which synthesis fills together with the resolved supplement, so
// that references, outlines and tagging read the word and language in
// force where the equation stands.

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/display.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/lang.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/model/numbering.hpp"
#include "glyve-library/src/model/supplement.hpp"
#include "glyve-notation/src/alphabet.hpp"

namespace glyve {

// Where a numbered block equation's number sits: an outer horizontal
// alignment, a vertical one, or both (centre is refused: the number goes
// beside the formula). As a markup value it is the alignment of the same
// components, from the static boxes.
using NumberAlign = std::variant<OuterHAlignment, VAlignment, std::pair<OuterHAlignment, VAlignment>>;

// The alignment (else the cast error naming alignment) narrowed: a
// horizontal part of centre fails with the `OuterHAlignment` message.
HintedResult<NumberAlign> number_align_from_value(Value value);
// Every named "number-align" removed, the last counting; the first failure
// ends it at that argument.
SourceResult<std::optional<NumberAlign>> named_number_align_arg(Args& args);
Value number_align_into_value(const NumberAlign& v);
// "H(Left)", "V(Top)", "Both(Start, Top)"; the hash writes the variant,
// then the components.
void property_debug(DebugFormatter& f, const NumberAlign& v);
void property_hash(Sip13Hasher128& h, const NumberAlign& v);

#define GLYVE_EQUATION_FIELDS(F)                                                                   \
    F(EquationElem, block, std::optional<bool>, kFieldSettable, "Whether the equation is displayed as a block.") \
    F(EquationElem, numbering, std::optional<std::optional<Numbering>>, kFieldSettable,            \
      "How to number block-level equations.")                                                      \
    F(EquationElem, number_align, std::optional<NumberAlign>, kFieldSettable,                        \
      "The alignment of the equation's number.")                                                   \
    F(EquationElem, supplement, std::optional<SupplementSetting>, kFieldSettable,                  \
      "A supplement for the equation, shown in references before its number.")                    \
    F(EquationElem, alt, std::optional<std::optional<Str>>, kFieldSettable,                        \
      "An alternative description of the formula for assistive technology.")                       \
    F(EquationElem, body, Content, kFieldPositional | kFieldRequired, "The contents of the equation.")
struct EquationElem {
    struct Fields {
        GLYVE_EQUATION_FIELDS(GLYVE_FIELD_MEMBER)
        // Internal: filled by synthesis, unset until then.
        std::optional<Locale> locale;
    };
    static const Element kElement;
};

inline constexpr uint8_t kEquationBlockField = 0;
inline constexpr uint8_t kEquationNumberingField = 1;
inline constexpr uint8_t kEquationNumberAlignField = 2;
inline constexpr uint8_t kEquationSupplementField = 3;
inline constexpr uint8_t kEquationAltField = 4;

// Settable fields read the instance, else the innermost property of the
// field's index, else the default: false, none, `end + horizon`, auto and
// none. The defaults that are values (numbering, supplement, alt) are built
// once and shared.
const SupplementSetting& equation_supplement_default();
SupplementSetting equation_supplement_get(const Content& equation, const StyleChain& styles);
SupplementSetting equation_supplement_in(const StyleChain& styles);
std::optional<Numbering> equation_numbering_in(const StyleChain& styles);
std::optional<Str> equation_alt_in(const StyleChain& styles);

// The set rule's supplement and alt properties (indices 3 and 4).
void styles_set_equation_supplement(Styles& styles, SupplementSetting supplement);
void styles_set_equation_alt(Styles& styles, std::optional<Str> alt);

// A new content record of the equation: count 1, no hash yet, no label or
// location, detached span.
Content pack_equation_elem(EquationElem::Fields fields);

// The level of formula material, smallest first.
enum class MathSize : uint8_t { ScriptScript = 0, Script = 1, Text = 2, Display = 3 };

// The math font's scale-down percentages for script and script-script
// material; taken as they are (not clamped).
struct ScriptScale {
    int16_t script = 70;
    int16_t script_script = 50;
    friend bool operator==(ScriptScale, ScriptScale) = default;
};

// The internal style properties, with the types their values hold.
inline constexpr uint8_t kEquationSizeField = 6;         // MathSize
inline constexpr uint8_t kEquationVariantField = 7;      // std::optional<MathVariant>
inline constexpr uint8_t kEquationCrampedField = 8;      // bool
inline constexpr uint8_t kEquationBoldField = 9;         // bool
inline constexpr uint8_t kEquationItalicField = 10;      // Smart<bool>
inline constexpr uint8_t kEquationScriptScaleField = 11; // ScriptScale

void property_debug(DebugFormatter& f, MathSize v);
void property_hash(Sip13Hasher128& h, MathSize v);
void property_debug(DebugFormatter& f, ScriptScale v);
void property_hash(Sip13Hasher128& h, ScriptScale v);
// "None", or "Some(Fraktur)"; the hash writes the presence, then the byte.
void property_debug(DebugFormatter& f, std::optional<MathVariant> v);
void property_hash(Sip13Hasher128& h, std::optional<MathVariant> v);
// Auto or the flag (the alphabets' italic switch).
void property_debug(DebugFormatter& f, const Smart<bool>& v);
void property_hash(Sip13Hasher128& h, const Smart<bool>& v);

// The math style in effect, with the defaults when no property is set: Text,
// none, false, false, auto and (70, 50).
MathSize equation_size_in(const StyleChain& styles);
std::optional<MathVariant> equation_variant_in(const StyleChain& styles);
bool equation_cramped_in(const StyleChain& styles);
bool equation_bold_in(const StyleChain& styles);
Smart<bool> equation_italic_in(const StyleChain& styles);
ScriptScale equation_script_scale_in(const StyleChain& styles);

// One internal property of the equation (element `equation`, the id, the
// boxed value, a detached span).
template <class T>
Style equation_style_property(uint8_t id, T value) {
    return Style(Property{&EquationElem::kElement, id, PropertyValue::of<T>(std::move(value)), Span::detached()});
}

struct ShowSet;
struct Counting;
struct Synthesize;
struct Referenceable;
struct Outlinable;

// The capabilities the math target gives the equation. Installed once,
// before any compile; another install later must name the same table.
struct EquationCapabilities {
    const ShowSet* show_set;
    const Counting* counting;
    const Synthesize* synthesize;
    const Referenceable* refable;
    const Outlinable* outlinable;
};
void equation_capabilities_install(const EquationCapabilities& table);

} // namespace glyve
