#pragma once
// One cancel line over a body of size (w, h): a soft frame of the body's
// size whose origin is the line's midpoint (the cancel layouter places it at
// the body's centre). The line is drawn vertically through the origin and
// then turned by its angle, measured from the vertical and clockwise: by
// default arctan(w ÷ h), the diagonal from the lower left to the upper
// right; a given angle; or what a function makes of the default, which must
// be an angle. Inversion negates the angle. Its length is the absolute part
// plus the ratio of the body's diagonal.

#include <variant>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/stroke.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/foundations/value.hpp"

namespace glyve {

struct Engine;

// Auto, an angle, or the function that gives one.
using CancelAngle = std::variant<std::monostate, Angle, Value>;

SourceResult<Frame> draw_cancel_line(Engine& engine, const FixedStroke& stroke, bool invert, const CancelAngle& angle,
                                     const StyleChain& styles, Span span, RelAbs length, Size body);

} // namespace glyve
