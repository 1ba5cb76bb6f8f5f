#pragma once
// `PagedIntrospector`: the index of one laid-out paged document, built once
// at the end of document layout (glyve-layout/src/introspect registers the
// pages' tags into `PagedIndex`) and never changed afterwards except for
// its query cache.
//
// Elements are kept in document order with the page and point of their
// start tag. Each located element knows its index in that list and an
// exclusive end: the number of elements recorded when its last end tag was
// met, so indices index+1 .. end-1 are the elements that started inside it.
// Every ordering below is by index; content whose location has no entry
// counts as index 2^64 - 1, after everything.
//
// Queries are cached per selector hash behind a reader-writer lock that is
// held only for one lookup or one insertion; a miss computes without the
// lock (sub-queries enter the cache again), so two threads missing on the
// same selector both compute and the later, equal result wins. Everything
// else is immutable and read without locking, from the compile driver, the
// next pass's engines and the page-layout workers at once.
//
// All searches over index-ordered lists use one bisection (`bisect_by_key`,
// `bisect_partition_point`). On sorted unique keys it agrees with
// `std::lower_bound`, but the `within` end predicate is not monotone in
// index order (a parent ends after its children), and there the fixed step
// sequence is what decides the answer.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-library/src/introspection/sink.hpp"
#include "glyve-utils/src/chunked_vector.hpp"
#include "glyve-utils/src/counted.hpp"
#include "glyve-utils/src/flat_map.hpp"

namespace glyve {

inline constexpr std::size_t kNoIndex = std::numeric_limits<std::size_t>::max();
static_assert(sizeof(std::size_t) == 8, "indices stand for 64-bit positions");

struct BisectResult {
    bool found = false;
    // The position when found, else the insertion point.
    std::size_t pos = 0;
};

// The fixed bisection over n keys for `target`.
template <class Key>
BisectResult bisect_by_key(std::size_t n, Key&& key, std::size_t target) {
    if (n == 0) return {false, 0};
    std::size_t base = 0;
    std::size_t size = n;
    while (size > 1) {
        const std::size_t half = size / 2;
        const std::size_t mid = base + half;
        if (key(mid) <= target) base = mid;
        size -= half;
    }
    const std::size_t k = key(base);
    if (k == target) return {true, base};
    return {false, k < target ? base + 1 : base};
}

// The same steps with a predicate: base + 1 when it holds at the last base.
template <class Pred>
std::size_t bisect_partition_point(std::size_t n, Pred&& pred) {
    if (n == 0) return 0;
    std::size_t base = 0;
    std::size_t size = n;
    while (size > 1) {
        const std::size_t half = size / 2;
        const std::size_t mid = base + half;
        if (pred(mid)) base = mid;
        size -= half;
    }
    return pred(base) ? base + 1 : base;
}

struct LocationHasher {
    std::size_t operator()(Location l) const noexcept {
        return static_cast<std::size_t>(l.lo ^ (l.hi * 0x9e3779b97f4a7c15ULL));
    }
};
struct LabelHasher {
    std::size_t operator()(Label l) const noexcept { return static_cast<std::size_t>(l.raw() * 0x9e3779b97f4a7c15ULL); }
};

// A list that keeps its first item inline: most labels and keys have one.
template <class T>
class InlineFirstList {
public:
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    const T& operator[](std::size_t i) const noexcept { return i == 0 ? first_ : rest_[i - 1]; }
    void push_back(T item) {
        if (size_ == 0) first_ = std::move(item);
        else rest_.push_back(std::move(item));
        ++size_;
    }

private:
    T first_{};
    std::vector<T> rest_;
    std::size_t size_ = 0;
};

// Where an element stands in the element list: its index and the exclusive
// end of what started inside it.
struct IndexRange {
    std::size_t index = 0;
    std::size_t end = 0;
};

struct PagedElement {
    Content element;
    PagedPosition position;
};

using LocationSet = std::unordered_set<Location, LocationHasher>;

using KeyTable = FlatMap<Hash128, InlineFirstList<Location>, Hash128Hasher>;

// The locations of every element key, shared by an introspector and the
// ones patched from it: an edit changes the lists of a key or two, and a
// copy of the whole table (one list per element) cost a patched pass more
// than the rest of the patch. A patch notes what it changed beside the
// shared table; the notes are folded into a table of their own once they
// grow past a fraction of it.
class KeyedLocations {
public:
    KeyedLocations() = default;
    explicit KeyedLocations(KeyTable table);

