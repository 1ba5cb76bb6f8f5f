/*
 * Answers selector, label, key and page lookups over the finished index of a paged document. A
 * location or label leads through a hash table to positions in the element list, and most answers
 * are read from there. General selectors go through `query`, which tries the cache and otherwise
 * calls `compute`; composite selectors call `query` again for their parts. The combining steps
 * compare elements by index, so they rely on every sub-result being in document order, and each
 * branch of `compute` has to keep its output that way.
 */
#include "glyve-library/src/introspection/paged_introspector.hpp"

#include <algorithm>
#include <mutex>

#include "glyve-library/src/introspection/selector_matches.hpp"

namespace glyve {

namespace {

// Both caches are keyed by this hash alone and never compare the selectors themselves, so anything
// that can change a selector's answer has to go into `hash_selector`.
Hash128 selector_hash128(const Selector& selector) {
    Sip13Hasher128 h;
    hash_selector(selector, h);
    return h.finish128();
}

// The elements of `list` at positions [from, to).
void append_range(ElementList& out, const ElementList& list, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) out.push_back(list[i]);
}

} // namespace

PagedIntrospector::PagedIntrospector(PagedIndex index) : index_(std::move(index)) {
    if (index_.pages == 0) index_.pages = 1;
}

// An element without a location and one whose location was not registered give the same kNoIndex,
// so callers cannot tell the two apart.
std::size_t PagedIntrospector::index_of(const Content& element) const noexcept {
    const BlockHeader& header = element.header();
    if (!header.location_present) return kNoIndex;
    const auto it = index_.locations.find(header.location);
    return it == index_.locations.end() ? kNoIndex : it->second.index;
}

std::size_t PagedIntrospector::end_of(const Content& element) const noexcept {
    const BlockHeader& header = element.header();
    if (!header.location_present) return kNoIndex;
    const auto it = index_.locations.find(header.location);
    return it == index_.locations.end() ? kNoIndex : it->second.end;
}

// The pointer stays valid for the life of the introspector, because the element list is not
// changed after construction. The recorded index is used unchecked: registration must give each
// location an index inside the list.
const PagedElement* PagedIntrospector::element_at(Location location) const noexcept {
    const auto it = index_.locations.find(location);
    if (it == index_.locations.end()) return nullptr;
    return &index_.elements[it->second.index];
}

// ---------------------------------------------------------------------------
// Queries

ElementList PagedIntrospector::query(const Selector& selector) const {
    const Hash128 hash = selector_hash128(selector);
    {
        std::shared_lock lock(cache_mutex_);
        // The copy is made while the shared lock is still held; another thread may assign the same
        // entry as soon as it is released.
        if (const auto it = cache_.find(hash); it != cache_.end()) return it->second;
    }
    // The shared lock must be gone by now: `compute` can re-enter `query`, and the insertion below
    // takes the same mutex exclusively, which would deadlock against a lock this thread still
    // held.
    ElementList result = compute(selector);
    {
        std::unique_lock lock(cache_mutex_);
        cache_.insert_or_assign(hash, result);
    }
    return result;
}

Hash128 PagedIntrospector::query_hash(const Selector& selector) const {
    const Hash128 key = selector_hash128(selector);
    {
        std::shared_lock lock(cache_mutex_);
        if (const auto it = hash_cache_.find(key); it != hash_cache_.end()) return it->second;
    }
    // Runs with no lock held, since `query` locks the same mutex itself. It also leaves the list
    // in the first cache, so a later `query` for this selector finds it there.
    const Hash128 answer = element_list_answer_hash(query(selector));
    {
        std::unique_lock lock(cache_mutex_);
        hash_cache_.insert_or_assign(key, answer);
    }
    return answer;
}

