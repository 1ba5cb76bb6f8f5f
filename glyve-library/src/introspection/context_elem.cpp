#include "glyve-library/src/introspection/context_elem.hpp"

#include "glyve-library/src/foundations/equality.hpp"

namespace glyve {

void field_hash(Sip13Hasher128& h, const Func& v) { func_hash(v, h); }
Value field_into_value(const Func& v) { return Value(v); }
bool field_eq(const Func& a, const Func& b) { return func_eq(a, b); }

GLYVE_ELEMENT_IMPL(ContextElem, GLYVE_CONTEXT_FIELDS)

constinit const Element ContextElem::kElement = element_descriptor<ContextElem>({
    .name = "context",
    .title = "Context",
    .docs = "Content that depends on where it is placed.",
    .definition_path = __FILE__,
    .type_name = "ContextElem",
});

} // namespace glyve
