#pragma once
// The gradient constructors (`gradient.linear`, `gradient.radial`,
// `gradient.conic`) and the processing of their colour stops.
//
// A constructor reads its arguments in a fixed order (each failed read ends
// it at once, except the stops, which report every bad stop together), then
// checks its geometry, then hands the stops to `gradient_process_stops`,
// which gives every stop an offset, checks order and range, picks the
// mixing space and converts every colour into it. Every gradient made here
// therefore has at least two stops, ascending offsets from exactly 0 to
// exactly 1 and colours already in its space, and sampling never checks
// again. The processing is memoised on its whole input (each stop's colour,
// offset and span, the space with its span), so recompiling an unchanged
// document reuses it.

#include <optional>
#include <span>
#include <string_view>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/gradient.hpp"
#include "glyve-library/src/foundations/smart.hpp"

namespace glyve {

struct NativeFunc;

// A stop as written: its colour, its offset when one was given, and the
// span of its argument.
struct GradientStopArg {
    Color color;
    std::optional<Ratio> offset;
    Span span;
};

// Every positional argument as a stop; all bad ones are reported together.
SourceResult<std::vector<GradientStopArg>> args_take_gradient_stops(Args& args);

// The named ratio `name` (last occurrence counts) with its argument's span.
SourceResult<std::optional<Spanned<Ratio>>> args_named_ratio(Args& args, std::string_view name);

struct ProcessedStops {
    CowVec<GradientStop> stops;
    MixingSpace space;
};

// The stops with their offsets, in the mixing space, or the first problem
// found; `stops` holds at least two. Memoised.
SourceResult<ProcessedStops> gradient_process_stops(std::span<const GradientStopArg> stops,
                                                    const Spanned<Smart<MixingSpace>>& space);

const NativeFunc& gradient_linear_native();
const NativeFunc& gradient_radial_native();
const NativeFunc& gradient_conic_native();

} // namespace glyve
