#include "glyve-library/src/introspection/locator.hpp"

namespace glyve {

namespace {

Hash128 hash_pair(Hash128 a, Hash128 b) {
    Sip13Hasher128 h;
    h.write_hash128(a);
    h.write_hash128(b);
    return h.finish128();
}

} // namespace

Locator locator_linked(Locator outer) {
    return Locator{Hash128{}, make_counted<const LocatorLink>(std::move(outer))};
}

Locator measure_locator(Location location, Span span) {
    return Locator{Hash128{}, make_counted<const LocatorLink>(location, span)};
}

Hash128 locator_link_resolve(const LocatorLink& link) {
    std::call_once(link.once, [&] {
        if (link.measure_anchor) {
            link.measured = link.measure_anchor;
            link.resolved = Hash128{link.measure_anchor->lo, link.measure_anchor->hi};
            return;
        }
        const Locator& outer = link.outer;
        link.resolved = outer.outer ? hash_pair(outer.local, locator_link_resolve(*outer.outer)) : outer.local;
        if (outer.outer) link.measured = outer.outer->measured;
    });
    return link.resolved;
}

std::optional<Location> locator_measure_anchor(const Locator& locator) {
    if (!locator.outer) return std::nullopt;
    locator_link_resolve(*locator.outer);
    return locator.outer->measured;
}

Location locator_location(const Locator& locator) {
    if (const std::optional<Location> anchor = locator_measure_anchor(locator)) return *anchor;
    const Hash128 h = locator.outer ? hash_pair(locator.local, locator_link_resolve(*locator.outer)) : locator.local;
    return Location{h.lo, h.hi};
}

Locator SplitLocator::child(Hash128 key) {
    uint64_t& count = seen_[key];
    const uint64_t disambiguator = count++;
    Sip13Hasher128 h;
    h.write_hash128(key);
    h.write_u64(disambiguator);
    h.write_hash128(base_.local);
    return Locator{h.finish128(), base_.outer};
}

Location SplitLocator::child_location(Hash128 key) { return locator_location(child(key)); }

} // namespace glyve
