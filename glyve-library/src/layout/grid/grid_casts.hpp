#pragma once
// Casts that table and grid cells, lines and per-cell settings share: the
// one-letter position arguments, per-side and single strokes held shared,
// and alignment-or-auto.
//
// A per-side stroke spread over four sides, or a side falling back to an
// axis key or "rest", is one shared stroke with more references. An empty
// dictionary says nothing about any side (the container's setting shows
// through); none says "no line" on every side.

#include <cstddef>
#include <optional>
#include <string_view>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/alignment.hpp"
#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/smart.hpp"
#include "glyve-library/src/layout/alignment.hpp"
#include "glyve-library/src/layout/grid/stroke_sides.hpp"

namespace glyve {

class Dict;

// Every argument named exactly `name` ("x" or "y") taken out in order:
// auto, or an integer of at least zero; the first failure ends the walk at
// that argument's value. The last one counts; absent when none was given.
SourceResult<std::optional<Smart<std::size_t>>> named_smart_usize_arg(Args& args, std::string_view name);

HintedResult<StrokeSides> stroke_sides_from_value(Value value);
HintedResult<OptSharedStroke<Stroke>> opt_shared_stroke_from_value(Value value);
// The key removed: absent when it was not there, else its value cast.
HintedResult<std::optional<OptSharedStroke<Stroke>>> take_opt_shared_stroke(Dict& dict, std::string_view key);

} // namespace glyve
