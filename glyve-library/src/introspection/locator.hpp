#pragma once
// Locators: where the locations of located elements come from. A location
// must be the same in every compile pass while the document is unchanged,
// so it is derived from the element's key (its 128-bit hash) and from how
// many elements with that key came before it under the same parent, never
// from addresses or global counters.
//
// A `Locator` is a local hash and an optional link to the locator it was
// derived from; a `SplitLocator` hands out one child per element. A child's
// location folds the local hashes of its outer links into its own, each
// link resolving once.

#include <mutex>
#include <optional>
#include <unordered_map>

#include "glyve-library/src/foundations/location.hpp"
#include "glyve-syntax/src/span.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/hash.hpp"

namespace glyve {

struct LocatorLink;

struct Locator {
    Hash128 local;
    // Shared: every child of a split locator links to the same outer.
    IntrusivePtr<const LocatorLink> outer;
};

// A link to an outer locator, or to the measurement anchor of content laid
// out only to be measured, with its resolution computed on first use (page
// workers may read it at once). A measurement passes inwards through every
// link under it.
struct LocatorLink : Counted {
    explicit LocatorLink(Locator outer_locator) : outer(std::move(outer_locator)) {}
    LocatorLink(Location anchor, Span span) : measure_anchor(anchor), measure_span(span) {}
    Locator outer;
    // Set for a measurement link: the location of the measuring call.
    std::optional<Location> measure_anchor;
    Span measure_span = Span::detached();
    mutable std::once_flag once;
    mutable Hash128 resolved;
    mutable std::optional<Location> measured;
};

// The root locator of a pass: no local hash, no link.
inline Locator locator_root() noexcept { return Locator{}; }
// A locator whose children resolve through `outer`.
Locator locator_linked(Locator outer);
// A locator for content that is only measured (`measure`): its outer link is
// the measurement anchor at `location`, so that the located elements inside
// borrow their locations from the document instead of making new ones.
// Until the introspector's nearest-key lookup is wired in, every one of them
// resolves to the anchor itself.
Locator measure_locator(Location location, Span span = Span::detached());
// The anchor a locator's links lead to, when it measures.
std::optional<Location> locator_measure_anchor(const Locator& locator);

class SplitLocator {
public:
    explicit SplitLocator(Locator base) : base_(std::move(base)) {}

    // The next child locator for `key`: children with equal keys are told
    // apart by their order.
    Locator child(Hash128 key);
    // The location of the next child for `key`.
    Location child_location(Hash128 key);

private:
    struct KeyHash {
        std::size_t operator()(const Hash128& h) const noexcept { return static_cast<std::size_t>(h.lo ^ h.hi); }
    };
    Locator base_;
    std::unordered_map<Hash128, uint64_t, KeyHash> seen_;
};

// The location a locator stands for: its local hash folded with its links.
Location locator_location(const Locator& locator);
// What a link resolves to, computed once.
Hash128 locator_link_resolve(const LocatorLink& link);

} // namespace glyve
