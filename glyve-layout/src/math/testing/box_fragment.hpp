#pragma once
// A frame fragment of the given width, ascent and descent with nothing in
// it: the stand-in atom of the math layout tests.

#include <utility>

#include "glyve-layout/src/math/fragment.hpp"
#include "glyve-layout/src/math/fragment/frame_fragment.hpp"

namespace glyve::testing {

inline MathFragment box_fragment(double w, double ascent, double descent, MathClass cls = MathClass::Normal) {
    Frame f = frame_new(Size{Abs::pt(w), Abs::pt(ascent + descent)});
    f.baseline = Abs::pt(ascent);
    FrameFragment ff;
    ff.frame = std::move(f);
    ff.math_class = cls;
    return MathFragment(std::in_place_index<1>, std::move(ff));
}

} // namespace glyve::testing
