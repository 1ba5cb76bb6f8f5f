#pragma once
// The transform elements: `MoveElem` ("move") displaces its body without
// affecting layout, `SkewElem` ("skew") shears it, `RotateElem` ("rotate")
// turns it and `ScaleElem` ("scale") scales it per axis. Skew, rotate and
// scale share `origin` (folded per axis onto `center + horizon`, so a
// one-axis origin takes the other axis from set rules) and `reflow`
// (whether the transformed bounds take part in layout). The paged show
// rules that draw them belong to the layout.
//
// Found by type among the positional arguments: rotate's angle (never by
// name) and scale's factor (auto, a length or a ratio), which stands for
// both `x` and `y` where they are not given and is no field of an instance.

#include <optional>

#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/smart.hpp"

namespace glyve {

// The first positional angle, removed wherever it stands; named arguments
// are never taken. Never fails.
std::optional<Angle> args_find_angle(Args& args);

inline constexpr Alignment kTransformOrigin = Alignment::both(HAlignment::Center, VAlignment::Horizon);

#define GLYVE_MOVE_FIELDS(F)                                                                       \
    F(MoveElem, dx, std::optional<Rel>, kFieldSettable, "The horizontal displacement of the content.") \
    F(MoveElem, dy, std::optional<Rel>, kFieldSettable, "The vertical displacement of the content.") \
    F(MoveElem, body, Content, kFieldPositional | kFieldRequired, "The content to move.")
struct MoveElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_MOVE_FIELDS)
    static const Element kElement;
};

#define GLYVE_SKEW_FIELDS(F)                                                                       \
    F(SkewElem, ax, std::optional<Angle>, kFieldSettable, "The horizontal skewing angle.")         \
    F(SkewElem, ay, std::optional<Angle>, kFieldSettable, "The vertical skewing angle.")           \
    F(SkewElem, origin, std::optional<Alignment>, kFieldSettable,                                  \
      "The origin of the skew transformation.\n\nThe origin will stay fixed during the operation.") \
    F(SkewElem, reflow, std::optional<bool>, kFieldSettable,                                       \
      "Whether the skew transformation impacts the layout.\n\nIf set to `false`, the skewed content " \
      "will retain the bounding box of the original content. If set to `true`, the bounding box will " \
      "take the transformation of the content into account and adjust the layout accordingly.")  \
    F(SkewElem, body, Content, kFieldPositional | kFieldRequired, "The content to skew.")
struct SkewElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_SKEW_FIELDS)
    static const Element kElement;
};

#define GLYVE_ROTATE_FIELDS(F)                                                                     \
    F(RotateElem, angle, std::optional<Angle>, kFieldPositional | kFieldSettable, "The amount of rotation.") \
    F(RotateElem, origin, std::optional<Alignment>, kFieldSettable,                                \
      "The origin of the rotation.\n\nIf, for instance, you wanted the bottom left corner of the "  \
      "rotated element to stay aligned with the baseline, you would set it to `bottom + left` "    \
      "instead.")                                                                                  \
    F(RotateElem, reflow, std::optional<bool>, kFieldSettable,                                     \
      "Whether the rotation impacts the layout.\n\nIf set to `false`, the rotated content will "   \
      "retain the bounding box of the original content. If set to `true`, the bounding box will " \
      "take the rotation of the content into account and adjust the layout accordingly.")         \
    F(RotateElem, body, Content, kFieldPositional | kFieldRequired, "The content to rotate.")
struct RotateElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_ROTATE_FIELDS)
    static const Element kElement;
};

// A scale axis: a factor (ratio) or the extent to scale to (length).
struct ScaleMeasure {
    enum class Kind : uint8_t { Length = 0, Ratio = 1 };
    Kind kind = Kind::Ratio;
    Length length{};
    Ratio ratio{};

    static ScaleMeasure of_length(Length l) { return ScaleMeasure{Kind::Length, l, Ratio{}}; }
    static ScaleMeasure of_ratio(Ratio r) { return ScaleMeasure{Kind::Ratio, Length{}, r}; }
    friend bool operator==(const ScaleMeasure& a, const ScaleMeasure& b) {
        if (a.kind != b.kind) return false;
        return a.kind == Kind::Ratio ? a.ratio == b.ratio : a.length == b.length;
    }
};
using ScaleAxis = Smart<ScaleMeasure>;

// Auto, a length or a ratio; anything else (a relative length too) fails
// with "expected ratio, length, or auto, found ..".
GLYVE_DECLARE_CAST(ScaleAxis)

void field_hash(Sip13Hasher128& h, const ScaleAxis& v);
bool field_eq(const ScaleAxis& a, const ScaleAxis& b);
Value field_into_value(const ScaleAxis& v);
void property_debug(DebugFormatter& f, const ScaleAxis& v);
void property_hash(Sip13Hasher128& h, const ScaleAxis& v);

#define GLYVE_SCALE_FIELDS(F)                                                                      \
    F##_EXTERNAL(ScaleElem, factor, ScaleAxis, 0,                                                  \
                 "The scaling factor for both axes, as a positional argument.\n\nThis is just an " \
                 "optional shorthand notation for setting `x` and `y` to the same value.")        \
    F(ScaleElem, x, std::optional<ScaleAxis>, kFieldSettable,                                      \
      "The horizontal scaling factor.\n\nThe body will be mirrored horizontally if the parameter is negative.") \
    F(ScaleElem, y, std::optional<ScaleAxis>, kFieldSettable,                                      \
      "The vertical scaling factor.\n\nThe body will be mirrored vertically if the parameter is negative.") \
    F(ScaleElem, origin, std::optional<Alignment>, kFieldSettable,                                 \
      "The origin of the transformation.\n\nThe origin will stay fixed during the operation.")     \
    F(ScaleElem, reflow, std::optional<bool>, kFieldSettable,                                      \
      "Whether the scaling impacts the layout.\n\nIf set to `false`, the scaled content will be "  \
      "allowed to overlap other content. If set to `true`, it will compute the new size of the "  \
      "scaled content and adjust the layout accordingly.")                                        \
    F(ScaleElem, body, Content, kFieldPositional | kFieldRequired, "The content to scale.")
struct ScaleElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_SCALE_FIELDS)
    static const Element kElement;
};

} // namespace glyve