ElementList PagedIntrospector::compute(const Selector& selector) const {
    ElementList out;
    switch (selector.kind()) {
    case SelectorKind::Elem:
        for (const PagedElement& e : index_.elements) {
            if (selector_matches(selector, e.element)) out.push_back(e.element);
        }
        return out;
    case SelectorKind::Location:
        if (const PagedElement* e = element_at(selector.loc())) out.push_back(e->element);
        return out;
    case SelectorKind::Label:
        if (const auto it = index_.labels.find(selector.lbl()); it != index_.labels.end()) {
            for (std::size_t i = 0; i < it->second.size(); ++i) out.push_back(index_.elements[it->second[i]].element);
        }
        return out;
    case SelectorKind::Regex:
    case SelectorKind::Can: return out;
    // Union by index: parts matching {2, 5} and {1, 5} gather 2, 5, 1, 5, which sort and
    // deduplicate to 1, 2, 5. An element matched by several parts thus appears once, in document
    // order.
    case SelectorKind::Or: {
        std::vector<std::size_t> indices;
        for (const Selector& sub : selector.list()) {
            for (const Content& c : query(sub)) indices.push_back(index_of(c));
        }
        std::sort(indices.begin(), indices.end());
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        for (std::size_t i : indices) {
            // Sub-results come from this list, so every index is recorded.
            if (i < index_.elements.size()) out.push_back(index_.elements[i].element);
        }
        return out;
    }
    case SelectorKind::And: {
        const CowVec<Selector>& subs = selector.list();
        // An empty conjunction matches nothing rather than everything, and returning here also
        // keeps `results[shortest]` in range.
        if (subs.empty()) return out;
        std::vector<ElementList> results;
        results.reserve(subs.size());
        for (const Selector& sub : subs) results.push_back(query(sub));
        // The shortest result drives the loop, as the intersection cannot be larger; the others
        // are only bisected. For {1, 4, 9} and {4, 9} the second is walked, and 4 and 9 are looked
        // up in the first. On a tie the earlier part is walked.
        std::size_t shortest = 0;
        for (std::size_t i = 1; i < results.size(); ++i) {
            if (results[i].size() < results[shortest].size()) shortest = i;
        }
        for (const Content& c : results[shortest]) {
            const std::size_t idx = index_of(c);
            bool everywhere = true;
            for (std::size_t r = 0; r < results.size() && everywhere; ++r) {
                if (r == shortest) continue;
                const ElementList& other = results[r];
                everywhere = bisect_by_key(other.size(), [&](std::size_t k) { return index_of(other[k]); }, idx).found;
            }
            if (everywhere) out.push_back(c);
        }
        return out;
    }
    case SelectorKind::Before:
    case SelectorKind::After: {
        const bool before = selector.kind() == SelectorKind::Before;
        const ElementList list = query(selector.first());
        const std::optional<Content> bound = query_first(selector.second());
        // Without a bound there is nothing to cut at, so the whole list passes, for `Before` and
        // `After` alike.
        if (!bound) return list;
        const BisectResult at =
            bisect_by_key(list.size(), [&](std::size_t k) { return index_of(list[k]); }, index_of(*bound));
        std::size_t split = at.pos;
        // Inclusiveness matters only when the bound is itself in the list. With indices {2, 5, 8}
        // and bound 5, inclusive before splits at 2 (giving 2, 5) and exclusive before at 1 (2);
        // inclusive after splits at 1 (5, 8) and exclusive after at 2 (8). A bound at 6 is not
        // found and splits at 2 in all four.
        if (at.found) split = before == selector.inclusive() ? at.pos + 1 : at.pos;
        if (before) append_range(out, list, 0, split);
        else append_range(out, list, split, list.size());
        return out;
    }
    case SelectorKind::Within: {
        const ElementList list = query(selector.first());
        const ElementList ancestors = query(selector.second());
        // Number of leading list positions already dealt with, so nested ancestors do not emit a
        // match twice. Take matches at 2, 3 and 5 with ends 3, 4 and 6, and ancestors at 0 and 1,
        // both ending at 4: the first emits positions 0 and 1, and the second starts at 2 and adds
        // nothing.
        std::size_t covered = 0;
        for (const Content& ancestor : ancestors) {
            const std::size_t start = index_of(ancestor);
            const std::size_t end = end_of(ancestor);
            // Uses <= so that an ancestor which is also in the list is not counted as inside
            // itself.
            const std::size_t lo =
                bisect_partition_point(list.size(), [&](std::size_t k) { return index_of(list[k]) <= start; });
            const std::size_t hi =
                bisect_partition_point(list.size(), [&](std::size_t k) { return end_of(list[k]) <= end; });
            // Happens when a match before the ancestor ends after it. With matches at 0 (end 10)
            // and 4 (end 5) and an ancestor at 3 (end 4), lo is 1 but hi is 0.
            if (hi < lo) continue;
            append_range(out, list, std::max(lo, covered), std::max(hi, covered));
            covered = std::max(hi, covered);
        }
        return out;
    }
    }
    return out;
}

