#include "glyve-library/src/model/placeholders.hpp"

#include "glyve-library/src/foundations/equality.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DEF(LinkMarker, "link-marker")
GLYVE_PLACEHOLDER_ELEM_DEF(DirectLinkElem, "direct-link")
GLYVE_PLACEHOLDER_ELEM_DEF(DividerElem, "divider")
GLYVE_PLACEHOLDER_ELEM_DEF(TitleElem, "title")
GLYVE_PLACEHOLDER_ELEM_DEF(FigureElem, "figure")
GLYVE_PLACEHOLDER_ELEM_DEF(FigureCaption, "caption")
GLYVE_PLACEHOLDER_ELEM_DEF(QuoteElem, "quote")
GLYVE_PLACEHOLDER_ELEM_DEF(FootnoteElem, "footnote")
GLYVE_PLACEHOLDER_ELEM_DEF(FootnoteEntry, "entry")
GLYVE_PLACEHOLDER_ELEM_DEF(OutlineElem, "outline")
GLYVE_PLACEHOLDER_ELEM_DEF(OutlineEntry, "entry")
GLYVE_PLACEHOLDER_ELEM_DEF(BibliographyElem, "bibliography")
GLYVE_PLACEHOLDER_ELEM_DEF(CslLightElem, "csl-light")
GLYVE_PLACEHOLDER_ELEM_DEF(CslIndentElem, "csl-indent")
GLYVE_PLACEHOLDER_ELEM_DEF(TableElem, "table")
GLYVE_PLACEHOLDER_ELEM_DEF(TableCell, "cell")
GLYVE_PLACEHOLDER_ELEM_DEF(PrefixInfo, "prefix-info")
GLYVE_PLACEHOLDER_ELEM_DEF(CiteElem, "cite")

GLYVE_PLACEHOLDER_FUNC_DEF(numbering_native, "numbering", "Numbering")

// A setting is compared, hashed and read back as the value it holds.
static void field_hash(Sip13Hasher128& h, const ModelSetting& v) { hash_value(v.value, h); }
static bool field_eq(const ModelSetting& a, const ModelSetting& b) { return value_eq(a.value, b.value); }
static Value field_into_value(const ModelSetting& v) { return v.value; }
template <>
struct FieldInput<ModelSetting> {
    static CastInfo input() { return CastInfo::any(); }
};

GLYVE_ELEMENT_IMPL_HYPHENATED(ParElem, GLYVE_PAR_FIELDS)
GLYVE_ELEMENT_IMPL_HYPHENATED(ListElem, GLYVE_LIST_FIELDS)
GLYVE_ELEMENT_IMPL_HYPHENATED(EnumElem, GLYVE_ENUM_FIELDS)
GLYVE_ELEMENT_IMPL_HYPHENATED(TermsElem, GLYVE_TERMS_FIELDS)
GLYVE_ELEMENT_IMPL(CiteGroup, GLYVE_CITE_GROUP_FIELDS)

// Until their own work lands, markup can neither build nor set them.
#define GLYVE_GROUPED_ELEM(E, markup, ttl)                                                         \
    constinit const Element E::kElement = placeholder_element_descriptor<E>({                      \
        .name = markup,                                                                            \
        .title = ttl,                                                                              \
        .definition_path = __FILE__,                                                               \
        .type_name = #E,                                                                           \
    });
GLYVE_GROUPED_ELEM(ParElem, "par", "Paragraph")
GLYVE_GROUPED_ELEM(ListElem, "list", "Bullet List")
GLYVE_GROUPED_ELEM(EnumElem, "enum", "Numbered List")
GLYVE_GROUPED_ELEM(TermsElem, "terms", "Term List")
GLYVE_GROUPED_ELEM(CiteGroup, "cite-group", "Citation Group")
#undef GLYVE_GROUPED_ELEM

GLYVE_ELEMENT_IMPL(AssetElem, GLYVE_ASSET_FIELDS)
GLYVE_ELEMENT_IMPL(DocumentElem, GLYVE_DOCUMENT_FIELDS)

constinit const Element AssetElem::kElement = element_descriptor<AssetElem>({
    .name = "asset",
    .title = "Asset",
    .definition_path = __FILE__,
    .type_name = "AssetElem",
});
constinit const Element DocumentElem::kElement = element_descriptor<DocumentElem>({
    .name = "document",
    .title = "Document",
    .definition_path = __FILE__,
    .type_name = "DocumentElem",
});

} // namespace glyve
