/*
 * Gives the bibliography its key lookup, synthesis, hash and debug form, and defines the
 * descriptors of a few elements that have little behaviour of their own. Synthesis fills in
 * language and region from the style chain, and the hash covers them along with the source keys
 * and the title, so it changes once synthesis has run. The descriptor ties these functions
 * together: synthesis is reached through the capability lookup, hash and debug directly. The key
 * set does not change after construction, which lets lookups rely on its sorted copy.
 */
#include "glyve-library/src/model/placeholders.hpp"

#include <algorithm>

#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/debug.hpp"
#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/layout/terms.hpp"
#include "glyve-library/src/text/lang/lang.hpp"

namespace glyve {

GLYVE_PLACEHOLDER_ELEM_DEF(CslLightElem, "csl-light")
GLYVE_PLACEHOLDER_ELEM_DEF(CslIndentElem, "csl-indent")

GLYVE_ELEMENT_IMPL(BibliographyElem, GLYVE_BIBLIOGRAPHY_FIELDS)

BibliographySources::BibliographySources(std::vector<Label> keys) : keys_(std::move(keys)) {
    sorted_.reserve(keys_.size());
    // The sorted copy holds raw label values, so keys_ can stay in source order. Duplicates are
    // kept and do no harm to a binary search.
    for (Label key : keys_) sorted_.push_back(key.raw());
    std::sort(sorted_.begin(), sorted_.end());
}

bool BibliographySources::contains(Label key) const noexcept {
    return std::binary_search(sorted_.begin(), sorted_.end(), key.raw());
}

SourceResult<std::monostate> bibliography_synthesize(Content& elem, Engine&, StyleChain styles) {
    const Locale locale = style_get_lang_region(styles);
    BibliographyElem::Fields& fields = content_fields_mut<BibliographyElem>(elem);
    fields.lang = locale.lang;
    fields.region = locale.region;
    return std::monostate{};
}

namespace {

Hash128 bibliography_hash(const Content& c) {
    const BibliographyElem::Fields& f = content_fields<BibliographyElem>(c);
    Sip13Hasher128 h;
    // The count goes first, so that the end of the key list is fixed and a key cannot pass for a
    // later field. Missing sources and an empty list both write 0.
    h.write_u64(f.sources ? f.sources->keys().size() : 0);
    if (f.sources) {
        for (Label key : f.sources->keys()) h.write_u64(key.raw());
    }
    // One byte tells the four states apart: 0 unset, 1 auto, 2 none, 3 content. The content itself
    // follows in the last case alone.
    h.write_u8(f.title ? (f.title->is_auto() ? 1 : f.title->get() ? 3 : 2) : 0);
    if (f.title && f.title->is_custom() && f.title->get()) content_hash(*f.title->get(), h);
    h.write_u8(f.lang ? 1 : 0);
    if (f.lang) property_hash(h, *f.lang);
    // The outer optional tells whether synthesis has run, the inner one whether the locale has a
    // region, so "no region" hashes differently from "not yet known".
    h.write_u8(f.region ? 1 : 0);
    if (f.region) property_hash(h, *f.region);
    return h.finish128();
}

void bibliography_debug(const Content& c, DebugFormatter& f) {
    const BibliographyElem::Fields& fields = content_fields<BibliographyElem>(c);
    auto s = f.struct_(c.elem().title);
    if (fields.lang) s.field("lang", [&] { property_debug(f, *fields.lang); });
    if (fields.region) s.field("region", [&] { property_debug(f, *fields.region); });
    s.finish();
}

std::string_view bibliography_local_name(const Lang& lang, std::optional<Region> region) {
    return local_name_lookup(lang, region, "bibliography");
}

constinit const Synthesize kBibliographySynthesize{&bibliography_synthesize};

const void* bibliography_capability(CapabilityId id) {
    if (id == capability_id<Synthesize>()) return &kBibliographySynthesize;
    return nullptr;
}

} // namespace

constinit const Element BibliographyElem::kElement = placeholder_element_descriptor<BibliographyElem>({
    .name = "bibliography",
    .title = "Bibliography",
    .definition_path = __FILE__,
    .type_name = "BibliographyElem",
    .local_name = &bibliography_local_name,
    .capability = &bibliography_capability,
    .hash = &bibliography_hash,
    .debug = &bibliography_debug,
});

GLYVE_ELEMENT_IMPL(CiteGroup, GLYVE_CITE_GROUP_FIELDS)

// Until their own work lands, markup can neither build nor set them.
#define GLYVE_GROUPED_ELEM(E, markup, ttl)                                                         \
    constinit const Element E::kElement = placeholder_element_descriptor<E>({                      \
        .name = markup,                                                                            \
        .title = ttl,                                                                              \
        .definition_path = __FILE__,                                                               \
        .type_name = #E,                                                                           \
    });
GLYVE_GROUPED_ELEM(CiteGroup, "cite-group", "Citation Group")
#undef GLYVE_GROUPED_ELEM

} // namespace glyve
