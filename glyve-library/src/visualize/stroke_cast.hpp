#pragma once
// Paints and strokes from markup values, the `stroke` constructor and the
// completion of strokes for frames.
//
// A stroke comes from a stroke value (copied), a length (the thickness), a
// paint (the paint) or a dictionary of the six parts, taken in part order
// so that a bad part is reported before a stray key. Every cast consumes
// its value and releases it, the rest of a dictionary included, whether it
// succeeds or not; failures are hinted messages without a span.

#include <optional>
#include <string_view>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/cast.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/foundations/stroke.hpp"

namespace glyve {

struct NativeFunc;

// A colour, gradient or tiling; none is not a paint.
HintedResult<Paint> cast_paint(Value value);
// Auto or a paint.
HintedResult<Smart<Paint>> cast_smart_paint(Value value);

HintedResult<Stroke> stroke_from_value(Value value);
// None, or what `stroke_from_value` accepts; auto is refused.
HintedResult<std::optional<Stroke>> cast_option_stroke(Value value);

HintedResult<Smart<LineCap>> cast_smart_line_cap(Value value);
HintedResult<Smart<LineJoin>> cast_smart_line_join(Value value);
// Auto; none (solid, set); a named pattern, an array of lengths and "dot",
// or a dictionary with "array" and an optional "phase".
HintedResult<Smart<std::optional<DashPattern>>> cast_smart_dash(Value value);
// An integer or a float; a NaN becomes 0.
HintedResult<Smart<Scalar>> cast_smart_miter_limit(Value value);
// One array entry: a length or "dot".
HintedResult<DashItem> cast_dash_length(Value value);
// A whole array, with phase 0pt.
HintedResult<DashPattern> dash_array_from_value(Value value);

// The ten named patterns ("solid" .. "loosely-dash-dotted"), phase 0pt.
std::optional<DashPattern> named_dash_pattern(std::string_view name);

// Built once and kept for the run.
const CastInfo& stroke_cast_info();
const CastInfo& option_stroke_cast_info();
const CastInfo& dash_pattern_cast_info();
const CastInfo& line_cap_cast_info();
const CastInfo& line_join_cast_info();

// A positional value alone decides; else the six parts by name (every
// occurrence taken, the last counting). Other arguments are left.
SourceResult<Stroke> stroke_construct(Args& args);
// The constructor of the type "stroke".
const NativeFunc& stroke_constructor();

// Completes a stroke whose lengths were resolved (only their absolute parts
// are read) against a default: each auto part is the default's; an auto
// dash is the default's pattern unchanged, none is none, and a pattern of
// its own keeps its phase with every line-width entry the completed
// thickness.
FixedStroke stroke_complete_with(Stroke stroke, FixedStroke fallback);

} // namespace glyve
