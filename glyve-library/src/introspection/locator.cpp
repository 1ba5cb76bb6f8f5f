/*
 * Derives locations by hashing an element's key, its index among equal keys and the hashes of its
 * parents. `SplitLocator` takes an index from `next_index`, folds it into a local hash and, when
 * its base has a link, combines that with the link's resolution. `locator_link_resolve` and
 * `locator_outer_resolution` call each other outwards until a locator without a link or a
 * measurement ends the chain. Under a measurement the location comes from a lookup by key instead,
 * and a record goes to the sink.
 */
#include "glyve-library/src/introspection/locator.hpp"

#include <atomic>

#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/measure_record.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"
#include "glyve/src/engine.hpp"

namespace glyve {

namespace {

// Relaxed order is enough for a plain tally; the resolutions themselves are published through
// `LocatorLink::done`.
std::atomic<uint64_t> g_link_resolutions{0};

} // namespace

uint64_t locator_link_resolutions_for_testing() noexcept { return g_link_resolutions.load(std::memory_order_relaxed); }

Hash128 hash_pair128(Hash128 a, Hash128 b) noexcept {
    Sip13Hasher128 h;
    h.write_hash128(a);
    h.write_hash128(b);
    return h.finish128();
}

Hash128 hash_child(Hash128 key, uint64_t d, Hash128 local) noexcept {
    Sip13Hasher128 h;
    h.write_hash128(key);
    h.write_u64(d);
    h.write_hash128(local);
    return h.finish128();
}

Hash128 locator_resolution_hash(const LocatorResolution& r) noexcept {
    Sip13Hasher128 h;
    // The kind goes first, as 0 or 1, so a hash answer and a measurement differ from the first
    // word on.
    h.write_u64(static_cast<uint64_t>(r.kind));
    if (r.is_measure()) {
        h.write_u64(r.anchor.lo);
        h.write_u64(r.anchor.hi);
        r.span.hash(h);
    } else {
        h.write_hash128(r.hash);
    }
    return h.finish128();
}

Locator locator_linked(Tracked<Locator> outer) { return Locator{Hash128{}, make_counted<const LocatorLink>(outer)}; }

Locator measure_locator(Location location, Span span) {
    return Locator{Hash128{}, make_counted<const LocatorLink>(location, span)};
}

// With a local hash M and a link that resolves to O, the answer is `hash_pair128(M, O)`; swapping
// the two would change the locations built on it.
LocatorResolution locator_outer_resolution(const Locator& outer) {
    if (!outer.outer) return LocatorResolution::of_hash(outer.local);
    const LocatorResolution& inner = locator_link_resolve(*outer.outer);
    if (inner.is_measure()) return inner;
    return LocatorResolution::of_hash(hash_pair128(outer.local, inner.hash));
}

const LocatorResolution& locator_link_resolve(const LocatorLink& link) {
    // A measurement link is complete from construction and never sets `done`, hence the separate
    // test. The acquire load pairs with the release store below: a thread that reads true also
    // sees the finished `resolved`.
    if (link.measure || link.done.load(std::memory_order_acquire)) return link.resolved;
    std::lock_guard lock(link.resolving);
    // Checked again because another thread may have resolved the link while this one waited. The
    // mutex already gives the ordering.
    if (!link.done.load(std::memory_order_relaxed)) {
        g_link_resolutions.fetch_add(1, std::memory_order_relaxed);
        // May lock the next link outwards while this one stays locked, so locks are taken from the
        // inside out.
        link.resolved = locator_outer_resolution(link.outer);
        if (link.recording) {
            link.recording->record_read(
                memo::read_call(memo::Slot::Locator, 0, std::monostate{}, locator_resolution_hash(link.resolved)));
        }
        link.done.store(true, std::memory_order_release);
    }
    return link.resolved;
}

std::optional<Location> locator_measure_anchor(const Locator& locator) {
    if (!locator.outer) return std::nullopt;
    const LocatorResolution& r = locator_link_resolve(*locator.outer);
    if (!r.is_measure()) return std::nullopt;
    return r.anchor;
}

uint64_t SplitLocator::next_index(Hash128 key) {
    const uint64_t d = [&]() -> uint64_t {
        for (std::size_t i = 0; i < few_count_; ++i) {
            if (few_[i].first == key) return few_[i].second++;
        }
        // Inline slots are never given up, so the map is used only once all four are taken, and a
        // key lives in one of the two places, not both.
        if (few_count_ < few_.size()) {
            few_[few_count_++] = {key, 1};
            return 0;
        }
        // A new key starts at 0 and the postfix increment returns the old count, so a third child
        // gets 2.
        return seen_[key]++;
    }();
    if (journal_) journal_->emplace_back(key, d);
    return d;
}

void SplitLocator::set_count(Hash128 key, uint64_t n) {
    for (std::size_t i = 0; i < few_count_; ++i) {
        if (few_[i].first == key) {
            few_[i].second = n;
            return;
        }
    }
    // `count` already gives 0 for a key that is not stored, so no slot is spent on it.
    if (n == 0 && seen_.find(key) == seen_.end()) return;
    if (few_count_ < few_.size()) {
        few_[few_count_++] = {key, n};
        return;
    }
    seen_[key] = n;
}

uint64_t SplitLocator::count(Hash128 key) const {
    for (std::size_t i = 0; i < few_count_; ++i) {
        if (few_[i].first == key) return few_[i].second;
    }
    const auto it = seen_.find(key);
    return it == seen_.end() ? 0 : it->second;
}

// After three children of the key, `ahead` 2 hashes index 5. Neither the count nor the journal
// changes.
Locator SplitLocator::child_ahead(Hash128 key, uint64_t ahead) const {
    return Locator{hash_child(key, count(key) + ahead, base_.local), base_.outer};
}

Locator SplitLocator::child(Hash128 key) {
    const uint64_t d = next_index(key);
    return Locator{hash_child(key, d, base_.local), base_.outer};
}

Location SplitLocator::child_location(Engine& engine, Hash128 key, Span span) {
    // As `child`, without taking a reference to the shared link.
    const uint64_t d = next_index(key);
    const Hash128 local = hash_child(key, d, base_.local);
    if (!base_.outer) return Location{local.lo, local.hi};
    if (!resolved_) resolved_ = &locator_link_resolve(*base_.outer);
    const LocatorResolution& r = *resolved_;
    if (!r.is_measure()) {
        const Hash128 h = hash_pair128(local, r.hash);
        return Location{h.lo, h.hi};
    }
    // The key, not the child's hash: the measured copy has other parents
    // than the element it stands for.
    const Location found = tracked_resolve_keyed_near(engine.introspector, key, r.anchor).value_or(r.anchor);
    // Pushed even when the lookup fell back to the anchor, as a later run may know the key.
    memo::tracked_sink_call(engine.sink,
                            memo::SinkCall::push(make_counted<const MeasureIntrospection>(key, r.anchor, r.span, span)));
    return found;
}

} // namespace glyve
