#pragma once
// `PdfMarkerTag` ("pdf-marker-tag"): delimits content that the engine
// produced so that tagged PDF export can give it its role in the structure
// tree (an outline entry's numbering, a list item's marker, a bibliography
// entry). Only the engine makes one, around a body with a hidden kind;
// markup can neither construct nor set it. It is tagged (realization gives
// it a location) but not locatable for user selectors, and its paged rule
// shows the body unchanged.

#include <cstdint>
#include <string>

#include "glyve-library/src/foundations/element.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

// The roles, in this order; `Bibliography` carries a flag.
struct PdfMarkerKind {
    enum class Variant : uint8_t {
        OutlineBody = 0,
        Bibliography = 1,
        BibEntry = 2,
        ListItemLabel = 3,
        ListItemBody = 4,
        TermsItemLabel = 5,
        TermsItemBody = 6,
        Label = 7,
    };
    Variant variant = Variant::Label;
    bool flag = false; // only read for `Bibliography`

    static constexpr PdfMarkerKind of(Variant v) noexcept { return PdfMarkerKind{v, false}; }
    static constexpr PdfMarkerKind bibliography(bool flag) noexcept { return PdfMarkerKind{Variant::Bibliography, flag}; }
    friend bool operator==(const PdfMarkerKind& a, const PdfMarkerKind& b) noexcept {
        return a.variant == b.variant && (a.variant != Variant::Bibliography || a.flag == b.flag);
    }
};

void field_hash(Sip13Hasher128& h, const PdfMarkerKind& v);
bool field_eq(const PdfMarkerKind& a, const PdfMarkerKind& b);
void field_debug(DebugFormatter& f, const PdfMarkerKind& v);

#define GLYVE_PDF_MARKER_TAG_FIELDS(F)                                                             \
    F(PdfMarkerTag, body, Content, kFieldPositional | kFieldRequired, "The delimited content.")   \
    F##_INTERNAL(PdfMarkerTag, kind, PdfMarkerKind, 0, "The role of the content.")
struct PdfMarkerTag {
    GLYVE_ELEMENT_FIELDS(GLYVE_PDF_MARKER_TAG_FIELDS)
    static const Element kElement;
};

// A new marker tag around `body`: no location, no label, at `span`.
Content pdf_marker_tag_new(Content body, PdfMarkerKind kind, Span span);
// The kind's Debug name: "Label", "Bibliography(true)", ...
std::string pdf_marker_kind_debug(const PdfMarkerKind& kind);

} // namespace glyve
