/*
 * Defines the marker element that pairs a body with a structure role, together with the hashing,
 * comparison and debug output of that role. The variant's numeric value drives both the hash and
 * the name lookup, so the enum and the name table have to change together. Engine code creates
 * markers through `pdf_marker_tag_new`, as the descriptor names no constructor.
 */
#include "glyve-library/src/pdf/accessibility/marker_tag.hpp"

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"

namespace glyve {

namespace {

// Indexed by the variant's value: `ListItemBody` is 4 and finds the fifth name. A new variant
// needs its name at the matching position.
constexpr std::string_view kVariantNames[] = {"OutlineBody",  "Bibliography",   "BibEntry",      "ListItemLabel",
                                              "ListItemBody", "TermsItemLabel", "TermsItemBody", "Label"};

} // namespace

void field_hash(Sip13Hasher128& h, const PdfMarkerKind& v) {
    h.write_u8(static_cast<uint8_t>(v.variant));
    // Equality ignores the flag outside `Bibliography`, so the hash leaves it out there too;
    // otherwise two equal kinds could hash differently.
    if (v.variant == PdfMarkerKind::Variant::Bibliography) h.write_bool(v.flag);
}
bool field_eq(const PdfMarkerKind& a, const PdfMarkerKind& b) { return a == b; }
void field_debug(DebugFormatter& f, const PdfMarkerKind& v) { f.write(pdf_marker_kind_debug(v)); }

std::string pdf_marker_kind_debug(const PdfMarkerKind& kind) {
    std::string out(kVariantNames[static_cast<uint8_t>(kind.variant)]);
    if (kind.variant == PdfMarkerKind::Variant::Bibliography) out += kind.flag ? "(true)" : "(false)";
    return out;
}

GLYVE_ELEMENT_IMPL(PdfMarkerTag, GLYVE_PDF_MARKER_TAG_FIELDS)
GLYVE_ELEMENT_INTERNALS(PdfMarkerTag, GLYVE_PDF_MARKER_TAG_FIELDS)

namespace {

// The set rule has no field to read: whatever it is given is left for the
// caller's leftover check, and it yields no styles.
SourceResult<Styles> marker_tag_set(Engine&, Args&) { return Styles(); }

const void* marker_tag_capability(CapabilityId id) {
    // Any other capability, `Locatable` among them, yields null.
    return id == capability_id<Tagged>() ? &kCapabilityMarker : nullptr;
}

void marker_tag_debug(const Content& c, DebugFormatter& f) {
    const PdfMarkerTag::Fields& x = content_fields<PdfMarkerTag>(c);
    // Prints both fields by position, the internal `kind` included, with the kind under its debug
    // name.
    auto s = f.tuple("PdfMarkerTag");
    s.entry([&] { debug_content(x.body, f); });
    s.entry([&] { field_debug(f, x.kind); });
    s.finish();
}

} // namespace

constinit const Element PdfMarkerTag::kElement = internal_element_descriptor<PdfMarkerTag>({
    .name = "pdf-marker-tag",
    .title = "Pdf Marker Tag",
    .docs = "Delimits engine-made content for tagged PDF export.",
    .definition_path = __FILE__,
    .type_name = "PdfMarkerTag",
    .set = &marker_tag_set,
    .capability = &marker_tag_capability,
    .debug = &marker_tag_debug,
});

Content pdf_marker_tag_new(Content body, PdfMarkerKind kind, Span span) {
    return content_new<PdfMarkerTag>({std::move(body), kind}, span);
}

} // namespace glyve