// Locations and labels are read straight from the tables, without touching the cache or its lock;
// other selectors build the full list even though one element is wanted.
std::optional<Content> PagedIntrospector::query_first(const Selector& selector) const {
    if (selector.kind() == SelectorKind::Location) {
        if (const PagedElement* e = element_at(selector.loc())) return e->element;
        return std::nullopt;
    }
    if (selector.kind() == SelectorKind::Label) {
        const auto it = index_.labels.find(selector.lbl());
        if (it == index_.labels.end() || it->second.empty()) return std::nullopt;
        return index_.elements[it->second[0]].element;
    }
    const ElementList list = query(selector);
    if (list.empty()) return std::nullopt;
    return list.front();
}

Result<Content, Str> PagedIntrospector::query_unique(const Selector& selector) const {
    if (selector.kind() == SelectorKind::Location) {
        if (const PagedElement* e = element_at(selector.loc())) return e->element;
        return err(Str("element does not exist in the document"));
    }
    // Handed on so that a missing or repeated label gets the label's own message instead of the
    // general ones below.
    if (selector.kind() == SelectorKind::Label) return query_label(selector.lbl());
    const ElementList list = query(selector);
    if (list.empty()) return err(Str("selector does not match any element"));
    if (list.size() > 1) return err(Str("selector matches multiple elements"));
    return list.front();
}

Result<Content, Str> PagedIntrospector::query_label(Label label) const {
    const auto it = index_.labels.find(label);
    if (it == index_.labels.end() || it->second.empty()) return err(label_missing_message(label));
    if (it->second.size() > 1) return err(label_repeated_message(label));
    return index_.elements[it->second[0]].element;
}

ElementList PagedIntrospector::labelled() const {
    ElementList out;
    for (const PagedElement& e : index_.elements) {
        // A raw label of 0 means no label. Elements sharing a label are all listed.
        if (e.element.header().label != 0) out.push_back(e.element);
    }
    return out;
}

// Counts the matches up to and including the location. For matches at {2, 5, 8}, index 5 gives 2,
// index 6 also gives 2 and index 1 gives 0; an unknown location counts them all.
std::size_t PagedIntrospector::query_before_index(const Selector& selector, Location location) const {
    const ElementList list = query(selector);
    const auto it = index_.locations.find(location);
    if (it == index_.locations.end()) return list.size();
    const BisectResult at =
        bisect_by_key(list.size(), [&](std::size_t k) { return index_of(list[k]); }, it->second.index);
    return at.found ? at.pos + 1 : at.pos;
}

std::size_t PagedIntrospector::label_count(Label label) const {
    const auto it = index_.labels.find(label);
    return it == index_.labels.end() ? 0 : it->second.size();
}

KeyedLocations::KeyedLocations(KeyTable table) : shared_(std::make_shared<const KeyTable>(std::move(table))) {}

