// Styled elements: where document and page set rules may stand, what a
// top-level page set rule turns into, and the groups a style change ends.

#include "glyve-library/src/foundations/target.hpp"
#include "glyve-library/src/foundations/text_elem.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve-library/src/layout/placeholders.hpp"
#include "glyve-library/src/model/placeholders.hpp"
#include "glyve-library/src/text/lang/lang.hpp"
#include "glyve-realize/src/realizer.hpp"

namespace glyve {

namespace {

// The element a style entry names: a property's, or an element selector's.
const Element* named_element(const Style& style) {
    // Only a plain element selector names an element. A recipe with no selector or another kind of
    // selector gives null, as a revocation does, and both loops in realize_styled pass over null
    // entries.
    switch (style.kind()) {
    case StyleKind::Property: return style.property().element;
    case StyleKind::Recipe: {
        const std::optional<Selector>& sel = style.recipe().selector;
        if (sel && sel->kind() == SelectorKind::Elem) return &sel->element();
        return nullptr;
    }
    case StyleKind::Revocation: return nullptr;
    }
    return nullptr;
}

Span entry_span(const Style& style) {
    switch (style.kind()) {
    case StyleKind::Property: return style.property().span;
    case StyleKind::Recipe: return style.recipe().span;
    case StyleKind::Revocation: return Span::detached();
    }
    return Span::detached();
}

Diagnostics error_at(Span span, std::string_view message) {
    return hinted_error_at(span, hinted_from_message(Str(message)));
}

} // namespace

// The page element's shared breaks: one pair of instances.
const Content& realize_leading_break() { return pagebreak_shared_weak(); }

const Content& realize_boundary_break() { return pagebreak_shared_boundary(); }

namespace realize_detail {

// Works in a fixed order: check the entries, keep the styles, emit the leading break, close
// groups, realize the child, close groups again, emit the boundary break. A refused entry returns
// before any break or child is realized.
Done realize_styled(Realizer& r, const Content* child, const Styles& local_in, StyleChain outer) {
    // With no entries there is nothing to check or chain, so the child is realized directly under
    // the outer styles.
    if (local_in.empty()) return realize_one(r, child, outer);

    using Kind = RealizeKind::Tag;
    const Kind kind = r.kind.tag;
    bool pagebreaks = false;
    // Each metadata routine reads the whole list, so it runs once per list.
    bool document_read = false;
    bool locale_read = false;
    for (const StyleEntry& entry : local_in) {
        const Element* elem = named_element(entry.style);
        if (!elem) continue;
        const Span span = entry_span(entry.style);
        if (elem == &DocumentElem::kElement) {
            if (kind == Kind::Document) {
                r.spoiled = r.spoiled || r.in_stretch;
                if (!document_read) {
                    document_read = true;
                    // The chain has no outer part, so the metadata comes from this list alone and
                    // not from styles inherited around it.
                    document_info_populate(*r.kind.document, StyleChain(local_in, nullptr));
                }
                // The presence of the setting is refused, whatever its value.
                if (entry.style.kind() == StyleKind::Property && entry.style.property().field_id == kDocumentFormatField)
                    return err(error_at(span, "setting the document format is only supported in the bundle target"));
            } else if (kind != Kind::Bundle) {
                return err(error_at(span, "document set rules are not allowed inside of containers"));
            }
        } else if (elem == &TextElem::kElement) {
            // Text rules are legal in every kind of realization; just the document kind also reads
            // the locale from them.
            if (kind == Kind::Document && !locale_read) {
                locale_read = true;
                document_info_populate_locale(*r.kind.document, StyleChain(local_in, nullptr));
            }
        } else if (elem == &PageElem::kElement) {
            if (kind == Kind::Bundle) continue;
            if (kind != Kind::Document) return err(error_at(span, "page configuration is not allowed inside of containers"));
            // The target is read from the outer chain, so entries in this same list have no say in
            // it. For HTML the rule costs a warning per page entry and realization goes on.
            switch (target_of_styles(outer)) {
            case Target::Paged:
                pagebreaks = true;
                // The flag lives in the realizer and is not reset here, so styled elements
                // realized later are marked too. The test below already sees it for this list.
                r.outside = true;
                break;
            case Target::Html:
                memo::tracked_sink_warn(r.engine.sink,
                                  SourceDiagnostic::warning(span, Str("page set rule was ignored during HTML export")));
                break;
            case Target::Bundle: break;
            }
        }
    }

    const Styles* local = &local_in;
    if (r.outside) {
        // The incoming list is const and may be shared, so a copy is marked. It moves into the
        // arena because chains built from it point at the list and can be needed after this call
        // returns.
        Styles marked = local_in;
        styles_mark_all(marked);
        r.arenas.styles.push_back(std::move(marked));
        local = &r.arenas.styles.back();
    }
    // The outer chain is a by-value parameter, so its own address would die with this frame. The
    // inner chain points at the kept one instead.
    const StyleChain* kept_outer = chain_keep(r, outer);
    const StyleChain inner(*local, kept_outer);

    if (pagebreaks) {
        // The leading break sees the page styles up to the last one.
        std::size_t cut = 0;
        // For entries page, text, page, par the last page entry has index 2, so cut becomes 3 and
        // the break sees the first three entries but not par.
        for (std::size_t i = 0; i < local->size(); ++i) {
            if (named_element((*local)[i].style) == &PageElem::kElement) cut = i + 1;
        }
        StyleChain at = *kept_outer;
        if (cut > 0) {
            at = StyleChain(*local, kept_outer);
            at.len = cut;
        }
        TRY(realize_one(r, &realize_leading_break(), at));
    }
    // Skips an element named by the entry just before, which collapses runs only: page, page,
    // text, page closes groups for page, text and page again.
    auto close_named = [&]() -> Done {
        const Element* previous = nullptr;
        for (const StyleEntry& entry : *local) {
            const Element* elem = named_element(entry.style);
            if (!elem || elem == previous) continue;
            previous = elem;
            TRY(close_interrupted_groups(r, *elem));
        }
        return std::monostate{};
    };
    // The first pass ends groups left open by earlier content before the new styles begin; the
    // second ends those the child opened, so that neither kind runs across the style change.
    TRY(close_named());
    TRY(realize_one(r, child, inner));
    TRY(close_named());
    // Uses the outer chain, so the page styles of this list no longer apply to the closing break.
    if (pagebreaks) TRY(realize_one(r, &realize_boundary_break(), *kept_outer));
    return std::monostate{};
}

} // namespace realize_detail

} // namespace glyve
