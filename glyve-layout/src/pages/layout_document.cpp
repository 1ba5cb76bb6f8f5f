#include "glyve-layout/src/pages/layout_document.hpp"

#include <utility>
#include <vector>

#include "glyve-html/src/placeholders.hpp"
#include "glyve-layout/src/introspect/introspect.hpp"
#include "glyve-layout/src/placeholders.hpp"
#include "glyve-library/src/foundations/capability.hpp"
#include "glyve-library/src/foundations/sequence.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/layout/terms.hpp"
#include "glyve-library/src/foundations/target.hpp"
#include "glyve-library/src/introspection/route.hpp"
#include "glyve-realize/src/realize.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

namespace {

struct Walk {
    const StandInPages& pages;
    IntrospectionIndexer indexer;
};

Hash128 path_step(Hash128 path, uint64_t kind, uint64_t index) noexcept {
    Sip13Hasher128 h;
    h.write_hash128(path);
    h.write_u64(kind);
    h.write_u64(index);
    return h.finish128();
}

// The library's own rules run here; the layout and HTML ones wait for
// layout.
const NativeShowRule* library_rule(const Engine& engine, const Content& elem, StyleChain styles) {
    const NativeShowRule* rule = engine.library->rules.get(elem.elem(), target_of_styles(styles));
    if (!rule || native_rule_is_placeholder(*rule)) return nullptr;
    return rule;
}

SourceResult<std::monostate> walk(Walk& w, Engine& engine, const Content& content, StyleChain styles, Hash128 path);

SourceResult<std::monostate> walk_element(Walk& w, Engine& engine, const Content& content, StyleChain styles,
                                          Hash128 path) {
    const Location location{path.lo, path.hi};
    Content located = content;
    BlockHeader& header = content_header_mut(located);
    header.location_present = 1;
    header.location = location;
    // Recorded as realization prepares it, so that counting and references
    // read the synthesized and materialised fields.
    if (const auto* synth = static_cast<const Synthesize*>(located.elem().capability(capability_id<Synthesize>()))) {
        content_make_unique(located);
        (void)synth->synthesize(located, engine, styles);
    }
    for (const ElementField& field : located.elem().fields) {
        if (field.materialize) field.materialize(located, styles);
    }
    const std::size_t page = w.pages.page_of ? w.pages.page_of(located) : 1;
    introspect_start(w.indexer, located, page, Point{});

    if (const NativeShowRule* rule = library_rule(engine, located, styles)) {
        // A rule's output may hold the same element again (a context
        // function that shows itself): each application nests one level.
        Engine inner = engine_nested(engine);
        TRY(route_check_show_rule_depth(route_track(inner.route), located.span()));
        // A failing rule is delayed, as realization delays it: a read of
        // the empty first-pass introspector must not end the compilation.
        SourceResult<Content> shown = rule->fn(located, inner, styles);
        if (!shown) {
            memo::tracked_sink_call(engine.sink, memo::SinkCall::delay(std::move(shown).error()));
        } else {
            TRY(walk(w, inner, *shown, styles, path_step(path, 2, 0)));
        }
    }
    // Keyed by the element as evaluation made it, before it was located.
    introspect_end(w.indexer, location, content_data_hash(content));
    return std::monostate{};
}

SourceResult<std::monostate> walk(Walk& w, Engine& engine, const Content& content, StyleChain styles, Hash128 path) {
    return grow_stack([&]() -> SourceResult<std::monostate> {
        if (content_is<SequenceElem>(content)) {
            const ContentList& children = content_fields<SequenceElem>(content).children;
            for (std::size_t i = 0; i < children.size(); ++i) TRY(walk(w, engine, children[i], styles, path_step(path, 0, i)));
            return std::monostate{};
        }
        if (content_is<StyledElem>(content)) {
            const auto& styled = content_fields<StyledElem>(content);
            return walk(w, engine, styled.child, styles.chain(styled.styles), path_step(path, 1, 0));
        }
        return walk_element(w, engine, content, styles, path);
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
    Walk w{pages, {}};
    TRY(walk(w, engine, content, styles, Hash128{}));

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
    PagedIntrospectorPtr introspector = introspect_build(std::move(w.indexer), std::move(numberings), std::move(supplements));
    auto document = make_counted<PagedDocument>(std::move(list), std::move(introspector));
    document->keep_realized(std::move(arenas), std::move(realized));
    document->set_meta(std::move(meta));
    return PagedDocumentRef(std::move(document));
}

SourceResult<PagedDocumentRef> layout_document(Engine& engine, const Content& content, StyleChain styles) {
    static const StandInPages one_page;
    return layout_document_with(engine, content, styles, one_page);
}

} // namespace glyve
