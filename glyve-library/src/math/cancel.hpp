#pragma once
// `CancelElem` ("cancel", "Cancel"): one diagonal line, or two crossing
// ones, drawn over a part of a formula. Data only: the math resolver turns
// the fields into a `Cancel` item, and math layout measures and draws it.
//
// Fields: `body` (0), then the settable `length` (1, default 100% + 0.3em),
// `inverted` (2) and `cross` (3, both default false), `angle` (4, default
// auto) and `stroke` (5). The stroke folds part by part over the set rules
// and a default of thickness 0.05em; an own stroke that sets only some
// parts stays partial in the element, even once materialised.
//
// `angle` has four states: unset (no value), auto, an angle, or a function
// that receives the default angle and answers the one to use. Equality
// compares the state first, then the angle as a float or the functions by
// function equality.

#include <cstdint>
#include <optional>
#include <variant>

#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/func.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/stroke.hpp"

namespace glyve {

class DebugFormatter;

// The angle of a cancel line when it is not auto.
struct CancelLineAngle {
    std::variant<Angle, Func> value;
    friend bool operator==(const CancelLineAngle& a, const CancelLineAngle& b);
};

using CancelAngleSetting = Smart<CancelLineAngle>;

void field_hash(Sip13Hasher128& h, const CancelAngleSetting& v);
bool field_eq(const CancelAngleSetting& a, const CancelAngleSetting& b);
// Auto, an angle or a function.
Value field_into_value(const CancelAngleSetting& v);
template <class T>
struct FieldInput;
template <>
struct FieldInput<CancelAngleSetting> {
    // Angle, function, auto.
    static CastInfo input();
};
void property_debug(DebugFormatter& f, const CancelAngleSetting& v);
void property_hash(Sip13Hasher128& h, const CancelAngleSetting& v);

// Auto, an angle, or a function, symbol or type turned into a function
// (whose own failure is returned as it is); anything else fails naming
// angle, function and auto.
HintedResult<CancelAngleSetting> cancel_angle_from_value(Value value);

#define GLYVE_CANCEL_FIELDS(F)                                                                     \
    F(CancelElem, body, Content, kFieldPositional | kFieldRequired,                                \
      "The content over which the line should be placed.")                                        \
    F(CancelElem, length, std::optional<Rel>, kFieldSettable,                                      \
      "The length of the line, relative to the length of the diagonal spanning the whole element being cancelled.") \
    F(CancelElem, inverted, std::optional<bool>, kFieldSettable,                                   \
      "Whether the cancel line should be inverted (flipped along the y-axis).")                   \
    F(CancelElem, cross, std::optional<bool>, kFieldSettable,                                      \
      "Whether two opposing cancel lines should be drawn, forming a cross over the element.")     \
    F(CancelElem, angle, std::optional<CancelAngleSetting>, kFieldSettable,                        \
      "How much to rotate the cancel line.")                                                       \
    F(CancelElem, stroke, std::optional<Stroke>, kFieldSettable, "How to stroke the cancel line.")

struct CancelElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_CANCEL_FIELDS)
    static const Element kElement;
};

inline constexpr uint8_t kCancelLengthField = 1;
inline constexpr uint8_t kCancelInvertedField = 2;
inline constexpr uint8_t kCancelCrossField = 3;
inline constexpr uint8_t kCancelAngleField = 4;
inline constexpr uint8_t kCancelStrokeField = 5;

// The defaults the reads fall back on: 100% + 0.3em, and a stroke of
// thickness 0.05em with every other part unset.
Rel cancel_default_length();
Stroke cancel_default_stroke();

// The reads of the settable fields in a chain: the own value, else the
// innermost set rule's, else the default; the stroke folded part by part,
// the own stroke innermost.
Rel cancel_length_in(const Content& elem, const StyleChain& styles);
bool cancel_inverted_in(const Content& elem, const StyleChain& styles);
bool cancel_cross_in(const Content& elem, const StyleChain& styles);
CancelAngleSetting cancel_angle_in(const Content& elem, const StyleChain& styles);
Stroke cancel_stroke_in(const Content& elem, const StyleChain& styles);

} // namespace glyve
