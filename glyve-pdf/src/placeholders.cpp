/*
 * Implements the artifact element around one small value, its kind, which is read from a string
 * and kept as an enum byte. Construction and set rules read that string through the same cast, but
 * the constructor stores the result on the element while a set rule pushes it onto the styles.
 * `artifact_kind_in` brings both together when the kind is needed, asking the element first and
 * the style chain second. The tables of strings, debug names and docs are all indexed by the
 * enum's byte, so their order has to agree with the enum's.
 */
#include "glyve-pdf/src/placeholders.hpp"

#include <array>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/element_def.hpp"
#include "glyve-library/src/layout/field_traits.hpp"

namespace glyve {

namespace {

// Indexed by the enum's byte: `PageNumber` is 3, which gives "PageNumber" here and "page-number"
// in `kArtifactKinds`. A new kind needs an entry at the same position in every table; with the
// size fixed at 12, a dropped entry would still compile and leave an empty name at the end.
constexpr std::array<std::string_view, 12> kArtifactKindDebug = {
    "Header", "Footer", "Watermark", "PageNumber", "LineNumber",  "Redaction",
    "Bates",  "Page",   "PaginationOther", "Layout", "Background", "Other"};
constexpr std::array<std::string_view, 12> kArtifactKindDocs = {
    "Repeats on the top of each page.",
    "Repeats at the bottom of each page.",
    "Text or graphics in the back- or foreground of all pages.",
    "Page numbers.",
    "Line or paragraph numbers.",
    "Placeholders for areas whose content was removed from another rendition of the document.",
    "Bates numbering.",
    "Not part of the document but of the page it is printed on, such as cut marks or colour bars.",
    "Artifacts of paginating the document that the other kinds do not cover: ones that would not "
    "appear if the document were a website.",
    "Purely cosmetic content or typographical flourishes that do not contribute to the content.",
    "The background of a page or of a graphical element. PDF 1.7 added this type, but because of "
    "PDF 1.7 requirements that later versions lifted, it is only used in PDF 2.0; PDF 1.7 and earlier "
    "use the \"other\" type.",
    "Other artifacts.",
};

// Folds the strings and their docs into one description of the accepted input, which serves both
// the field's declared input and the cast error. Entry 0 seeds the fold, so the loop starts at 1.
CastInfo artifact_kind_info() {
    CastInfo info = CastInfo::of_value(Value(kArtifactKinds[0]), kArtifactKindDocs[0]);
    for (std::size_t i = 1; i < std::size(kArtifactKinds); ++i)
        info = cast_info_add(std::move(info), CastInfo::of_value(Value(kArtifactKinds[i]), kArtifactKindDocs[i]));
    return info;
}

// The match is exact and case-sensitive, and the position found becomes the enum value:
// "page-number" is found at 3 and yields `PageNumber`.
HintedResult<ArtifactKind> cast_artifact_kind(Value v) {
    if (v.is(ValueKind::Str)) {
        for (std::size_t i = 0; i < std::size(kArtifactKinds); ++i) {
            if (v.str().view() == kArtifactKinds[i]) return static_cast<ArtifactKind>(i);
        }
    }
    // Reached by values that are not strings as well as by unknown strings; the description is
    // built only on this failing path.
    return err(cast_info_error(artifact_kind_info(), v));
}

} // namespace

// The byte indexes the table unchecked, so `v` must be one of the declared enumerators.
void property_debug(DebugFormatter& f, ArtifactKind v) { f.write(kArtifactKindDebug[static_cast<uint8_t>(v)]); }
void property_hash(Sip13Hasher128& h, ArtifactKind v) { h.write_u8(static_cast<uint8_t>(v)); }

// Unlike `property_hash`, this mixes in the type's id first, so an equal byte from a field of
// another type feeds the hasher different input.
static void field_hash(Sip13Hasher128& h, ArtifactKind v) {
    h.write_hash128(type_id_of<ArtifactKind>());
    h.write_u8(static_cast<uint8_t>(v));
}
static bool field_eq(ArtifactKind a, ArtifactKind b) { return a == b; }
static Value field_into_value(ArtifactKind v) { return Value(kArtifactKinds[static_cast<uint8_t>(v)]); }
template <>
struct FieldInput<ArtifactKind> {
    static CastInfo input() { return artifact_kind_info(); }
};
template <>
struct FieldStyle<&ArtifactElem::Fields::kind> {
    static constexpr bool kEnabled = true;
    // Set rules are pushed and looked up under this same id.
    static constexpr uint8_t kId = kArtifactKindField;
    static constexpr bool kFolded = false;
    // Has to agree with the fallback passed in `artifact_kind_in`.
    static ArtifactKind default_value() { return ArtifactKind::Other; }
};

GLYVE_ELEMENT_IMPL(ArtifactElem, GLYVE_ARTIFACT_FIELDS)

SourceResult<std::optional<ArtifactKind>> args_named_artifact_kind(Args& args) {
    return args_named_with<ArtifactKind>(args, "kind", &cast_artifact_kind);
}

namespace {

// An absent `kind` stays unset instead of becoming `Other`, since a stored value would hide the
// one from a set rule.
SourceResult<Content> artifact_construct(Engine&, Args& args) {
    const Span span = args.span;
    const std::optional<ArtifactKind> kind = TRY(args_named_artifact_kind(args));
    Content body = TRY(args_expect_content(args, "body"));
    return content_new<ArtifactElem>(ArtifactElem::Fields{kind, std::move(body)}, span);
}

SourceResult<Styles> artifact_set(Engine&, Args& args) {
    const std::optional<ArtifactKind> kind = TRY(args_named_artifact_kind(args));
    Styles out;
    // Pushes the bare `ArtifactKind`, not the optional, which is the type `artifact_kind_in` asks
    // the chain for. Without the argument the styles stay empty and outer rules keep their effect.
    if (kind) style_push(out, ArtifactElem::kElement, kArtifactKindField, *kind);
    return out;
}

void artifact_debug(const Content& c, DebugFormatter& f) {
    const ArtifactElem::Fields& fields = content_fields<ArtifactElem>(c);
    auto s = f.struct_("ArtifactElem");
    debug_option_field(s, f, "kind", fields.kind, [&](ArtifactKind k) { property_debug(f, k); });
    s.field("body", [&] { debug_content(fields.body, f); });
    s.finish();
}

const void* artifact_capability(CapabilityId id) { return id == capability_id<Tagged>() ? &kCapabilityMarker : nullptr; }

} // namespace

constinit const Element ArtifactElem::kElement = element_descriptor<ArtifactElem>({
    .name = "artifact",
    .title = "Artifact",
    .docs = "Marks content as a PDF artifact.\n\n"
            "Artifacts are parts of the document that are not meant to be read by assistive technology, "
            "such as decorative images, watermarks, or repeated content like page numbers.\n\n"
            "Page headers, footers, backgrounds and foregrounds, paths and shapes (but not their content), "
            "paragraph line numbers, and repeated table headers and footers are marked as artifacts "
            "automatically.\n\n"
            "Nothing inside an artifact can be made accessible again: content within it stays an artifact.\n\n"
            "This function may move out of the `pdf` module in the future.",
    .definition_path = __FILE__,
    .type_name = "ArtifactElem",
    .construct = &artifact_construct,
    .set = &artifact_set,
    .capability = &artifact_capability,
    .debug = &artifact_debug,
});

// `elem` must be an `ArtifactElem`. With "footer" set on the chain, an element without a kind
// gives `Footer`, while one given "other" explicitly stays `Other`.
ArtifactKind artifact_kind_in(const Content& elem, const StyleChain& styles) {
    const ArtifactElem::Fields& f = content_fields<ArtifactElem>(elem);
    if (f.kind) return *f.kind;
    return style_get<ArtifactKind>(styles, ArtifactElem::kElement, kArtifactKindField, ArtifactKind::Other);
}

} // namespace glyve
