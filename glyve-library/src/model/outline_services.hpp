#pragma once
// What the outline rules of the paged and HTML targets share: the elements
// an outline lists with its depth limit (`outline_entries_collect`), one
// element turned into an entry (`outlinable_or_error`), the HTML rule's
// iteration that stops at the first failure (`OutlineEntries::next`, also
// known as `outline_html_entries`), and the outline's own heading (`outline_title_resolve`).
//
// An entry is always built; whether it is shown is the element's outlined
// flag and its level against the limit, so a rule can still place what it
// hides (its introspection tags, for instance).

#include <cstdint>
#include <limits>
#include <optional>

#include "glyve-library/src/diag/diag.hpp"
#include "glyve-library/src/foundations/content.hpp"
#include "glyve-library/src/foundations/styles.hpp"
#include "glyve-library/src/introspection/introspector.hpp"
#include "glyve-syntax/src/span.hpp"

namespace glyve {

struct Engine;

// One collected element as an outline entry.
struct OutlineEntryItem {
    // An `entry` with `level` and `element` set and `fill` unset, at the
    // outline's span.
    Content entry;
    Span span;
    uint64_t level = 1;
    bool shown = false;
};

// The matched elements of one outline, in document order.
struct OutlineEntries {
    Content outline;
    // The largest unsigned integer when the outline has no depth.
    uint64_t depth = std::numeric_limits<uint64_t>::max();
    Span span;
    ElementList elements;
    std::size_t cursor = 0;

    // The next element, moved out when the list is not shared; none at the
    // end.
    std::optional<Content> take_next();
    // The HTML walk: the next entry; at the first element that cannot be
    // outlined its errors go into `first_error` (replacing what was there)
    // and the walk ends, as it does at the end of the list.
    std::optional<OutlineEntryItem> next(std::optional<Diagnostics>& first_error);
};

// The outline's own target, else the chain's (with the default); the
// query is tracked for memoisation and convergence; the own depth, else the
// chain's.
OutlineEntries outline_entries_collect(const Content& outline, Engine& engine, StyleChain styles);

// "cannot outline {}" (the element's markup name) at the outline's span for
// an element without the outline capability; otherwise its entry, shown when
// it is outlined and its level is within the limit.
SourceResult<OutlineEntryItem> outlinable_or_error(const OutlineEntries& entries, Content element);

// The outline's own title, else the chain's: none is no title; content is
// itself; auto is the localized "outline" term of the chain's language and
// region. The title is the body of a new depth-1 heading at `span`, its other
// fields left to the heading's set rules.
std::optional<Content> outline_title_resolve(const Content& outline, Span span, StyleChain styles);

} // namespace glyve
