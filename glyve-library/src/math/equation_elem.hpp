#pragma once
// `EquationElem` ("equation"): a formula, inline or displayed. Besides its
// markup fields it has two internal style properties that only math layout
// writes and that the font size in effect reads: the formula level
// (`MathSize`, field 6) and the font's script scale-down percentages
// (`ScriptScale`, field 11). Neither is in the field table.
//
// Built by the foundations (as the text element is), because resolving em
// amounts needs the two properties.

#include <cstdint>
#include <optional>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/styles.hpp"

namespace glyve {

#define GLYVE_EQUATION_FIELDS(F)                                                                   \
    F(EquationElem, block, std::optional<bool>, kFieldSettable, "Whether the equation is displayed as a block.") \
    F(EquationElem, body, Content, kFieldPositional | kFieldRequired, "The contents of the equation.")
struct EquationElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_EQUATION_FIELDS)
    static const Element kElement;
};

// The level of formula material, smallest first.
enum class MathSize : uint8_t { ScriptScript = 0, Script = 1, Text = 2, Display = 3 };

// The math font's scale-down percentages for script and script-script
// material; taken as they are (not clamped).
struct ScriptScale {
    int16_t script = 70;
    int16_t script_script = 50;
    friend bool operator==(ScriptScale, ScriptScale) = default;
};

inline constexpr uint8_t kMathSizeField = 6;
inline constexpr uint8_t kScriptScaleField = 11;

void property_debug(DebugFormatter& f, MathSize v);
void property_hash(Sip13Hasher128& h, MathSize v);
void property_debug(DebugFormatter& f, ScriptScale v);
void property_hash(Sip13Hasher128& h, ScriptScale v);

} // namespace glyve
