#pragma once
// Building the introspector of a laid-out paged document. The walk over the
// pages' frames collects entries (an element's start with its page and
// point, an element's end) into the `IntrospectionIndexer`; entries found
// inside a group that names a parent element collect into a list of their
// own, attached to that parent. Registration then takes the top-level list
// in order: each start gets the next index, and the lists attached to its
// location are registered right after it, wherever their frames ended up;
// each end closes its element's range. Lists whose parent is never
// registered are dropped with the indexer.
//
// `introspect_start` and `introspect_end` are the walk's steps for one tag
// (the seen set makes a second start of a location a no-op; every end is
// keyed); `introspect_build` registers and assembles.

#include <cstddef>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "glyve-library/src/foundations/frame.hpp"
#include "glyve-library/src/introspection/paged_introspector.hpp"

namespace glyve {

// A start entry (the element, its page and point) or an end entry (the
// location that ends; it holds no element: a copy of the shared empty
// content for each end was a count taken on one line that every thread
// touches). A start keeps its element's location and raw label beside it:
// registration reads them for thousands of elements, whose headers lie all
// over the heap.
struct IntrospectEntry {
    enum class Kind : uint8_t { Start, End };
    Kind kind = Kind::Start;
    std::optional<Content> element;
    std::size_t page = 1;
    Point point;
    Location end;
    Location location;
    uint64_t label = 0;

    static IntrospectEntry start(Content element, std::size_t page, Point point) {
        const BlockHeader& header = element.header();
        const Location location = header.location;
        const uint64_t label = header.label;
        return start_at(std::move(element), location, label, page, point);
    }
    static IntrospectEntry start_at(Content element, Location location, uint64_t label, std::size_t page,
                                    Point point) {
        return IntrospectEntry{Kind::Start, std::move(element), page, point, Location{}, location, label};
    }
    static IntrospectEntry ending(Location location) {
        return IntrospectEntry{Kind::End, std::nullopt, 0, Point{}, location, Location{}, 0};
    }
};
using IntrospectEntryList = std::vector<IntrospectEntry>;

struct IntrospectionIndexer {
    std::vector<IntrospectEntryList> stack;
    IntrospectEntryList current;
    FlatSet<Location, LocationHasher> seen;
    std::unordered_map<Location, std::vector<IntrospectEntryList>, LocationHasher> insertions;
    FlatMap<Hash128, InlineFirstList<Location>, Hash128Hasher> keys;
    FlatMap<Location, IndexRange, LocationHasher> locations;
    std::unordered_map<Label, InlineFirstList<std::size_t>, LabelHasher> labels;
    LocationSet link_targets;
};

// True when the location was in the set already (the set unchanged), else
// inserts it.
bool location_set_insert(LocationSet& set, Location location);
bool location_set_insert(FlatSet<Location, LocationHasher>& set, Location location);

// A start tag: the element (which must carry a location) unless its
// location started before.
void introspect_start(IntrospectionIndexer& indexer, Content element, std::size_t page, Point point);
// An end tag with its key.
void introspect_end(IntrospectionIndexer& indexer, Location location, Hash128 key);
// A group naming `parent`: entries go to a new list until `introspect_insertion_end`,
// which attaches that list to the parent.
void introspect_insertion_begin(IntrospectionIndexer& indexer);
void introspect_insertion_end(IntrospectionIndexer& indexer, Location parent);
// A link item pointing to a location.
void introspect_link_target(IntrospectionIndexer& indexer, Location target);

// Walks a finished frame's items into the indexer: groups with the
// accumulated transform (outer, then a move to the item's point, then the
// group's own), a group naming a parent as an insertion, introspectable start
// and end tags, and link targets.
void introspect_frame_insertions(IntrospectionIndexer& indexer, const Frame& frame, const Transform& ts,
                                 std::size_t page);

// The same walk in two halves, so that the pages of a document are walked
// side by side and only the indexer's part runs in page order: the walk
// records what it met (the tags point into the frame, which must outlive
// the record), and the replay feeds that into the indexer. The walk also
// copies out what the replay needs of each tag (the start's element, with
// its location and label; the end's location and key): read on the calling
// thread, those were a chain of cache misses a tag into memory the walking
// threads had just touched.
struct IntrospectEvent {
    enum class Kind : uint8_t { Start, End, InsertionBegin, InsertionEnd, Link };
    Kind kind = Kind::Start;
    const Tag* tag = nullptr;  // Start, End
    Point point;               // Start: where it lands on the page
    // Start: the element's; End: the tag's; InsertionEnd: the parent;
    // Link: the target.
    Location location;
    Hash128 key;               // End: the tag's key
    uint64_t label = 0;        // Start: the element's raw label
};
struct IntrospectEvents {
    std::vector<IntrospectEvent> events;
    // The elements of the start events, in order; the replay takes them.
    std::vector<Content> started;
    std::size_t starts = 0;
    std::size_t ends = 0;
};
void introspect_frame_events(const Frame& frame, const Transform& ts, IntrospectEvents& out);
// Takes the started elements out of `events`.
void introspect_replay(IntrospectionIndexer& indexer, IntrospectEvents& events, std::size_t page);

// Registers one entry into `elements`, and after a start the lists attached
// to its location, recursively.
void introspect_register_entry(IntrospectionIndexer& indexer, ChunkedVector<PagedElement>& elements,
                               IntrospectEntry entry);

// Registers the current list in order and assembles the introspector with
// one numbering and supplement per page; the page count is the number of
// pages, at least 1.
PagedIntrospectorPtr introspect_build(IntrospectionIndexer indexer, std::vector<std::optional<Numbering>> numberings,
                                      std::vector<Content> supplements);

// A page for `introspect_patch`: the events of its walk when `base` was
// built (their tags cleared: the frames they pointed into may be gone), and
// its walk now when it changed since, else null.
struct PatchPage {
    const std::vector<IntrospectEvent>* before = nullptr;
    IntrospectEvents* now = nullptr;
};

// The introspector of `pages` made from `base` instead of a registration of
// every element, or none when they differ from its pages by more than an
// edit inside elements leaves: each changed page must meet the same kinds
// of events in the same order, its starts with the same labels; its
// elements' contents and the points they start at may differ, and so may
// the locations and keys of its events, one for one, where nothing on
// another page names them. (A word changed in a paragraph gives the
// paragraph another content, and so another key and location, and moves
// what starts after it on its line.) The elements first started on a
// changed page take their contents and points from its walk, which gives
// them up; everything else is `base`'s, renamed where it moved.
std::optional<PagedIntrospectorPtr> introspect_patch(const PagedIntrospector& base, std::span<const PatchPage> pages);

} // namespace glyve
