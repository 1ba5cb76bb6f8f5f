/*
 * Defines the metadata element by joining a field table, a constructor and a capability lookup in
 * one constant-initialised descriptor. The field helpers and the FieldInput specialisation come
 * before the macro, because its value field holds a bare Value and accepts input of whatever kind.
 * Constructing the element reads one argument and stores it unchanged.
 */
#include "glyve-library/src/introspection/placeholders.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/foundations/equality.hpp"

namespace glyve {

inline void field_hash(Sip13Hasher128& h, const Value& v) { hash_value(v, h); }
inline bool field_eq(const Value& a, const Value& b) { return value_eq(a, b); }
inline Value field_into_value(const Value& v) { return v; }
template <>
struct FieldInput<Value> {
    static CastInfo input() { return CastInfo::any(); }
};

#define GLYVE_METADATA_FIELDS(F)                                                                   \
    F(MetadataElem, value, Value, kFieldPositional | kFieldRequired, "The value to embed into the document.")

GLYVE_ELEMENT_IMPL(MetadataElem, GLYVE_METADATA_FIELDS)

namespace {

SourceResult<Content> metadata_construct(Engine&, Args& args) {
    const Span span = args.span;
    // A failed read returns through TRY, so no element is built without its value.
    Value value = TRY(args_expect<Value>(args, "value"));
    return content_new<MetadataElem>(MetadataElem::Fields{std::move(value)}, span);
}

// The returned pointer serves as a yes or no: Locatable gets the non-null marker, and other ids
// get null.
const void* metadata_capability(CapabilityId id) {
    return id == capability_id<Locatable>() ? &kCapabilityMarker : nullptr;
}

} // namespace

constinit const Element MetadataElem::kElement = element_descriptor<MetadataElem>({
    .name = "metadata",
    .title = "Metadata",
    .docs = "Exposes a value to the query system without producing visible content.",
    .definition_path = __FILE__,
    .type_name = "MetadataElem",
    .construct = &metadata_construct,
    .capability = &metadata_capability,
});

} // namespace glyve
