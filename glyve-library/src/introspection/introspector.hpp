#pragma once
// `Introspector`: the read-only index of the last laid-out document, the
// sixteen questions a compile pass may ask about it. Two implementations:
// the paged introspector built with each paged document, and
// `EmptyIntrospector`, the answers of an empty document, which the first
// pass and every module evaluation see.
//
// The operation numbers (0 to 14, and 25) identify the calls a memoised computation
// records; each answer is summarised by a 128-bit hash (the `*_answer_hash`
// functions below): a list by its length and each element's hash, an
// optional by its presence and then the value, an error by its text, a
// count by its value. Implementations may be asked from several threads at
// once.

#include <cstddef>
#include <optional>

#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/label.hpp"
#include "glyve-library/src/foundations/length.hpp"
#include "glyve-library/src/foundations/location.hpp"
#include "glyve-library/src/foundations/selector.hpp"
#include "glyve-library/src/foundations/value.hpp"
#include "glyve-library/src/model/numbering.hpp"
#include "glyve-utils/src/cow_vec.hpp"
#include "glyve-utils/src/hash.hpp"
#include "glyve-utils/src/result.hpp"
#include "glyve-utils/src/str.hpp"
#include "glyve-utils/src/tracked.hpp"

namespace glyve {

// Where an element stands in paged output: its page (from 1) and the point
// of its start tag on that page.
struct PagedPosition {
    std::size_t page = 1;
    Point point;
};

using ElementList = CowVec<Content>;

class Introspector {
public:
    virtual ~Introspector() = default;

    virtual ElementList query(const Selector& selector) const = 0;                             // 0
    virtual std::optional<Content> query_first(const Selector& selector) const = 0;            // 1
    virtual Result<Content, Str> query_unique(const Selector& selector) const = 0;             // 2
    virtual Result<Content, Str> query_label(Label label) const = 0;                           // 3
    virtual ElementList labelled() const = 0;                                                  // 4
    virtual std::size_t query_before_index(const Selector& selector, Location location) const = 0; // 5
    virtual std::size_t label_count(Label label) const = 0;                                    // 6
    virtual std::optional<Location> resolve_keyed_near(Hash128 key, Location anchor) const = 0; // 7
    virtual std::optional<std::size_t> pages(Location location) const = 0;                     // 8
    virtual std::optional<std::size_t> page(Location location) const = 0;                      // 9
    virtual std::optional<PagedPosition> position(Location location) const = 0;                // 10
    virtual std::optional<Numbering> page_numbering(Location location) const = 0;              // 11
    virtual std::optional<Content> page_supplement(Location location) const = 0;               // 12
    // The HTML target's lookups: the anchor of a link target, the output
    // document's path, the document a location belongs to.
    virtual std::optional<Str> anchor(Location location) const = 0;                            // 13
    virtual std::optional<Str> document_path(Location location) const = 0;                     // 14
    // The location of the document element holding a location, in builds
    // of several documents; its call number is 25, not the next free one.
    virtual std::optional<Location> document_of(Location location) const = 0;                  // 25

    // The answer hash of `query` (`element_list_answer_hash`), which every
    // recorded query and every validation of one computes: introspectors
    // that cache their queries cache it too, so that the many reads of one
    // counter's matches do not hash the whole list each time.
    virtual Hash128 query_hash(const Selector& selector) const;
};

// Knows no element: empty lists, zero counts, none, and the failures of the
// unique and label queries.
class EmptyIntrospector final : public Introspector {
public:
    ElementList query(const Selector& selector) const override;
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
};

// One process-wide empty introspector.
const EmptyIntrospector& empty_introspector() noexcept;

// "label `{}` does not exist in the document" and its sibling.
Str label_missing_message(Label label);
Str label_repeated_message(Label label);

// Answer hashes, by the kinds of answers.
Hash128 element_hash128(const Content& element);
Hash128 element_list_answer_hash(const ElementList& list);
Hash128 optional_element_answer_hash(const std::optional<Content>& element);
Hash128 element_or_error_answer_hash(const Result<Content, Str>& answer);
Hash128 count_answer_hash(std::size_t count) noexcept;
Hash128 optional_location_answer_hash(const std::optional<Location>& location) noexcept;
Hash128 optional_count_answer_hash(const std::optional<std::size_t>& count) noexcept;
Hash128 position_answer_hash(const std::optional<PagedPosition>& position) noexcept;
Hash128 optional_value_answer_hash(const std::optional<Value>& value);
Hash128 optional_numbering_answer_hash(const std::optional<Numbering>& numbering);
Hash128 optional_text_answer_hash(const std::optional<Str>& text) noexcept;

// The operations through a handle, each recorded with its answer hash.
// `tracked_query_forward` is operation 0.
ElementList tracked_query_forward(Tracked<Introspector> introspector, const Selector& selector);
std::optional<Content> tracked_query_first(Tracked<Introspector> introspector, const Selector& selector);
Result<Content, Str> tracked_query_unique(Tracked<Introspector> introspector, const Selector& selector);
Result<Content, Str> tracked_query_label(Tracked<Introspector> introspector, Label label);
ElementList tracked_labelled(Tracked<Introspector> introspector);
std::size_t tracked_query_before_index(Tracked<Introspector> introspector, const Selector& selector, Location location);
std::size_t tracked_label_count(Tracked<Introspector> introspector, Label label);
std::optional<Location> tracked_resolve_keyed_near(Tracked<Introspector> introspector, Hash128 key, Location anchor);
std::optional<std::size_t> tracked_pages(Tracked<Introspector> introspector, Location location);
std::optional<std::size_t> tracked_page(Tracked<Introspector> introspector, Location location);
std::optional<PagedPosition> tracked_position(Tracked<Introspector> introspector, Location location);
std::optional<Numbering> tracked_page_numbering(Tracked<Introspector> introspector, Location location);
std::optional<Content> tracked_page_supplement(Tracked<Introspector> introspector, Location location);
std::optional<Str> tracked_anchor(Tracked<Introspector> introspector, Location location);
std::optional<Str> tracked_document_path(Tracked<Introspector> introspector, Location location);
std::optional<Location> tracked_document_of(Tracked<Introspector> introspector, Location location);
// The element at a location: operation 1 with a location selector.
std::optional<Content> tracked_element_at(Tracked<Introspector> introspector, Location location);

} // namespace glyve
