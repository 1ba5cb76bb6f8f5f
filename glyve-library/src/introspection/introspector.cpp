/*
 * Supplies the answers of a document without elements, reduces answers to 128-bit hashes, and
 * wraps the introspector's queries so that they can be logged. A wrapper first asks the
 * introspector, then, only if the handle is recording, passes the operation number, the arguments
 * and the answer's hash to the memo log, and returns the answer unchanged. The numbers must agree
 * with those beside the virtual methods in the header, since they identify the call in the log.
 */
#include "glyve-library/src/introspection/introspector.hpp"

#include <string>

#include "glyve-library/src/foundations/equality.hpp"
#include "glyve-library/src/foundations/repr.hpp"
#include "glyve-library/src/introspection/memo/memo.hpp"

namespace glyve {

// ---------------------------------------------------------------------------
// The empty introspector

ElementList EmptyIntrospector::query(const Selector&) const { return {}; }
std::optional<Content> EmptyIntrospector::query_first(const Selector&) const { return std::nullopt; }
Result<Content, Str> EmptyIntrospector::query_unique(const Selector&) const {
    return err(Str("selector does not match any element"));
}
// Fails with a message naming the label, unlike the unique query, whose fixed text does not
// mention its selector. Error texts are part of the answer hash, so rewording one changes the
// hash.
Result<Content, Str> EmptyIntrospector::query_label(Label label) const { return err(label_missing_message(label)); }
ElementList EmptyIntrospector::labelled() const { return {}; }
// Zero is a real answer here: with no matches, none come before the location. Page questions
// return none instead, because a location has no page at all.
std::size_t EmptyIntrospector::query_before_index(const Selector&, Location) const { return 0; }
std::size_t EmptyIntrospector::label_count(Label) const { return 0; }
std::optional<Location> EmptyIntrospector::resolve_keyed_near(Hash128, Location) const { return std::nullopt; }
std::optional<std::size_t> EmptyIntrospector::pages(Location) const { return std::nullopt; }
std::optional<std::size_t> EmptyIntrospector::page(Location) const { return std::nullopt; }
std::optional<PagedPosition> EmptyIntrospector::position(Location) const { return std::nullopt; }
std::optional<Numbering> EmptyIntrospector::page_numbering(Location) const { return std::nullopt; }
std::optional<Content> EmptyIntrospector::page_supplement(Location) const { return std::nullopt; }
std::optional<Str> EmptyIntrospector::anchor(Location) const { return std::nullopt; }
std::optional<Str> EmptyIntrospector::document_path(Location) const { return std::nullopt; }
std::optional<Location> EmptyIntrospector::document_of(Location) const { return std::nullopt; }

// The local static is built on the first call, once even if several threads arrive together, and
// the reference stays valid until the program's static objects are destroyed. The object has no
// fields, so callers share no mutable state.
const EmptyIntrospector& empty_introspector() noexcept {
    static const EmptyIntrospector empty;
    return empty;
}

Str label_missing_message(Label label) {
    return Str("label " + std::string("`") + repr_value(Value(label)).to_string() + "` does not exist in the document");
}

Str label_repeated_message(Label label) {
    return Str("label `" + repr_value(Value(label)).to_string() + "` occurs multiple times in the document");
}

// ---------------------------------------------------------------------------
// Answer hashes

Hash128 element_hash128(const Content& element) {
    Sip13Hasher128 h;
    content_hash(element, h);
    return h.finish128();
}

// Order and duplicates count: swapping two different elements or repeating one changes the input.
// An empty list still writes its length, 0.
Hash128 element_list_answer_hash(const ElementList& list) {
    Sip13Hasher128 h;
    h.write_len(list.size());
    for (const Content& c : list) h.write_hash128(element_hash128(c));
    return h.finish128();
}

Hash128 optional_element_answer_hash(const std::optional<Content>& element) {
    Sip13Hasher128 h;
    h.write_u64(element ? 1 : 0);
    if (element) h.write_hash128(element_hash128(*element));
    return h.finish128();
}

// The leading word is 0 for success and 1 for an error, the reverse of the optional hashes, where
// 1 means present. The same element therefore feeds different input here than as an optional
// answer.
Hash128 element_or_error_answer_hash(const Result<Content, Str>& answer) {
    Sip13Hasher128 h;
    if (answer) {
        h.write_u64(0);
        h.write_hash128(element_hash128(answer.value()));
    } else {
        h.write_u64(1);
        h.write_str(answer.error().view());
    }
    return h.finish128();
}

Hash128 count_answer_hash(std::size_t count) noexcept {
    Sip13Hasher128 h;
    h.write_u64(count);
    return h.finish128();
}

Hash128 optional_location_answer_hash(const std::optional<Location>& location) noexcept {
    Sip13Hasher128 h;
    h.write_u64(location ? 1 : 0);
    if (location) {
        h.write_u64(location->lo);
        h.write_u64(location->hi);
    }
    return h.finish128();
}

// The presence word keeps none apart from a count of zero: none writes 0 alone, while zero writes
// 1 and then 0.
Hash128 optional_count_answer_hash(const std::optional<std::size_t>& count) noexcept {
    Sip13Hasher128 h;
    h.write_u64(count ? 1 : 0);
    if (count) h.write_u64(*count);
    return h.finish128();
}

// Page and point both count, so an element that moves from page 2 to page 3 at the same
// coordinates gives a different input.
Hash128 position_answer_hash(const std::optional<PagedPosition>& position) noexcept {
    Sip13Hasher128 h;
    h.write_u64(position ? 1 : 0);
    if (position) {
        h.write_u64(position->page);
        position->point.x.hash(h);
        position->point.y.hash(h);
    }
    return h.finish128();
}

// An absent value writes only 0, whereas a present value that is itself none writes 1 and then its
// own hash, so the two stay distinct.
Hash128 optional_value_answer_hash(const std::optional<Value>& value) {
    Sip13Hasher128 h;
    h.write_u64(value ? 1 : 0);
    if (value) hash_value(*value, h);
    return h.finish128();
}

Hash128 optional_numbering_answer_hash(const std::optional<Numbering>& numbering) {
    Sip13Hasher128 h;
    h.write_u64(numbering ? 1 : 0);
    if (numbering) numbering->hash(h);
    return h.finish128();
}

// Absent text and present but empty text differ by the leading word.
Hash128 optional_text_answer_hash(const std::optional<Str>& text) noexcept {
    Sip13Hasher128 h;
    h.write_u64(text ? 1 : 0);
    if (text) h.write_str(text->view());
    return h.finish128();
}

// ---------------------------------------------------------------------------
// Through a handle

namespace {

using memo::Slot;

// The answer arrives already computed, so the query runs whether or not the handle records. Only
// the hashing and the log entry are conditional, which spares plain reads the cost of hashing. The
// hash is taken before the answer is returned, while it is still intact.
template <class A, class H>
A recorded(Tracked<Introspector> intr, uint8_t op, memo::CallArg arg, A answer, H hash) {
    if (intr.recording()) memo::record(intr, Slot::Introspector, op, std::move(arg), hash(answer));
    return answer;
}

} // namespace

// The default runs the query again just to hash its result. An override must give the same hash as
// this would, or a cached hash and a computed one for equal lists would disagree.
Hash128 Introspector::query_hash(const Selector& selector) const { return element_list_answer_hash(query(selector)); }

// Does not use `recorded`, because the hash comes from the introspector's own `query_hash` and not
// from the list in hand. That lets a cached hash be used; with the default method, a recorded call
// runs the query twice.
ElementList tracked_query_forward(Tracked<Introspector> i, const Selector& s) {
    ElementList answer = i->query(s);
    if (i.recording()) memo::record(i, Slot::Introspector, 0, s, i->query_hash(s));
    return answer;
}
std::optional<Content> tracked_query_first(Tracked<Introspector> i, const Selector& s) {
    return recorded(i, 1, s, i->query_first(s), optional_element_answer_hash);
}
Result<Content, Str> tracked_query_unique(Tracked<Introspector> i, const Selector& s) {
    return recorded(i, 2, s, i->query_unique(s), element_or_error_answer_hash);
}
Result<Content, Str> tracked_query_label(Tracked<Introspector> i, Label l) {
    return recorded(i, 3, l, i->query_label(l), element_or_error_answer_hash);
}
// The query takes no argument, so an empty call argument is logged.
ElementList tracked_labelled(Tracked<Introspector> i) { return recorded(i, 4, {}, i->labelled(), element_list_answer_hash); }
std::size_t tracked_query_before_index(Tracked<Introspector> i, const Selector& s, Location loc) {
    // Selector and location are logged together, because the count depends on both.
    return recorded(i, 5, memo::SelectorAt{s, loc}, i->query_before_index(s, loc), count_answer_hash);
}
std::size_t tracked_label_count(Tracked<Introspector> i, Label l) {
    return recorded(i, 6, l, i->label_count(l), count_answer_hash);
}
std::optional<Location> tracked_resolve_keyed_near(Tracked<Introspector> i, Hash128 key, Location anchor) {
    return recorded(i, 7, memo::KeyNear{key, anchor}, i->resolve_keyed_near(key, anchor), optional_location_answer_hash);
}
std::optional<std::size_t> tracked_pages(Tracked<Introspector> i, Location loc) {
    return recorded(i, 8, loc, i->pages(loc), optional_count_answer_hash);
}
std::optional<std::size_t> tracked_page(Tracked<Introspector> i, Location loc) {
    return recorded(i, 9, loc, i->page(loc), optional_count_answer_hash);
}
std::optional<PagedPosition> tracked_position(Tracked<Introspector> i, Location loc) {
    return recorded(i, 10, loc, i->position(loc), position_answer_hash);
}
std::optional<Numbering> tracked_page_numbering(Tracked<Introspector> i, Location loc) {
    return recorded(i, 11, loc, i->page_numbering(loc), optional_numbering_answer_hash);
}
std::optional<Content> tracked_page_supplement(Tracked<Introspector> i, Location loc) {
    return recorded(i, 12, loc, i->page_supplement(loc), optional_element_answer_hash);
}
std::optional<Str> tracked_anchor(Tracked<Introspector> i, Location loc) {
    return recorded(i, 13, loc, i->anchor(loc), optional_text_answer_hash);
}
std::optional<Str> tracked_document_path(Tracked<Introspector> i, Location loc) {
    return recorded(i, 14, loc, i->document_path(loc), optional_text_answer_hash);
}
std::optional<Location> tracked_document_of(Tracked<Introspector> i, Location loc) {
    return recorded(i, 25, loc, i->document_of(loc), optional_location_answer_hash);
}
// Has no operation number of its own: it is logged as operation 1, so it looks the same in the log
// as a direct first-match query with that location selector.
std::optional<Content> tracked_element_at(Tracked<Introspector> i, Location loc) {
    return tracked_query_first(i, Selector::location(loc));
}

} // namespace glyve
