#pragma once
// `FracElem` ("frac", "Fraction") and `BinomElem` ("binom", "Binomial"):
// one piece of content stacked over another.
//
// A fraction's table has `num` (0), `denom` (1) and `style` (2, settable,
// default vertical). The slash syntax also records whether each operand was
// a group in parentheses that the parser removed: the internal flags 3 and 4,
// never in the table or in markup, stored unset, false or true and read
// through the chain before falling back to false. Equality compares the
// table's fields only; the hash covers the flags too.
//
// A binomial has `upper` (0) and the variadic `lower` (1), never empty
// when built by its constructor.
//
// `take_all_positional_values` serves every variadic math constructor.

#include <cstdint>
#include <optional>
#include <vector>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/math/elem_fields.hpp"

namespace glyve {

class DebugFormatter;
struct StyleChain;

// How a fraction is laid out: numerator over denominator with a bar, the
// two separated by a slash, or both on one line.
enum class FracStyle : uint8_t { Vertical = 0, Skewed = 1, Horizontal = 2 };

// A style placed in a style property ("Vertical", "Skewed", "Horizontal").
void property_debug(DebugFormatter& f, FracStyle v);
void property_hash(Sip13Hasher128& h, FracStyle v);

#define GLYVE_FRAC_FIELDS(F)                                                                       \
    F(FracElem, num, Content, kFieldPositional | kFieldRequired, "The fraction's numerator.")       \
    F(FracElem, denom, Content, kFieldPositional | kFieldRequired, "The fraction's denominator.")   \
    F(FracElem, style, std::optional<FracStyle>, kFieldSettable, "How the fraction is laid out.")
struct FracElem {
    struct Fields {
        GLYVE_FRAC_FIELDS(GLYVE_FIELD_MEMBER)
        // The internal flags (ids 3 and 4): the slash syntax removed
        // parentheses around the operand.
        std::optional<bool> num_deparenthesized;
        std::optional<bool> denom_deparenthesized;
    };
    static const Element kElement;
};

inline constexpr uint8_t kFracNumDeparenthesizedField = 3;
inline constexpr uint8_t kFracDenomDeparenthesizedField = 4;

// The flags as read: own value, else the chain's property, else false.
bool frac_num_deparenthesized(const Content& frac, const StyleChain& styles);
bool frac_denom_deparenthesized(const Content& frac, const StyleChain& styles);

#define GLYVE_BINOM_FIELDS(F)                                                                      \
    F(BinomElem, upper, Content, kFieldPositional | kFieldRequired, "The binomial's upper index.") \
    F(BinomElem, lower, ContentList, kFieldPositional | kFieldRequired | kFieldVariadic,             \
      "The binomial's lower index.")
struct BinomElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_BINOM_FIELDS)
    static const Element kElement;
};

// Removes every positional argument, in order, with its span; the named
// ones keep theirs. Casts nothing and never fails. A list shared with
// another holder is copied first.
std::vector<Spanned<Value>> take_all_positional_values(Args& args);

} // namespace glyve
