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

Hash128 locator_link_resolve(const LocatorLink& link) {
    std::call_once(link.once, [&] {
        const Locator& outer = link.outer;
        link.resolved = outer.outer ? hash_pair(outer.local, locator_link_resolve(*outer.outer)) : outer.local;
    });
    return link.resolved;
}

Location locator_location(const Locator& locator) {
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
