#pragma once
// `pdf.artifact`, the pdf module's marking of content that assistive
// technology skips; its tagging is the tag tree's work. `pdf.attach` is in
// attach_elem.hpp.

#include <optional>
#include <string_view>

#include "glyve-library/src/foundations/args.hpp"
#include "glyve-library/src/foundations/element.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/pdf/accessibility/marker_tag.hpp"

namespace glyve {

// "artifact" of the pdf module: content assistive technology skips. Its
// kind (the byte is the index into `kArtifactKinds`) is unset until given;
// readers take the chain's, else "other".
inline constexpr std::string_view kArtifactKinds[] = {"header",     "footer", "watermark",        "page-number",
                                                       "line-number", "redaction", "bates",         "page",
                                                       "pagination-other", "layout", "background", "other"};
enum class ArtifactKind : uint8_t {
    Header,
    Footer,
    Watermark,
    PageNumber,
    LineNumber,
    Redaction,
    Bates,
    Page,
    PaginationOther,
    Layout,
    Background,
    Other,
};

#define GLYVE_ARTIFACT_FIELDS(F)                                                                   \
    F(ArtifactElem, kind, std::optional<ArtifactKind>, kFieldSettable,                             \
      "The artifact kind.\n\nUsing the most specific kind improves accessibility: it governs how "   \
      "readers treat the artifact when they reflow the document or extract its content. The export " \
      "picks the most appropriate artifact type that the targeted PDF version has.")                 \
    F(ArtifactElem, body, Content, kFieldPositional | kFieldRequired, "The content that is an artifact.")
struct ArtifactElem {
    GLYVE_ELEMENT_FIELDS(GLYVE_ARTIFACT_FIELDS)
    static const Element kElement;
};
inline constexpr uint8_t kArtifactKindField = 0;

// The named argument `kind`, removed from the arguments whether or not it
// casts: none when absent, else one of the twelve strings or the cast error
// listing them.
SourceResult<std::optional<ArtifactKind>> args_named_artifact_kind(Args& args);

// The kind in force: the element's own, else the chain's, else "other".
ArtifactKind artifact_kind_in(const Content& elem, const StyleChain& styles);

} // namespace glyve
