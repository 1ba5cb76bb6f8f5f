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

// Every request the resolvers write (as opposed to the scaled ones of
// `stretch`) is built here, so their values stand in one table:
//
//   use                                   ratio      absolute   short-fall  relative
//   lr delimiters, sized mid glyphs       lr ratio   lr target  0.1         yes
//   vector, matrix and case delimiters    1.1        0          0.1         yes
//   binomial delimiters                   1.0        0          0.1         yes
//   skewed-fraction slash                 1.0        0          0.1         yes
//   radical sign                          1.0        0          0           yes
//   large operator in display size        1.0        0          0           no
//
// `size` is the size as written, given only when it is not 100 %.
inline StretchRequest delimiter_request(std::optional<Rel> size, double ratio, Abs abs, double short_fall,
                                        bool relative) {
    StretchRequest r = StretchRequest::plain(ratio, abs, short_fall, relative);
    r.size_written = size;
    return r;
}
inline StretchRequest matrix_delimiter_request() { return delimiter_request({}, 1.1, Abs::zero(), 0.1, true); }
inline StretchRequest binomial_delimiter_request() { return delimiter_request({}, 1.0, Abs::zero(), 0.1, true); }
inline StretchRequest skewed_slash_request() { return delimiter_request({}, 1.0, Abs::zero(), 0.1, true); }
inline StretchRequest radical_sign_request() { return delimiter_request({}, 1.0, Abs::zero(), 0.0, true); }
inline StretchRequest display_operator_request() { return delimiter_request({}, 1.0, Abs::zero(), 0.0, false); }

} // namespace glyve
