/*
 * Walks the document's headings once and, for a labelled one that is the first with its label and
 * has a destination, records that destination twice: by name in the writer and by location in the
 * returned map.
 */
#include "glyve-pdf/src/dests.hpp"

#include <string>
#include <unordered_set>

#include "glyve-layout/src/pages/paged_document.hpp"
#include "glyve-library/src/model/heading.hpp"
#include "glyve-pdf/src/link.hpp"
#include "glyve-pdf/src/page.hpp"
#include "glyve-pdf/src/writer/document.hpp"

namespace glyve {

NamedDestinationMap register_named_destinations(const PagedDocument& document, const PageSelection& pages,
                                                pdfw::Document& writer) {
    NamedDestinationMap map;
    std::unordered_set<Label, LabelHasher> used;
    const PagedIntrospector& introspector = document.introspector();
    for (const Content& heading : introspector.query(Selector::elem(HeadingElem::kElement))) {
        const BlockHeader& header = heading.header();
        const std::optional<Label> label = header.label_opt();
        if (!header.location_present || !label) continue;
        // The label is taken before the position is looked up, so a heading that then drops out
        // for lack of a destination still keeps later ones with the same label from getting the
        // name.
        if (!used.insert(*label).second) continue;
        const PagedPosition position = introspector.position(header.location).value_or(PagedPosition{});
        const std::optional<pdfw::XyzDestination> dest = xyz_destination_at(pages, document.pages(), position);
        if (!dest) continue;
        const Str name(label->resolve().view());
        writer.add_named_destination(std::string(name.view()), *dest);
        map.insert_or_assign(header.location, NamedDestination{name, *dest});
    }
    return map;
}

} // namespace glyve