    // The key's locations, or null when it has none.
    const InlineFirstList<Location>* find(const Hash128& key) const noexcept;
    // Gives the key these locations (none: the key is gone).
    void assign(const Hash128& key, InlineFirstList<Location> locations);
    // `f(key, locations)` for every key with locations, in no order.
    template <class F>
    void for_each(F&& f) const {
        for (const auto& [key, list] : changed_)
            if (!list.empty()) f(key, list);
        if (!shared_) return;
        for (const auto& [key, list] : *shared_)
            if (!list.empty() && changed_.find(key) == changed_.end()) f(key, list);
    }

private:
    std::shared_ptr<const KeyTable> shared_;
    KeyTable changed_;
};

// Everything the introspector holds but its cache, as registration leaves it.
struct PagedIndex {
    ChunkedVector<PagedElement> elements;
    KeyedLocations keys;
    FlatMap<Location, IndexRange, LocationHasher> locations;
    std::unordered_map<Label, InlineFirstList<std::size_t>, LabelHasher> labels;
    std::vector<std::optional<Numbering>> page_numberings;
    std::vector<Content> page_supplements;
    LocationSet link_targets;
    // At least 1.
    std::size_t pages = 1;
};

class PagedIntrospector final : public Introspector, public Counted {
public:
    explicit PagedIntrospector(PagedIndex index);

    ElementList query(const Selector& selector) const override;
    Hash128 query_hash(const Selector& selector) const override;
    std::optional<Content> query_first(const Selector& selector) const override;
    Result<Content, Str> query_unique(const Selector& selector) const override;
    Result<Content, Str> query_label(Label label) const override;
    ElementList labelled() const override;
    std::size_t query_before_index(const Selector& selector, Location location) const override;
    std::size_t label_count(Label label) const override;
    std::optional<Location> resolve_keyed_near(Hash128 key, Location anchor) const override;
    std::optional<std::size_t> pages(Location location) const override;
    std::optional<std::size_t> page(Location location) const override;
    std::optional<PagedPosition> position(Location location) const override;
    std::optional<Numbering> page_numbering(Location location) const override;
    std::optional<Content> page_supplement(Location location) const override;
    std::optional<Str> anchor(Location location) const override;
    std::optional<Str> document_path(Location location) const override;
    std::optional<Location> document_of(Location location) const override;

    std::size_t page_count() const noexcept { return index_.pages; }
    const ChunkedVector<PagedElement>& elements() const noexcept { return index_.elements; }
    const LocationSet& link_targets() const noexcept { return index_.link_targets; }
    // All but the query cache: what a patched introspector starts from.
    const PagedIndex& index() const noexcept { return index_; }
    // The element's index, kNoIndex when its location has no entry.
    std::size_t index_of(const Content& element) const noexcept;

private:
    const PagedElement* element_at(Location location) const noexcept;
    std::size_t end_of(const Content& element) const noexcept;
    ElementList compute(const Selector& selector) const;

    PagedIndex index_;
    mutable std::shared_mutex cache_mutex_;
    mutable std::unordered_map<Hash128, ElementList, Hash128Hasher> cache_;
    mutable std::unordered_map<Hash128, Hash128, Hash128Hasher> hash_cache_;
};

using PagedIntrospectorPtr = IntrusivePtr<const PagedIntrospector>;

} // namespace glyve
