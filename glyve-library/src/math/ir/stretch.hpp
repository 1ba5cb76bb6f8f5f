#pragma once
// `StretchRequest`: how far a glyph is to grow along one axis, relative to
// the content it goes with. A request is plain, or scaled when it holds a
// `StretchScale` (only `stretch` makes one): the effective target is then
// the scale applied to the target.

#include <optional>

#include "glyve-library/src/foundations/length.hpp"

namespace glyve {

struct StretchScale {
    double ratio = 1.0;
    Abs abs;
};

struct StretchRequest {
    // The size as written, present only when it was not 100 %.
    std::optional<Rel> size_written;
    // Two lengths that math layout may bound the glyph with; no resolver
    // writes them.
    std::optional<Length> length_a;
    std::optional<Length> length_b;
    double target_ratio = 1.0;
    Abs target_abs;
    // How much smaller than the target the glyph may stay.
    Em short_fall;
    // Measured against the related content (false only for the display
    // enlargement of large operators).
    bool relative = true;
    std::optional<StretchScale> scale;

    static StretchRequest plain(double ratio, Abs abs, double short_fall, bool relative) {
        StretchRequest r;
        r.target_ratio = ratio;
        r.target_abs = abs;
        r.short_fall = Em::of(short_fall);
        r.relative = relative;
        return r;
    }
};

// The request of a large operator in display size: (1.0, 0pt), no
// short-fall, not relative.
inline StretchRequest display_operator_request() { return StretchRequest::plain(1.0, Abs::zero(), 0.0, false); }

} // namespace glyve
