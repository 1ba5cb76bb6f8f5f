#pragma once
// `HElem` ("h", "Spacing (H)") and `VElem` ("v", "Spacing (V)"): spacing in
// a paragraph and in a flow of blocks. `amount` (id 0) is a relative length
// or a fraction, kept as given: negative and em-relative amounts are the
// export preamble's own (`v(-0.55em)`). `weak` (id 1, the only settable
// field) makes the spacing collapse at the edges and next to other weak
// spacing.
//
// `VElem` also stores `attach`, which only built-in list spacing sets to
// true: it has no field id, takes no part in equality but is hashed, and
// every `set v` rule stores it as false (property id 2) so that such a rule
// switches the attachment of inner list spacing off.

#include <optional>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/layout/sides.hpp"

namespace glyve {

// Element hashes: the variant index, then the relative length's ratio,
// absolute and em parts, or the fraction.
void field_hash(Sip13Hasher128& h, const Spacing& v);
bool field_eq(const Spacing& a, const Spacing& b);
Value field_into_value(const Spacing& v);

#define GLYVE_H_FIELDS(F)                                                                          \
    F(HElem, amount, Spacing, kFieldPositional | kFieldRequired, "How much spacing to insert.")   \
    F(HElem, weak, std::optional<bool>, kFieldSettable,                                            \
      "If true, the spacing collapses at the start or end of a paragraph.")
struct HElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_H_FIELDS)
    static const Element kElement;
};

#define GLYVE_V_FIELDS(F)                                                                          \
    F(VElem, amount, Spacing, kFieldPositional | kFieldRequired, "How much spacing to insert.")   \
    F(VElem, weak, std::optional<bool>, kFieldSettable, "If true, the spacing collapses at the start or end of a flow.")
struct VElem {
    struct Fields {
        GLYVE_V_FIELDS(GLYVE_FIELD_MEMBER)
        // Not in the field table: see above.
        std::optional<bool> attach;
    };
    static const Element kElement;
};

inline constexpr uint8_t kVAttachProperty = 2;

// Spacing of `em` em, `weak` unset unless given.
Content h_em(double em, std::optional<bool> weak = std::nullopt);

// The one weak spacing of amount zero that the quote rules insert, built on
// first use (detached span) and then shared by reference count.
const Content& shared_weak_h();

} // namespace glyve
