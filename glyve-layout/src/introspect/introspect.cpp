/*
 * Turns the frames of laid-out pages into an index of elements with their positions, labels, keys
 * and link targets. A walk over a frame records events, and replaying these into the indexer drops
 * repeated starts and sets insertions aside under their parent's location. The build then flattens
 * everything into one element list, with insertions spliced in right after their parent. Because
 * the first start of a location wins, the order in which pages are replayed matters. Patching
 * avoids a rebuild: it compares old and new events of changed pages and updates a copy of an
 * existing index, or returns nothing if they differ too much.
 */
#include "glyve-layout/src/introspect/introspect.hpp"

#include <algorithm>

#include "glyve-utils/src/fault.hpp"
#include "glyve-utils/src/stack.hpp"

namespace glyve {

// The answer is the reverse of the set's own: true means the location was there already.
bool location_set_insert(LocationSet& set, Location location) { return !set.insert(location).second; }

bool location_set_insert(FlatSet<Location, LocationHasher>& set, Location location) {
    return !set.insert(location).second;
}

// The first start of a location gives its page and point; later ones are dropped. The element must
// carry a location, which the assertion checks.
void introspect_start(IntrospectionIndexer& indexer, Content element, std::size_t page, Point point) {
    const BlockHeader& header = element.header();
    GLV_ASSERT(header.location_present != 0, "a start tag's element carries a location");
    if (location_set_insert(indexer.seen, header.location)) return;
    indexer.current.push_back(IntrospectEntry::start(std::move(element), page, point));
}

namespace {

// `introspect_start` with the location and label read beforehand.
void introspect_start_at(IntrospectionIndexer& indexer, Content&& element, Location location, uint64_t label,
                         std::size_t page, Point point) {
    if (location_set_insert(indexer.seen, location)) return;
    indexer.current.push_back(IntrospectEntry::start_at(std::move(element), location, label, page, point));
}

} // namespace

void introspect_end(IntrospectionIndexer& indexer, Location location, Hash128 key) {
    // Locations are listed under a key in the order of their ends, so of two nested elements with
    // the same key the inner one comes first.
    indexer.keys[key].push_back(location);
    indexer.current.push_back(IntrospectEntry::ending(location));
}

// Parks the entries gathered so far and starts an empty list. Insertions may nest, hence a stack;
// each call needs a matching `introspect_insertion_end`.
void introspect_insertion_begin(IntrospectionIndexer& indexer) {
    indexer.stack.push_back(std::move(indexer.current));
    // A moved-from list has no guaranteed content, so it is set to empty explicitly.
    indexer.current = {};
}

// Files the list gathered since the matching begin under the parent and takes up the outer list
// again. One parent may own several insertions, so they are kept as a list of lists, in the order
// they ended.
void introspect_insertion_end(IntrospectionIndexer& indexer, Location parent) {
    GLV_ASSERT(!indexer.stack.empty(), "insertion to have been started");
    IntrospectEntryList collected = std::move(indexer.current);
    indexer.current = std::move(indexer.stack.back());
    indexer.stack.pop_back();
    indexer.insertions[parent].push_back(std::move(collected));
}

// Several links may share a target, so it does not matter whether it was known.
void introspect_link_target(IntrospectionIndexer& indexer, Location target) {
    (void)location_set_insert(indexer.link_targets, target);
}

// Walks the items in order and goes down into groups; `ts` maps this frame's coordinates to the
// page's. Nothing is indexed yet, so the events do not depend on a page number or on what other
// pages hold.
void introspect_frame_events(const Frame& frame, const Transform& ts, IntrospectEvents& out) {
    using Kind = IntrospectEvent::Kind;
    for (const PositionedItem& item : frame_items(frame)) {
        const Point p = item.first;
        if (const GroupItem* group = std::get_if<GroupItem>(&item.second)) {
            // A point in the group goes through the group's own transform, then the shift to the
            // group's place, then the outer transform. A tag at (1, 2) in an untransformed group
            // at (10, 20) of the page ends up at (11, 22).
            const Transform inner =
                transform_compose(group->transform, transform_compose(Transform::translate(p.x, p.y), ts));
            // Groups can nest deeply, and each level is another recursive call.
            grow_stack([&] {
                // A group with a parent belongs to an element elsewhere in the document, so its
                // events are bracketed. Only the end event names the parent.
                if (!group->parent) {
                    introspect_frame_events(group->frame, inner, out);
                    return;
                }
                out.events.push_back(IntrospectEvent{Kind::InsertionBegin, nullptr, Point{}, Location{}, {}, 0});
                introspect_frame_events(group->frame, inner, out);
                out.events.push_back(
                    IntrospectEvent{Kind::InsertionEnd, nullptr, Point{}, group->parent->location, {}, 0});
            });
        } else if (const Tag* tag = std::get_if<Tag>(&item.second)) {
            if (tag->kind == Tag::Kind::Start) {
                // Counts all starts, including those that leave no event because they are not
                // introspectable.
                ++out.starts;
                if (tag->introspectable) {
                    const BlockHeader& header = tag->element->header();
                    GLV_ASSERT(header.location_present != 0, "a start tag's element carries a location");
                    out.events.push_back(
                        IntrospectEvent{Kind::Start, tag, ts.apply(p), header.location, {}, header.label});
                    // `started` holds one element per Start event, in the same order. Replay and
                    // patch step through both together, so the two must be pushed as a pair.
                    out.started.push_back(*tag->element);
                }
            } else {
                ++out.ends;
                out.events.push_back(IntrospectEvent{Kind::End, tag, Point{}, tag->location, tag->key, 0});
            }
        } else if (const LinkItem* link = std::get_if<LinkItem>(&item.second)) {
            // Only links to a location in the document count; other destinations leave no event.
            if (const Location* target = std::get_if<Location>(&link->destination))
                out.events.push_back(IntrospectEvent{Kind::Link, nullptr, Point{}, *target, {}, 0});
        }
    }
}

// Feeds the events of one page to the indexer in their recorded order. The elements are moved out,
// so the same events cannot be replayed a second time.
void introspect_replay(IntrospectionIndexer& indexer, IntrospectEvents& events, std::size_t page) {
    using Kind = IntrospectEvent::Kind;
    std::size_t started = 0;
    for (const IntrospectEvent& e : events.events) {
        switch (e.kind) {
        case Kind::Start:
            // `started` advances for a repeated location too, since the element is taken before
            // the indexer decides whether to drop it.
            introspect_start_at(indexer, std::move(events.started[started++]), e.location, e.label, page, e.point);
            break;
        case Kind::End: introspect_end(indexer, e.location, e.key); break;
        case Kind::InsertionBegin: introspect_insertion_begin(indexer); break;
        case Kind::InsertionEnd: introspect_insertion_end(indexer, e.location); break;
        case Kind::Link: introspect_link_target(indexer, e.location); break;
        }
    }
}

void introspect_frame_insertions(IntrospectionIndexer& indexer, const Frame& frame, const Transform& ts,
                                 std::size_t page) {
    IntrospectEvents events;
    introspect_frame_events(frame, ts, events);
    introspect_replay(indexer, events, page);
}

// Appends a start to the element list, followed by the insertions attached to it; an end only
// closes the range of its start.
void introspect_register_entry(IntrospectionIndexer& indexer, ChunkedVector<PagedElement>& elements,
                               IntrospectEntry entry) {
    if (entry.kind == IntrospectEntry::Kind::End) {
        // An end whose start was never registered finds nothing here and is ignored.
        if (const auto it = indexer.locations.find(entry.end); it != indexer.locations.end()) {
            // The range end is exclusive and takes in everything registered since the start: an
            // element at index 4 with two descendants at 5 and 6 gets the range 4 to 7.
            it->second.end = elements.size();
        }
        return;
    }
    const std::size_t i = elements.size();
    const Location location = entry.location;
    // Until its end arrives, the element's range covers just itself.
    indexer.locations.insert_or_assign(location, IndexRange{i, i + 1});
    // Zero stands for no label. One label may belong to several elements.
    if (entry.label != 0) indexer.labels[Label{PicoStr(entry.label)}].push_back(i);
    elements.push_back(PagedElement{std::move(*entry.element), PagedPosition{entry.page, entry.point}});

    const auto attached = indexer.insertions.find(location);
    if (attached == indexer.insertions.end()) return;
    // The lists are taken out and the map entry erased before going deeper, because the nested
    // calls erase from the same map and could invalidate the iterator.
    std::vector<IntrospectEntryList> lists = std::move(attached->second);
    indexer.insertions.erase(attached);
    // Insertions nest as deep as the layout did.
    grow_stack([&] {
        for (IntrospectEntryList& list : lists) {
            for (IntrospectEntry& inner : list) introspect_register_entry(indexer, elements, std::move(inner));
        }
    });
}

PagedIntrospectorPtr introspect_build(IntrospectionIndexer indexer, std::vector<std::optional<Numbering>> numberings,
                                      std::vector<Content> supplements) {
    ChunkedVector<PagedElement> elements;
    // Each seen location gives at most one start entry, so this is enough room for all elements.
    elements.reserve(indexer.seen.size());
    indexer.locations.reserve(indexer.seen.size());
    IntrospectEntryList top = std::move(indexer.current);
    // Insertions are reached only through their parent, so one whose parent never starts adds no
    // elements.
    for (IntrospectEntry& entry : top) introspect_register_entry(indexer, elements, std::move(entry));

    PagedIndex index;
    // An empty list of numberings still counts as one page.
    index.pages = numberings.size() > 0 ? numberings.size() : 1;
    index.elements = std::move(elements);
    index.keys = KeyedLocations(std::move(indexer.keys));
    index.locations = std::move(indexer.locations);
    index.labels = std::move(indexer.labels);
    index.page_numberings = std::move(numberings);
    index.page_supplements = std::move(supplements);
    index.link_targets = std::move(indexer.link_targets);
    return make_counted<PagedIntrospector>(std::move(index));
}

namespace {

// The locations that moved, paired one for one: each earlier one with a
// single later one and the other way round.
class LocationPairing {
public:
    // Returns false if either side is already paired with something else. After A to X, the same
    // pair again is fine, but A to Y and B to X are refused. In the last case B to X has already
    // been added to `moved_`, so after a false the pairing must not be used.
    bool pair(Location before, Location now) {
        const auto [ahead, fresh] = forward_.try_emplace(before, now);
        if (!fresh && ahead->second != now) return false;
        const auto [back, fresh_back] = backward_.try_emplace(now, before);
        if (fresh) moved_.emplace_back(before, now);
        return fresh_back || back->second == before;
    }
    const std::vector<std::pair<Location, Location>>& moved() const noexcept { return moved_; }

private:
    FlatMap<Location, Location, LocationHasher> forward_;
    FlatMap<Location, Location, LocationHasher> backward_;
    std::vector<std::pair<Location, Location>> moved_;
};

} // namespace

// Gives nothing when the changes go beyond moved locations, keys, positions and element contents;
// the base is left as it was either way. A page without `now` is unchanged, but its `before`
// events are still needed. The elements of `now` are moved out on success.
std::optional<PagedIntrospectorPtr> introspect_patch(const PagedIntrospector& base, std::span<const PatchPage> pages) {
    using Kind = IntrospectEvent::Kind;
    const PagedIndex& was = base.index();
    if (pages.size() != was.page_numberings.size()) return std::nullopt;

    // Nothing is changed until the pages are known to qualify.
    LocationPairing pairing;
    std::vector<Hash128> keys_touched;
    for (const PatchPage& page : pages) {
        if (!page.now) continue;
        const std::vector<IntrospectEvent>& before = *page.before;
        const std::vector<IntrospectEvent>& now = page.now->events;
        // With the same events in the same order, elements keep their indices, so the label lists
        // and index ranges of the old index stay valid.
        if (before.size() != now.size()) return std::nullopt;
        for (std::size_t i = 0; i < now.size(); ++i) {
            const IntrospectEvent& a = before[i];
            const IntrospectEvent& b = now[i];
            if (a.kind != b.kind) return std::nullopt;
            if (a.kind == Kind::InsertionBegin) continue;
            if (a.kind == Kind::Start && a.label != b.label) return std::nullopt;
            if (a.kind == Kind::End && (a.key != b.key || a.location != b.location)) {
                // Both keys are touched: the old one's list may lose this location and the new
                // one's may gain it.
                keys_touched.push_back(a.key);
                keys_touched.push_back(b.key);
            }
            // Most locations stay: only the moved ones are paired, and the
            // ones that stay are checked against them below.
            if (a.location != b.location && !pairing.pair(a.location, b.location)) return std::nullopt;
        }
    }
    // The sort and the binary search below must use this same order.
    const auto key_less = [](const Hash128& a, const Hash128& b) { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; };
    std::sort(keys_touched.begin(), keys_touched.end(), key_less);
    // Without duplicates each key has exactly one slot in `keyed`.
    keys_touched.erase(std::unique(keys_touched.begin(), keys_touched.end()), keys_touched.end());
    const std::vector<std::pair<Location, Location>>& moved = pairing.moved();
    // `named` holds both sides of all moves, `leaving` only the old locations.
    FlatSet<Location, LocationHasher> named;
    FlatSet<Location, LocationHasher> leaving;
    for (const auto& [before, now] : moved) {
        (void)named.insert(before);
        (void)named.insert(now);
        (void)leaving.insert(before);
    }
    // The lists of the keys whose ends changed, in page order as the walk
    // would key them; and where a location stayed (on a page left alone or
    // not), it must not be one that moved, before or now.
    std::vector<InlineFirstList<Location>> keyed(keys_touched.size());
    if (!named.empty() || !keys_touched.empty()) {
        for (const PatchPage& page : pages) {
            // Unchanged pages are walked as well, since the list of a touched key is rebuilt from
            // all its ends and not just those on changed pages.
            const std::vector<IntrospectEvent>& events = page.now ? page.now->events : *page.before;
            for (std::size_t i = 0; i < events.size(); ++i) {
                const IntrospectEvent& e = events[i];
                if (e.kind == Kind::InsertionBegin) continue;
                const bool stayed = !page.now || (*page.before)[i].location == e.location;
                // If A moved to B on one page while another page still names A, renaming A in the
                // index would be wrong for that page, so the patch is refused.
                if (stayed && !named.empty() && named.count(e.location)) return std::nullopt;
                if (e.kind != Kind::End || keys_touched.empty()) continue;
                const auto k = std::lower_bound(keys_touched.begin(), keys_touched.end(), e.key, key_less);
                if (k != keys_touched.end() && *k == e.key) keyed[k - keys_touched.begin()].push_back(e.location);
            }
        }
    }
    // A location moved onto one that stays would merge two elements.
    for (const auto& [before, now] : moved) {
        (void)before;
        // A swap passes this test: with A to B and B to A, both new locations are also leaving.
        if (was.locations.count(now) && !leaving.count(now)) return std::nullopt;
    }

    PagedIndex index = was;
    // All the old names go before any new one comes: one may be another's.
    std::vector<std::optional<IndexRange>> ranges;
    std::vector<bool> linked;
    ranges.reserve(moved.size());
    linked.reserve(moved.size());
    for (const auto& [before, now] : moved) {
        (void)now;
        const auto found = index.locations.find(before);
        // A moved location may have no range, for instance when it was only the target of a link;
        // then there is nothing to carry over.
        ranges.push_back(found == index.locations.end() ? std::nullopt : std::optional<IndexRange>(found->second));
        if (ranges.back()) index.locations.erase(before);
        linked.push_back(index.link_targets.erase(before) > 0);
    }
    // For a swap of A and B, both old ranges are already set aside here, so neither overwrites the
    // other.
    for (std::size_t m = 0; m < moved.size(); ++m) {
        if (ranges[m]) index.locations.insert_or_assign(moved[m].second, *ranges[m]);
        if (linked[m]) index.link_targets.insert(moved[m].second);
    }
    for (std::size_t k = 0; k < keys_touched.size(); ++k) {
        // The lists are replaced whole, so a key that lost its last location gets an empty one.
        index.keys.assign(keys_touched[k], std::move(keyed[k]));
    }
    for (std::size_t p = 0; p < pages.size(); ++p) {
        if (!pages[p].now) continue;
        IntrospectEvents& now = *pages[p].now;
        const std::vector<IntrospectEvent>& before = *pages[p].before;
        std::size_t started = 0;
        for (std::size_t i = 0; i < now.events.size(); ++i) {
            const IntrospectEvent& e = now.events[i];
            if (e.kind != Kind::Start) continue;
            // Taken before any `continue` below, so that `started` stays in step with the Start
            // events even when an element is skipped.
            Content& element = now.started[started++];
            // A later start of a location counts for nothing, and one in an
            // insertion whose parent never registered has no entry: the
            // position the start had tells the first start from the others.
            const auto found = index.locations.find(e.location);
            if (found == index.locations.end()) continue;
            const PagedElement& was_kept = index.elements[found->second.index];
            // Stored page numbers start at 1, while `p` starts at 0.
            if (was_kept.position.page != p + 1 || was_kept.position.point != before[i].point) continue;
            // The same element at the same place (a page that changed
            // around it) leaves its chunk shared.
            if (was_kept.element.shares_block_with(element) && was_kept.position.point == e.point) continue;
            // Asking for a mutable element gives up the sharing of its chunk with the base, so
            // this comes only after the checks above. The page number needs no update, since the
            // element is known to be on this page.
            PagedElement& kept = index.elements.mutable_at(found->second.index);
            kept.element = std::move(element);
            kept.position.point = e.point;
        }
    }
    return make_counted<PagedIntrospector>(std::move(index));
}

} // namespace glyve
