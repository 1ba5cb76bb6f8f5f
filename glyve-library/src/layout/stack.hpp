#pragma once
// `StackElem` ("stack"): children placed one after another along a
// direction, with `spacing` between neighbours where no spacing child
// stands. `spacing` tells unset, none and a spacing apart. Children are
// spacing (relative or fractional) or content, in argument order; every
// bad child is reported at once.

#include <optional>

#include "glyve-library/src/foundations/dir.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/layout/sides.hpp"

namespace glyve {

struct StackChild {
    enum class Kind : uint8_t { Rel = 0, Fr = 1, Block = 2 };
    Kind kind = Kind::Rel;
    Spacing spacing;              // for Rel and Fr
    std::optional<Content> block; // for Block

    static StackChild of_spacing(Spacing s) {
        return StackChild{s.kind == Spacing::Kind::Fr ? Kind::Fr : Kind::Rel, s, std::nullopt};
    }
    static StackChild of_block(Content c) { return StackChild{Kind::Block, Spacing{}, std::move(c)}; }
};

using StackChildren = CowVec<StackChild>;
// None (no spacing) or a spacing.
using StackSpacing = std::optional<Spacing>;

void field_hash(Sip13Hasher128& h, const StackChildren& v);
bool field_eq(const StackChildren& a, const StackChildren& b);
Value field_into_value(const StackChildren& v);
Value field_into_value(const StackSpacing& v);
void property_debug(DebugFormatter& f, const StackSpacing& v);
void property_hash(Sip13Hasher128& h, const StackSpacing& v);

#define GLYVE_STACK_FIELDS(F)                                                                      \
    F(StackElem, dir, std::optional<Dir>, kFieldSettable, "The direction along which the items are stacked.") \
    F(StackElem, spacing, std::optional<StackSpacing>, kFieldSettable,                             \
      "Spacing to insert between items where no explicit spacing was provided.")                  \
    F(StackElem, children, StackChildren, kFieldPositional | kFieldVariadic | kFieldRequired,      \
      "The children to stack along the axis.")
struct StackElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_STACK_FIELDS)
    static const Element kElement;
};

} // namespace glyve
