/*
 * Forwards each question, arguments unchanged, to the shared `empty_introspector()`, so a derived
 * fake has an answer for the questions it leaves alone.
 */
#pragma once
// Test-only: an introspector that answers as the empty document, for fakes
// that override the few questions their test asks.

#include "glyve-library/src/introspection/introspector.hpp"

namespace glyve::testing {

// Forwarding is per method and goes to another object, not back through `this`. A fake that
// overrides `query` alone therefore still reports the empty document from `query_first`,
// `query_unique` and `query_before_index`; it has to override every related question the tested
// code asks if the answers are to agree. The class holds no data of its own.
class EmptyBackedIntrospector : public Introspector {
public:
    ElementList query(const Selector& s) const override { return empty().query(s); }
    std::optional<Content> query_first(const Selector& s) const override { return empty().query_first(s); }
    Result<Content, Str> query_unique(const Selector& s) const override { return empty().query_unique(s); }
    Result<Content, Str> query_label(Label l) const override { return empty().query_label(l); }
    ElementList labelled() const override { return empty().labelled(); }
    std::size_t query_before_index(const Selector& s, Location l) const override {
        return empty().query_before_index(s, l);
    }
    std::size_t label_count(Label l) const override { return empty().label_count(l); }
    std::optional<Location> resolve_keyed_near(Hash128 k, Location a) const override {
        return empty().resolve_keyed_near(k, a);
    }
    std::optional<std::size_t> pages(Location l) const override { return empty().pages(l); }
    std::optional<std::size_t> page(Location l) const override { return empty().page(l); }
    std::optional<PagedPosition> position(Location l) const override { return empty().position(l); }
    std::optional<Numbering> page_numbering(Location l) const override { return empty().page_numbering(l); }
    std::optional<Content> page_supplement(Location l) const override { return empty().page_supplement(l); }
    std::optional<Str> anchor(Location l) const override { return empty().anchor(l); }
    std::optional<Str> document_path(Location l) const override { return empty().document_path(l); }
    std::optional<Location> document_of(Location l) const override { return empty().document_of(l); }

private:
    // Hands out a reference, so derived fakes share one empty introspector and need no constructor
    // arguments or set-up.
    static const Introspector& empty() { return empty_introspector(); }
};

} // namespace glyve::testing
