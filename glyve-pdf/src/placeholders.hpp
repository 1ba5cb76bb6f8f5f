#pragma once
// Placeholder descriptors of the PDF export elements, for the table of
// built-in show rules until their own work grows them in place
// (glyve-library/src/foundations/placeholder_elem.hpp).

#include <optional>
#include <string_view>

#include "glyve-library/src/foundations/placeholder_elem.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/pdf/accessibility/marker_tag.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DECL(PdfAttachElem)
// "artifact" of the pdf module: content assistive technology skips. Its
// kind (an index into `kArtifactKinds`) is unset until given; readers take
// the chain's, else "other".
inline constexpr std::string_view kArtifactKinds[] = {"header",     "footer", "watermark",        "page-number",
                                                       "line-number", "redaction", "bates",         "page",
                                                       "pagination-other", "layout", "background", "other"};
enum class ArtifactKind : uint8_t { Other = 11 };
struct ArtifactElem {
    struct Fields {
        std::optional<ArtifactKind> kind;
        Content body;
    };
    static const Element kElement;
};
// The kind in force: the element's own, else the chain's, else "other".
ArtifactKind artifact_kind_in(const Content& elem, const StyleChain& styles);

} // namespace glyve