const InlineFirstList<Location>* KeyedLocations::find(const Hash128& key) const noexcept {
    // A note hides the shared entry for its key, and an empty note marks the key as removed, so
    // the lookup must stop here instead of falling through to the shared table.
    if (const auto it = changed_.find(key); it != changed_.end()) return it->second.empty() ? nullptr : &it->second;
    if (!shared_) return nullptr;
    const auto it = shared_->find(key);
    return it == shared_->end() || it->second.empty() ? nullptr : &it->second;
}

// May replace both tables, so a pointer from `find` must not be kept across this call. Over a
// shared table of 80 keys ten notes stay beside it and the eleventh folds; with no shared table,
// or an empty one, the first note folds at once.
void KeyedLocations::assign(const Hash128& key, InlineFirstList<Location> locations) {
    changed_.insert_or_assign(key, std::move(locations));
    // Past an eighth the notes are a table's worth of lookups twice over.
    if (shared_ && 8 * changed_.size() <= shared_->size()) return;
    // Folding works on a copy, because other introspectors may still be reading the shared table.
    KeyTable folded = shared_ ? *shared_ : KeyTable();
    for (auto& [k, list] : changed_) {
        if (list.empty()) folded.erase(k);
        else folded.insert_or_assign(k, std::move(list));
    }
    shared_ = std::make_shared<const KeyTable>(std::move(folded));
    changed_ = KeyTable();
}

// Picks the closest candidate at or after the anchor. For anchor 5 and candidates 3, 4 and 9 the
// distances are 2^64 - 2, 2^64 - 1 and 4, so 9 wins; with 3 and 4 alone the earlier one, 3, wins.
// An anchor without an entry makes each distance index + 1, which selects the first in the
// document.
std::optional<Location> PagedIntrospector::resolve_keyed_near(Hash128 key, Location anchor) const {
    const InlineFirstList<Location>* keyed = index_.keys.find(key);
    if (!keyed) return std::nullopt;
    const auto index_at = [&](Location l) {
        const auto found = index_.locations.find(l);
        return found == index_.locations.end() ? kNoIndex : found->second.index;
    };
    const std::size_t a = index_at(anchor);
    const InlineFirstList<Location>& candidates = *keyed;
    std::size_t best = 0;
    // `find` gives null for an empty list, so a first candidate exists.
    std::size_t best_distance = index_at(candidates[0]) - a; // modulo 2^64 on purpose
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        const std::size_t distance = index_at(candidates[i]) - a;
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return candidates[best];
}

// ---------------------------------------------------------------------------
// Pages

std::optional<std::size_t> PagedIntrospector::pages(Location) const { return index_.pages; }

std::optional<std::size_t> PagedIntrospector::page(Location location) const {
    if (const PagedElement* e = element_at(location)) return e->position.page;
    return std::nullopt;
}

std::optional<PagedPosition> PagedIntrospector::position(Location location) const {
    if (const PagedElement* e = element_at(location)) return e->position;
    return std::nullopt;
}

std::optional<Numbering> PagedIntrospector::page_numbering(Location location) const {
    const PagedElement* e = element_at(location);
    if (!e) return std::nullopt;
    const std::size_t p = e->position.page;
    // Page numbers start at 1 and the vector at 0: page 3 reads slot 2. Pages outside the recorded
    // numberings answer the same as a page whose numbering is absent.
    if (p == 0 || p > index_.page_numberings.size()) return std::nullopt;
    return index_.page_numberings[p - 1];
}

std::optional<Content> PagedIntrospector::page_supplement(Location location) const {
    const PagedElement* e = element_at(location);
    if (!e) return std::nullopt;
    const std::size_t p = e->position.page;
    if (p == 0 || p > index_.page_supplements.size()) return std::nullopt;
    return index_.page_supplements[p - 1];
}

std::optional<Str> PagedIntrospector::anchor(Location) const { return std::nullopt; }
std::optional<Str> PagedIntrospector::document_path(Location) const { return std::nullopt; }
std::optional<Location> PagedIntrospector::document_of(Location) const { return std::nullopt; }

} // namespace glyve
