#pragma once
// The math elements that markup produces directly: `EquationElem`
// ("equation", equation_elem.hpp), `AlignPointElem` ("align-point"), `AttachElem` ("attach"),
// `PrimesElem` ("primes"), `FracElem` ("frac") and `RootElem` ("root").
// Only the fields markup sets exist so far; the math subsystem grows them in
// place.

#include <cstdint>
#include <optional>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/math/equation_elem.hpp"

namespace glyve {

#define GLYVE_ALIGN_POINT_FIELDS(F)
struct AlignPointElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_ALIGN_POINT_FIELDS)
    static const Element kElement;
};

#define GLYVE_ATTACH_FIELDS(F)                                                                     \
    F(AttachElem, base, Content, kFieldPositional | kFieldRequired, "The base to which things are attached.") \
    F(AttachElem, t, std::optional<Content>, 0, "The top attachment.")                             \
    F(AttachElem, b, std::optional<Content>, 0, "The bottom attachment.")                          \
    F(AttachElem, tl, std::optional<Content>, 0, "The top-left attachment.")                       \
    F(AttachElem, bl, std::optional<Content>, 0, "The bottom-left attachment.")                    \
    F(AttachElem, tr, std::optional<Content>, 0, "The top-right attachment.")                      \
    F(AttachElem, br, std::optional<Content>, 0, "The bottom-right attachment.")
struct AttachElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_ATTACH_FIELDS)
    static const Element kElement;
};

#define GLYVE_PRIMES_FIELDS(F) F(PrimesElem, count, int64_t, kFieldPositional | kFieldRequired, "The number of primes.")
struct PrimesElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_PRIMES_FIELDS)
    static const Element kElement;
};

// How a fraction is laid out: numerator over denominator with a bar, the
// two separated by a slash, or both on one line.
enum class FracStyle : uint8_t { Vertical = 0, Skewed = 1, Horizontal = 2 };

#define GLYVE_FRAC_FIELDS(F)                                                                       \
    F(FracElem, num, Content, kFieldPositional | kFieldRequired, "The fraction's numerator.")       \
    F(FracElem, denom, Content, kFieldPositional | kFieldRequired, "The fraction's denominator.")   \
    F(FracElem, style, std::optional<FracStyle>, kFieldSettable, "How the fraction is laid out.")  \
    F(FracElem, num_deparenthesized, bool, 0, "Whether the numerator was written in parentheses.") \
    F(FracElem, denom_deparenthesized, bool, 0, "Whether the denominator was written in parentheses.")
struct FracElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_FRAC_FIELDS)
    static const Element kElement;
};

#define GLYVE_ROOT_FIELDS(F)                                                                       \
    F(RootElem, index, std::optional<Content>, kFieldPositional, "Which root of the radicand to take.") \
    F(RootElem, radicand, Content, kFieldPositional | kFieldRequired, "The expression to take the root of.")
struct RootElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_ROOT_FIELDS)
    static const Element kElement;
};

} // namespace glyve
