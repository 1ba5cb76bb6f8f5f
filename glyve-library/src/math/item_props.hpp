#pragma once
// `MathItemProps`: the properties every item of math layout carries, taken
// from the style chain where the item is made: its span, its class (one
// byte, `kNoMathClass` for none), the formula level and whether it is
// cramped (the equation element's internal fields 6 and 8; text size and
// not cramped where nothing sets them).

#include <cstdint>

#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/math/equation_elem.hpp"
#include "glyve-syntax/src/span.hpp"

namespace glyve {

inline constexpr uint8_t kNoMathClass = 255;

struct MathItemProps {
    Span span = Span::detached();
    uint8_t math_class = kNoMathClass;
    MathSize size = MathSize::Text;
    bool cramped = false;
};

// A fresh record: the given span and class, the innermost level and
// crampedness of the chain.
MathItemProps math_size_cramped_in(const StyleChain& styles, uint8_t math_class, Span span);

} // namespace glyve
