#include "glyve-layout/src/pages/stand_in.hpp"

#include <utility>
#include <vector>

#include "glyve-layout/src/introspect/introspect.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/introspection/tag_elem.hpp"
#include "glyve-library/src/layout/terms.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-realize/src/realize.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

namespace {

struct TagHarvest {
    const StandInPages& pages;
    IntrospectionIndexer indexer;
};

// The tags realization placed, in order: around the pairs themselves and
// inside what grouping built from them (a paragraph's body, a citation
// group), as the frames of a laid-out page would carry them.
void harvest_tags(TagHarvest& h, const Content& content) {
    grow_stack([&] {
        if (content_is<TagElem>(content)) {
            const Tag& tag = content_fields<TagElem>(content).tag;
            if (tag.kind == Tag::Kind::Start) {
                const std::size_t page = h.pages.page_of ? h.pages.page_of(*tag.element) : 1;
                introspect_start(h.indexer, *tag.element, page, Point{});
            } else {
                introspect_end(h.indexer, tag.location, tag.key);
            }
        } else if (content_is<SequenceElem>(content)) {
            for (const Content& child : content_fields<SequenceElem>(content).children) harvest_tags(h, child);
        } else if (content_is<StyledElem>(content)) {
            harvest_tags(h, content_fields<StyledElem>(content).child);
        } else if (content_is<ParElem>(content)) {
            harvest_tags(h, content_fields<ParElem>(content).body);
        } else if (content_is<CiteGroup>(content)) {
            for (const Content& child : content_fields<CiteGroup>(content).children) harvest_tags(h, child);
        }
    });
}

} // namespace

SourceResult<PagedDocumentRef> layout_document_with(Engine& engine, const Content& content, StyleChain styles,
                                                    const StandInPages& pages) {
    // Realization runs first: its errors are the pass's layout errors.
    auto arenas = std::make_unique<Arenas>();
    std::vector<Pair> realized;
    // The layout's own chain first; realization then lets top-level set
    // rules update the record.
    DocumentMeta meta;
    document_info_populate(meta, styles);
    document_info_populate_locale(meta, styles);
    if (const RealizeRoutine realize = engine.routines().realize) {
        RealizeKind kind = RealizeKind::of_document(meta);
        SplitLocator locator(locator_root());
        // The pairs outlive this call: they borrow from a copy of the
        // content and of the chain's entries, both owned by the arenas.
        arenas->content.push_back(content);
        arenas->styles.push_back(styles_from_chain(styles, 0));
        const StyleChain owned(arenas->styles.back(), nullptr);
        realized = TRY(realize(kind, engine, locator, *arenas, arenas->content.back(), owned));
    }
    TagHarvest h{pages, {}};
    for (const Pair& pair : realized) harvest_tags(h, *pair.content);

    const std::size_t count = pages.page_count == 0 ? 1 : pages.page_count;
    const Locale locale = style_get_lang_region(styles);
    CowVec<Page> list;
    std::vector<std::optional<Numbering>> numberings;
    std::vector<Content> supplements;
    for (std::size_t n = 1; n <= count; ++n) {
        Page page;
        if (pages.numbering) page.numbering = pages.numbering(n);
        page.supplement = text_content_new(Str(local_name_lookup(locale.lang, locale.region, "page")));
        page.number = n;
        numberings.push_back(page.numbering);
        supplements.push_back(page.supplement);
        list.push_back(std::move(page));
    }
    PagedIntrospectorPtr introspector = introspect_build(std::move(h.indexer), std::move(numberings), std::move(supplements));
    auto document = make_counted<PagedDocument>(std::move(list), std::move(introspector));
    document->keep_realized(std::move(arenas), std::move(realized));
    document->set_meta(std::move(meta));
    return PagedDocumentRef(std::move(document));
}

} // namespace glyve
