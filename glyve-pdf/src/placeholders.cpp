#include "glyve-pdf/src/placeholders.hpp"

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DEF(PdfAttachElem, "attach")

void property_debug(DebugFormatter& f, ArtifactKind v) { f.write(kArtifactKinds[static_cast<uint8_t>(v)]); }
void property_hash(Sip13Hasher128& h, ArtifactKind v) { h.write_u8(static_cast<uint8_t>(v)); }

#define GLYVE_ARTIFACT_FIELDS(F)
GLYVE_ELEMENT_IMPL(ArtifactElem, GLYVE_ARTIFACT_FIELDS)

namespace {

CastInfo artifact_kind_info() {
    CowVec<CastInfo> kinds;
    for (std::string_view k : kArtifactKinds) kinds.push_back(CastInfo::of_value(Value(k), ""));
    return CastInfo::of_union(std::move(kinds));
}

HintedResult<ArtifactKind> cast_artifact_kind(Value v) {
    if (v.is(ValueKind::Str)) {
        for (std::size_t i = 0; i < std::size(kArtifactKinds); ++i) {
            if (v.str().view() == kArtifactKinds[i]) return static_cast<ArtifactKind>(i);
        }
    }
    return err(cast_info_error(artifact_kind_info(), v));
}

SourceResult<Content> artifact_construct(Engine&, Args& args) {
    const Span span = args.span;
    const std::optional<ArtifactKind> kind = TRY(args_named_with<ArtifactKind>(args, "kind", &cast_artifact_kind));
    Content body = TRY(args_expect_content(args, "body"));
    return content_new<ArtifactElem>(ArtifactElem::Fields{kind, std::move(body)}, span);
}

SourceResult<Styles> artifact_set(Engine&, Args& args) {
    const std::optional<ArtifactKind> kind = TRY(args_named_with<ArtifactKind>(args, "kind", &cast_artifact_kind));
    Styles out;
    if (kind) {
        out.push_back(StyleEntry(
            Style(Property{&ArtifactElem::kElement, 0, PropertyValue::of<ArtifactKind>(*kind), Span::detached()})));
    }
    return out;
}

Hash128 artifact_hash(const Content& c) {
    const ArtifactElem::Fields& f = content_fields<ArtifactElem>(c);
    Sip13Hasher128 h;
    h.write_bool(f.kind.has_value());
    if (f.kind) h.write_u8(static_cast<uint8_t>(*f.kind));
    content_hash(f.body, h);
    return h.finish128();
}

void artifact_debug(const Content& c, DebugFormatter& f) {
    const ArtifactElem::Fields& fields = content_fields<ArtifactElem>(c);
    auto s = f.struct_("ArtifactElem");
    s.field("kind", [&] { f.write(fields.kind ? kArtifactKinds[static_cast<uint8_t>(*fields.kind)] : std::string_view("None")); });
    s.field("body", [&] { debug_content(fields.body, f); });
    s.finish();
}

const void* artifact_capability(CapabilityId id) { return id == capability_id<Tagged>() ? &kCapabilityMarker : nullptr; }

} // namespace

constinit const Element ArtifactElem::kElement = element_descriptor<ArtifactElem>({
    .name = "artifact",
    .title = "Artifact",
    .docs = "Marks content as a PDF artifact.",
    .definition_path = __FILE__,
    .type_name = "ArtifactElem",
    .construct = &artifact_construct,
    .set = &artifact_set,
    .capability = &artifact_capability,
    .hash = &artifact_hash,
    .debug = &artifact_debug,
});

ArtifactKind artifact_kind_in(const Content& elem, const StyleChain& styles) {
    const ArtifactElem::Fields& f = content_fields<ArtifactElem>(elem);
    if (f.kind) return *f.kind;
    return style_get<ArtifactKind>(styles, ArtifactElem::kElement, 0, ArtifactKind::Other);
}

} // namespace glyve
