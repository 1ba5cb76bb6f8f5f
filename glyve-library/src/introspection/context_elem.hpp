#pragma once
// `ContextElem`: a `context` expression placed as content. Its function runs
// when the element is shown, with the element's location and the style
// chain in effect there as the context (the built-in rule of every target).
// The function is internal: the element has no markup fields, so field
// access, `fields()` and `where` see nothing; it is locatable, which gives
// the function its location.

#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/func.hpp"

namespace glyve {

void field_hash(Sip13Hasher128& h, const Func& v);
Value field_into_value(const Func& v);
bool field_eq(const Func& a, const Func& b);
template <>
struct FieldInput<Func> {
    static CastInfo input() { return CastInfo::of_type(value_kind_type(ValueKind::Func)); }
};

#define GLYVE_CONTEXT_FIELDS(F) F(ContextElem, func, Func, kFieldPositional | kFieldRequired, "The function to call.")
// The field table: empty.
#define GLYVE_CONTEXT_TABLE(F)

struct ContextElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_CONTEXT_FIELDS)
    static const Element kElement;
};

} // namespace glyve
