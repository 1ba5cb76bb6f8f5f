#include "glyve-library/src/introspection/context_elem.hpp"

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/equality.hpp"

namespace glyve {

void field_hash(Sip13Hasher128& h, const Func& v) { func_hash(v, h); }
Value field_into_value(const Func& v) { return Value(v); }
bool field_eq(const Func& a, const Func& b) { return func_eq(a, b); }

GLYVE_ELEMENT_IMPL(ContextElem, GLYVE_CONTEXT_TABLE)

namespace {

// The table is empty, so identity and equality name the function and its
// span here. Equality must cover what the hash covers: comparing the empty
// table would make every context equal to every other, and a cache keyed by
// equal content could then show one context's output in another's place.
Hash128 context_hash(const Content& c) {
    const Func& func = content_fields<ContextElem>(c).func;
    Sip13Hasher128 h;
    field_hash(h, func);
    h.write_u64(func.span().raw());
    return h.finish128();
}

bool context_eq(const Content& a, const Content& b) {
    const Func& x = content_fields<ContextElem>(a).func;
    const Func& y = content_fields<ContextElem>(b).func;
    return x.span().raw() == y.span().raw() && func_eq(x, y);
}

void context_debug(const Content& c, DebugFormatter& f) {
    auto s = f.struct_("ContextElem");
    s.field("func", [&] { debug_func(content_fields<ContextElem>(c).func, f); });
    s.finish();
}

const void* context_capability(CapabilityId id) {
    if (id == capability_id<Locatable>()) return &kCapabilityMarker;
    return nullptr;
}

} // namespace

constinit const Element ContextElem::kElement = internal_element_descriptor<ContextElem>({
    .name = "context",
    .title = "Context",
    .docs = "Content that depends on where it is placed.",
    .definition_path = __FILE__,
    .type_name = "ContextElem",
    .capability = &context_capability,
    .hash = &context_hash,
    .debug = &context_debug,
    .eq = &context_eq,
});

} // namespace glyve
