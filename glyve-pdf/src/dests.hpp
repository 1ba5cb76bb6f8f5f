#pragma once
// Named destinations: every labelled heading becomes a destination that
// viewers, other documents and this document's links can jump to by the
// label's name.
//
// They are registered with the writer before any page is drawn, so that
// links met on any page find them. The first heading in document order
// with a name takes it, even when its page is not exported: a later
// heading with the same label on an exported page gets none, so a name
// never moves to another heading depending on the pages chosen. The writer
// never sees a name twice.

#include <unordered_map>

#include "glyve-library/src/introspection/paged_introspector.hpp"
#include "glyve-pdf/src/writer/annot.hpp"
#include "glyve-utils/src/str.hpp"

namespace glyve {

class PagedDocument;
struct PageSelection;

namespace pdfw {
class Document;
}

struct NamedDestination {
    Str name;
    pdfw::XyzDestination destination;
};

// The heading's location to its destination, shared with the links.
using NamedDestinationMap = std::unordered_map<Location, NamedDestination, LocationHasher>;

// Registers the destinations of the document's labelled headings on
// exported pages with the writer.
NamedDestinationMap register_named_destinations(const PagedDocument& document, const PageSelection& pages,
                                                pdfw::Document& writer);

} // namespace glyve
