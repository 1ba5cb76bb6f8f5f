#include "glyve-library/src/math/markup_elems.hpp"

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/element_def.hpp"

namespace glyve {

static std::string_view frac_style_name(FracStyle style) {
    switch (style) {
    case FracStyle::Vertical: return "vertical";
    case FracStyle::Skewed: return "skewed";
    case FracStyle::Horizontal: return "horizontal";
    }
    return "vertical";
}
static void field_hash(Sip13Hasher128& h, FracStyle v) { h.write_u8(static_cast<uint8_t>(v)); }
static bool field_eq(FracStyle a, FracStyle b) { return a == b; }
static Value field_into_value(FracStyle v) { return Value(Str(frac_style_name(v))); }
template <>
struct FieldInput<FracStyle> {
    static CastInfo input() {
        return cast_info_add(
            cast_info_add(CastInfo::of_value(Value(Str("vertical")), "Numerator over denominator, with a bar between them."),
                          CastInfo::of_value(Value(Str("skewed")), "Numerator and denominator separated by a slash.")),
            CastInfo::of_value(Value(Str("horizontal")), "Numerator and denominator on one line, parentheses kept."));
    }
};

GLYVE_ELEMENT_IMPL(AlignPointElem, GLYVE_ALIGN_POINT_FIELDS)
GLYVE_ELEMENT_IMPL(AttachElem, GLYVE_ATTACH_FIELDS)
GLYVE_ELEMENT_IMPL(PrimesElem, GLYVE_PRIMES_FIELDS)
GLYVE_ELEMENT_IMPL(FracElem, GLYVE_FRAC_FIELDS)
GLYVE_ELEMENT_IMPL(RootElem, GLYVE_ROOT_FIELDS)

namespace {

// No fields: every instance equals every other (and hashes to one
// constant); the set rule is the default empty one.
SourceResult<Content> align_point_construct(Engine&, Args&) { return content_new<AlignPointElem>({}); }

const void* align_point_capability(CapabilityId id) {
    if (id == capability_id<MathOnly>()) return &kCapabilityMarker;
    return nullptr;
}

} // namespace

constinit const Element AlignPointElem::kElement = element_descriptor<AlignPointElem>({
    .name = "align-point",
    .title = "Alignment Point",
    .docs = "A math alignment point: `&`, `&&`.",
    .definition_path = __FILE__,
    .type_name = "AlignPointElem",
    .construct = &align_point_construct,
    .capability = &align_point_capability,
});

constinit const Element AttachElem::kElement = element_descriptor<AttachElem>({
    .name = "attach",
    .title = "Attachment",
    .docs = "A base with optional attachments.",
    .definition_path = __FILE__,
    .type_name = "AttachElem",
});

constinit const Element PrimesElem::kElement = element_descriptor<PrimesElem>({
    .name = "primes",
    .title = "Primes",
    .docs = "Grouped primes.",
    .definition_path = __FILE__,
    .type_name = "PrimesElem",
});

constinit const Element FracElem::kElement = element_descriptor<FracElem>({
    .name = "frac",
    .title = "Fraction",
    .docs = "A mathematical fraction.",
    .definition_path = __FILE__,
    .type_name = "FracElem",
});

constinit const Element RootElem::kElement = element_descriptor<RootElem>({
    .name = "root",
    .title = "Root",
    .docs = "A general root.",
    .definition_path = __FILE__,
    .type_name = "RootElem",
});

} // namespace glyve
