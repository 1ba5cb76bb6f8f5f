#pragma once
// Locators: where the locations of located elements come from. A location
// must be the same in every compile pass while the document is unchanged,
// so it is derived from the element's key (its 128-bit hash) and from how
// many elements with that key came before it under the same parent, never
// from addresses or global counters.
//
// A `Locator` is a local hash and an optional link; a `SplitLocator` hands
// out one child per element, the child's local hash being the keyed hash of
// (key, d, split local) with d counting the earlier children of that key.
// The link leads either to an outer locator or to the anchor of a
// measurement. A child without link is located at its local hash; through
// an outer link that resolves to h, at the hash of (local, h). Content laid
// out only to be measured (`measure`) has no place of its own: its elements
// borrow the location of the element with the same key nearest to the
// measuring call in the last laid-out document (the anchor itself when the
// key is unknown, so a measured element may share the anchor's identity),
// and each borrowing leaves a `MeasureIntrospection` for the convergence
// report. A measurement passes inwards unchanged through every outer link.
//
// A link resolves once (page workers may read it at the same time: the
// first computes, the others wait). When the outer locator came through a
// tracked handle of a memoised call, that one resolution is recorded as the
// call's read of its locator (memo slot `Locator`), so the cached result is
// reused only where the outer locator resolves the same way. A link keeps
// its own copy of the outer locator; its recording belongs to the memoised
// call it was made in and must not be resolved first after that call.
//
// Tuples are hashed with the engine's keyed hash, 128-bit values as 16
// bytes low half first and counts as 8 bytes (`hash_pair128`, `hash_child`).
// The routines `locator_child_hash` and `locator_child_location` are
// `SplitLocator::child` and `SplitLocator::child_location`.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "glyve-library/src/foundations/location.hpp"
#include "glyve-syntax/src/span.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/flat_map.hpp"
#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/tracked.hpp"

namespace glyve {

struct Engine;
struct LocatorLink;

struct Locator {
    Hash128 local;
    // Shared: every child of a split locator links to the same outer.
    IntrusivePtr<const LocatorLink> outer;
};

// The keyed hash of (a, b) and of (key, d, local).
Hash128 hash_pair128(Hash128 a, Hash128 b) noexcept;
Hash128 hash_child(Hash128 key, uint64_t d, Hash128 local) noexcept;

// What a link resolves to: a hash to fold into the children's local
// hashes, or the measurement (anchor and measuring span) it passes on.
struct LocatorResolution {
    enum class Kind : uint8_t { Hash = 0, Measure = 1 };
    Kind kind = Kind::Hash;
    Hash128 hash;
    Location anchor;
    Span span = Span::detached();

    static LocatorResolution of_hash(Hash128 h) noexcept { return {Kind::Hash, h, Location{}, Span::detached()}; }
    static LocatorResolution of_measure(Location a, Span s) noexcept { return {Kind::Measure, Hash128{}, a, s}; }
    bool is_measure() const noexcept { return kind == Kind::Measure; }
};

// The answer hash of a locator read: the kind, then the hash value or the
// anchor and the span.
Hash128 locator_resolution_hash(const LocatorResolution& resolution) noexcept;

struct LocatorLink : Counted {
    // A link to an outer locator, read through `outer`'s recording.
    explicit LocatorLink(Tracked<Locator> tracked_outer)
        : outer(*tracked_outer), recording(tracked_outer.recording()) {}
    // A measurement link.
    LocatorLink(Location anchor, Span span) noexcept
        : measure(true), resolved(LocatorResolution::of_measure(anchor, span)) {}

    Locator outer;
    memo::Recording* recording = nullptr;
    bool measure = false;
    // Set once `resolved` holds the resolution; the one computation runs
    // under `resolving`. Not `std::call_once`: glibc's wakes its waiters with
    // a system call after every first call, and every memoised layout with
    // a tagged child makes a link of its own.
    mutable std::atomic<bool> done{false};
    mutable std::mutex resolving;
    mutable LocatorResolution resolved;
};

// The root locator of a pass: no local hash, no link.
inline Locator locator_root() noexcept { return Locator{}; }
// A locator whose children resolve through `outer` (copied; its recording
// kept for the one resolution).
Locator locator_linked(Tracked<Locator> outer);
inline Locator locator_linked(const Locator& outer) { return locator_linked(Tracked<Locator>(outer)); }
// A locator for content that is only measured at `location` by the call at
// `span`.
Locator measure_locator(Location location, Span span = Span::detached());

// What a link to `outer` resolves to: its local hash when it has no link,
// the hash of (local, h) when its link resolves to h, else its measurement.
LocatorResolution locator_outer_resolution(const Locator& outer);
// The link's resolution, computed once.
const LocatorResolution& locator_link_resolve(const LocatorLink& link);
// How many outer links have been resolved in this process.
uint64_t locator_link_resolutions_for_testing() noexcept;
// The anchor a locator's links lead to, when it measures.
std::optional<Location> locator_measure_anchor(const Locator& locator);

class SplitLocator {
public:
    explicit SplitLocator(Locator base) : base_(std::move(base)) {}

    // The next child locator for `key`: children with equal keys are told
    // apart by their order.
    Locator child(Hash128 key);
    // The child `child(key)` would give after `ahead` more children of
    // `key`, without counting it.
    Locator child_ahead(Hash128 key, uint64_t ahead) const;
    // Room for the counts of `n` keys: a long flow's thousand children
    // otherwise grew the map a doubling at a time.
    void reserve(std::size_t n) { seen_.reserve(n); }
    // The location of the next child for `key`, asked for by the element
    // at `span`; under measurement, looked up through the engine's
    // introspector and logged in its sink.
    Location child_location(Engine& engine, Hash128 key, Span span);

    // How many children `key` has had.
    uint64_t count(Hash128 key) const;
    // Sets that count, for a caller that takes back children it handed out
    // or counts children it did not hand out itself.
    void set_count(Hash128 key, uint64_t n);
    // While set, every child handed out is noted there: its key and how
    // many children that key had before it.
    void set_journal(std::vector<std::pair<Hash128, uint64_t>>* journal) noexcept { journal_ = journal; }

private:
    // How many children `key` has had before this one.
    uint64_t next_index(Hash128 key);

    Locator base_;
    // The base's link resolution, once read (the link keeps it).
    const LocatorResolution* resolved_ = nullptr;
    // The counts per key: most splits hand out a few children, whose counts
    // sit inline; only the keys after the first few pay for a map node.
    std::array<std::pair<Hash128, uint64_t>, 4> few_{};
    std::size_t few_count_ = 0;
    FlatMap<Hash128, uint64_t, Hash128Hasher> seen_;
    std::vector<std::pair<Hash128, uint64_t>>* journal_ = nullptr;
};

} // namespace glyve
