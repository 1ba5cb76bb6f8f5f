#pragma once
// Gradients sampled, derived and read back: the colour at a position, the
// methods `sharp`, `repeat` and the accessors, and the gradient type's scope.
//
// Sampling relies on the stop invariants of ./gradient.hpp (at least two
// stops, ascending offsets from 0 to 1, colours in the mixing space), so it
// cannot fail: it finds the stop pair by bisection and mixes the two colours
// in single precision with the weight computed in double. `sharp` and
// `repeat` grow the stop list, so they check its size against the
// collection limit before allocating.

#include <span>
#include <variant>

#include "glyve-library/src/foundations/gradient.hpp"

namespace glyve {

class Scope;

// A position along a gradient: a ratio, or an angle around its centre.
using GradientPosition = std::variant<Ratio, Angle>;

// The colour at `position` (an angle reduced to one turn, then clamped).
Color gradient_sample_position(const Gradient& gradient, GradientPosition position);
// The colour of the stops at t in 0..1.
Color gradient_sample_stops(std::span<const GradientStop> stops, const MixingSpace& space, double t);

bool gradient_stop_eq(const GradientStop& a, const GradientStop& b);
// Drops every stop equal to the one kept before it.
void gradient_stops_dedup(std::vector<GradientStop>& stops);

// The sixteen bindings of the gradient type, constructors first.
void gradient_type_scope(Scope& scope);

} // namespace glyve
